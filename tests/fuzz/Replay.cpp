// Runs a fuzz target over files in the normal build, so the targets compile and hold on the
// known inputs between fuzzing runs: every file named (folders: every file in them), whole and
// cut short at several lengths. A finding aborts (and fails the test).
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Replay(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    LLVMFuzzerTestOneInput(data, size_t(bytes.size()));
    // Cut short: inside the first headers, at powers of two, and one byte short of the end.
    for (qsizetype cut = 1; cut < bytes.size(); cut = cut < 16 ? cut + 1 : cut * 2)
        LLVMFuzzerTestOneInput(data, size_t(cut));
    if (bytes.size() > 1)
        LLVMFuzzerTestOneInput(data, size_t(bytes.size() - 1));
}

} // namespace

int main(int argc, char** argv)
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        QStringList paths;
        const QString arg = QFile::decodeName(argv[i]);
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                paths << it.next();
        } else {
            paths << arg;
        }
        for (const QString& path : paths) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            Replay(f.readAll());
            ++files;
        }
    }
    if (files == 0) {
        std::fprintf(stderr, "no input files\n");
        return 1;
    }
    return 0;
}
