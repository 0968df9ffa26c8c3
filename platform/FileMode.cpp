#include "platform/FileMode.h"

#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>

unsigned UserUmask()
{
    // The kernel reports it for the process; setting and restoring it would race with any
    // thread creating a file meanwhile.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        static const QRegularExpression line(QStringLiteral("^Umask:\\s*([0-7]+)\\s*$"),
                                             QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
        bool ok = false;
        const unsigned mask = m.hasMatch() ? m.captured(1).toUInt(&ok, 8) : 0;
        if (ok)
            return mask & 0777;
    }
    const mode_t old = ::umask(022);
    ::umask(old);
    return unsigned(old) & 0777;
}

bool GiveUserFileMode(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(0666 & ~UserUmask())) == 0;
}

