// The batch mode's export, run as the program itself in a child process.
#include "catalog/CatalogExport.h"

#include "tests/support/CatalogFixture.h"

#include <QFile>
#include <QProcess>

namespace {

class BatchExportTest : public CatalogTest {
protected:
    // Code stays -1 when the child crashes or does not finish within the wait; Errors is standard
    // error decoded as UTF-8.
    struct Result {
        int Code = -1;
        QByteArray Out;
        QString Errors;
    };
    Result Zarn(const QStringList& args)
    {
        // The child opens the catalog file itself; this process lets go of it meanwhile.
        DM->CloseCatalog();
        QProcess p;
        p.setProgram(QStringLiteral(ZARN_EXE));
        p.setArguments(args);
        p.start();
        Result r;
        // The exit code counts only for a normal exit.
        if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
            r.Code = p.exitCode();
        r.Out = p.readAllStandardOutput();
        r.Errors = QString::fromUtf8(p.readAllStandardError());
        // Reopening uses EXPECT, so a failure is recorded but the test goes on.
        EXPECT_TRUE(DM->OpenCatalog(FPath));
        return r;
    }
    // Each disk gets a root folder of the same name and path and exactly one file, so every disk
    // adds one exported row; three disks give "exported 3 files".
    int AddDisk(const QString& name, const QString& serial, const QString& path)
    {
        const int disk = InsertRow("insert into DISKS (NAME, SERIAL, PATH) values (?, ?, ?)", QVariantList{name, serial, path});
        const int root = InsertRow("insert into FOLDERS (IDDISK, NAME, PATH) values (?, ?, ?)", QVariantList{disk, name, path});
        InsertRow("insert into FILES (IDDISK, IDFOLDER, PATH, ARTIST, TITLE) values (?, ?, ?, 'A', 'T')",
                  QVariantList{disk, root, name + ".mp3"});
        return disk;
    }
    QStringList Lines(const QString& file)
    {
        QFile f(file);
        // Lines split on CRLF with empty parts dropped; a missing file gives an empty list.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts) : QStringList();
    }
};

} // namespace

TEST_F(BatchExportTest, ExportsTheCatalogOrOneDisk)
{
    const QString target = FDir.filePath("out.csv");
    const QString header = CsvColumns().join(',');

    // An empty catalog: the header alone, no error.
    Result r = Zarn({"--catalog", FPath, "--export", "csv", target});
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    EXPECT_EQ(Lines(target), QStringList{header});

    AddDisk("CD 1", "11111111", "D:\\");
    AddDisk("CD 2", "22222222", "D:\\");
    AddDisk(QString::fromUtf8("Hudba, \"nová\""), "33333333", "E:\\Hudba");
    r = Zarn({"--catalog", FPath, "--export", "csv", target});
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.Out), target + ": exported 3 files\n");
    QStringList lines = Lines(target);
    // One header line plus three file rows.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].startsWith(QString::fromUtf8("\"Hudba, \"\"nová\"\"\",33333333,E:\\Hudba,"))) << lines[3].toStdString();

    // One disk, by its path or by its name; standard output as the target.
    r = Zarn({"--catalog", FPath, "--export", "csv", target, "--disk", "e:\\hudba"});
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    EXPECT_EQ(Lines(target).size(), 2);
    // "-" sends the CSV to standard output, and "cd 2" finds CD 2 by name.
    r = Zarn({"--catalog", FPath, "--export", "csv", "-", "--disk", "cd 2"});
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    lines = QString::fromUtf8(r.Out).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("CD 2,22222222,")) << lines[1].toStdString();
}

TEST_F(BatchExportTest, FailuresSayWhyWithNonZeroExitCodes)
{
    AddDisk("CD 1", "11111111", "D:\\");
    AddDisk("CD 2", "22222222", "D:\\");
    const QString target = FDir.filePath("out.csv");
    // In these cases, 3 marks a failure while exporting and 1 marks bad arguments; a catalog that
    // cannot be opened gives 2 below.
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        // Two disks have the path and neither medium is in the drive.
        {{"--export", "csv", target, "--disk", "D:\\"}, 3, "several disks"},
        {{"--export", "csv", target, "--disk", "Nothing"}, 3, "no disk"},
        {{"--export", "csv", FDir.filePath("no/such/dir/out.csv")}, 3, "no/such/dir"},
        {{"--export", "xls", target}, 1, "unknown export format"},
        {{"--disk", "CD 1"}, 1, "usage"},
    };
    for (const auto& c : cases) {
        const Result r = Zarn(QStringList{"--catalog", FPath} + c.args);
        EXPECT_EQ(r.Code, c.code) << c.args.join(' ').toStdString() << "\n" << r.Errors.toStdString();
        EXPECT_TRUE(r.Errors.contains(QLatin1String(c.says))) << r.Errors.toStdString();
        // No failing case may leave the target file behind.
        EXPECT_FALSE(QFile::exists(target));
    }
    const Result r = Zarn({"--catalog", FDir.filePath("missing.gdb"), "--export", "csv", target});
    EXPECT_EQ(r.Code, 2);
}
