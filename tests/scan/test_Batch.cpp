// The batch mode, run as the program itself in a child process.
#include "ScanUiSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/stat.h>

namespace {

class BatchTest : public ScanCatalogTest {
protected:
    struct Result {
        int Code = -1;
        QStringList Lines; // standard output
        QString Errors;
    };
    Result Zarn(const QStringList& args)
    {
        // The child opens the catalog file itself; this process lets go of it meanwhile.
        DM->CloseCatalog();
        QProcess p;
        // As from cron or a plain ssh login, which give no runtime folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(ZARN_EXE));
        p.setArguments(args);
        p.start();
        Result r;
        if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
            r.Code = p.exitCode();
        r.Lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.Errors = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(DM->OpenCatalog(FPath));
        return r;
    }
};

TEST_F(BatchTest, AddUpdateAndMissingMediumFromTheShell)
{
    Put("Music/a.mp3", "tag_v23.mp3");
    Put("Music/Rock/b.mp3");
    Result r = Zarn({"--catalog", FPath, "--add", "D:\\Music"});
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    EXPECT_EQ(r.Errors, ""); // a clean run says nothing on standard error
    ASSERT_EQ(r.Lines.size(), 1);
    EXPECT_TRUE(r.Lines[0].startsWith("D:\\Music: added 2, removed 0, unchanged 0, skipped 0, ")) << r.Lines[0].toStdString();
    EXPECT_EQ(Files(), (QStringList{"D:\\Music\\Rock|b.mp3", "D:\\Music|a.mp3"}));
    EXPECT_EQ(Value("select name from disks"), "MP3_07 - Music");

    // The same disk again is updated, not added twice.
    r = Zarn({"--catalog", FPath, "--add", "D:\\Music"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(Count("disks"), 1);
    ASSERT_EQ(r.Lines.size(), 1);
    EXPECT_TRUE(r.Lines[0].contains("added 0, removed 0, unchanged 2, skipped 0")) << r.Lines[0].toStdString();

    // --skip-existing leaves it alone.
    r = Zarn({"--catalog", FPath, "--skip-existing", "--add", "D:\\Music"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Lines, QStringList{"D:\\Music: already in the catalog, left alone"});

    Remove("Music/Rock/b.mp3");
    Put("Music/c.mp3");
    r = Zarn({"--catalog", FPath, "--update", "D:\\Music"});
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    ASSERT_EQ(r.Lines.size(), 1);
    EXPECT_TRUE(r.Lines[0].contains("added 1, removed 1, unchanged 1, skipped 0")) << r.Lines[0].toStdString();
    EXPECT_EQ(Files(), (QStringList{"D:\\Music|a.mp3", "D:\\Music|c.mp3"}));

    // No medium: nothing deleted, and the script learns of it.
    SetDrive("", "1A2B3C4D");
    r = Zarn({"--catalog", FPath, "--update", "D:\\Music"});
    EXPECT_EQ(r.Code, 3);
    EXPECT_EQ(Files(), (QStringList{"D:\\Music|a.mp3", "D:\\Music|c.mp3"}));
    r = Zarn({"--catalog", FPath, "--delete-missing", "--update", "D:\\Music"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(Count("files"), 0);
}

TEST_F(BatchTest, FailuresGiveNonZeroExitCodes)
{
    Put("Music/a.mp3");
    struct Case {
        const char* Name;
        QStringList Args;
        int Code;
    };
    const Case cases[] = {
        {"no job", {"--catalog", FPath}, 1},
        {"unknown option", {"--catalog", FPath, "--add", "D:\\Music", "--frobnicate"}, 1},
        {"missing catalog", {"--catalog", FDir.filePath("none.gdb"), "--add", "D:\\Music"}, 2},
        {"not a catalog", {"--catalog", FIni, "--add", "D:\\Music"}, 2},
        {"no such folder", {"--catalog", FPath, "--add", "D:\\Nothing"}, 3},
        {"no such disk", {"--catalog", FPath, "--update", "D:\\Music"}, 3},
        {"disk path too long", {"--catalog", FPath, "--add", "D:\\" + QString(101, 'x')}, 3},
        // The arguments are the batch mode's own, not Qt's: no window system is tried.
        {"a Qt option", {"--catalog", FPath, "--add", "D:\\Music", "-platform", "xcb"}, 1},
    };
    QDir(FMedium).mkpath(QString(101, 'x'));
    Put(QString(101, 'x') + "/a.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Zarn(c.Args).Code, c.Code);
    }
    EXPECT_EQ(Count("disks"), 0);

    // --create makes the catalog at the given name; a native folder becomes a path on the drive
    // whose root holds it.
    // The new file gets the mode the user's umask gives, not the engine's own.
    const QString made = FDir.filePath("new/made.gdb");
    const mode_t umaskBefore = ::umask(027);
    const Result r = Zarn({"--catalog", made, "--create", "--add", FMedium + "/Music"});
    ::umask(umaskBefore);
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(made));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(r.Lines.size(), 1);
    EXPECT_TRUE(r.Lines[0].startsWith("D:\\Music: added 1,")) << r.Lines[0].toStdString();
}

// Each case starts from one stored disk D:\Hudba čeština with two files, one of which has gone.
TEST_F(BatchTest, UpdateExitsByWhatTheUpdateCouldProve)
{
    const QString dir = QString::fromUtf8("Hudba čeština");
    struct Case {
        const char* Name;
        QStringList Args;
        QString Serial; // of the medium at the update
        int Code;
        int Files;      // afterwards
    };
    const Case cases[] = {
        {"path in another case and form", {"--update", QString::fromUtf8("d:/HUDBA ČEŠTINA/")}, "1A2B3C4D", 0, 1},
        {"another volume in the drive", {"--update", "D:\\" + dir}, "99999999", 3, 2},
        {"another volume, forced", {"--any-serial", "--update", "D:\\" + dir}, "99999999", 0, 1},
        {"added again by another spelling", {"--add", QString::fromUtf8("D:\\.\\Hudba čeština\\")}, "1A2B3C4D", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ExecSQL("delete from files");
        ExecSQL("delete from folders");
        ExecSQL("delete from disks");
        QDir(FMedium).removeRecursively();
        SetDrive(FMedium, "1A2B3C4D", "MP3_07");
        Put(dir + "/a.mp3");
        Put(dir + "/b.mp3");
        Result r = Zarn({"--catalog", FPath, "--add", "D:\\" + dir});
        ASSERT_EQ(r.Code, 0) << r.Errors.toStdString();
        Remove(dir + "/b.mp3");
        SetDrive(FMedium, c.Serial, "MP3_07");
        r = Zarn(QStringList{"--catalog", FPath} + c.Args);
        EXPECT_EQ(r.Code, c.Code) << r.Errors.toStdString();
        EXPECT_EQ(Count("disks"), 1);
        EXPECT_EQ(Count("files"), c.Files);
    }
}

TEST_F(BatchTest, TerminationSignalsStopCleanly)
{
    Put("One/a.mp3");
    for (int i = 0; i < 800; ++i)
        Put(QString("Two/%1.mp3").arg(i, 4, 10, QChar('0')));
    struct Case {
        int Signal;
        int Code;
    };
    for (const Case c : {Case{SIGTERM, 143}, Case{SIGINT, 130}}) {
        SCOPED_TRACE(c.Code);
        DM->CloseCatalog();
        QProcess p;
        // As from cron or a plain ssh login, which give no runtime folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(ZARN_EXE));
        p.setArguments({"--catalog", FPath, "--add", "D:\\One", "--add", "D:\\Two"});
        p.start();
        // The first disk's line tells that the run is under way, past the engine's start.
        QByteArray out;
        while (!out.contains('\n') && p.waitForReadyRead(60000))
            out += p.readAllStandardOutput();
        ASSERT_TRUE(out.startsWith("D:\\One: added 1")) << out.toStdString();
        ::kill(pid_t(p.processId()), c.Signal);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.Code);
        EXPECT_FALSE(p.readAllStandardError().contains("not stored"));
        ASSERT_TRUE(DM->OpenCatalog(FPath));
        EXPECT_LT(Count("files"), 801);
        EXPECT_EQ(Count("files", "id in (select min(id) from files group by idfolder, path having count(*) > 1)"), 0);
        // The next run completes the disk.
        const Result r = Zarn({"--catalog", FPath, "--add", "D:\\Two"});
        EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
        EXPECT_EQ(Count("files"), 801);
        EXPECT_EQ(Count("disks"), 2);
        ExecSQL("delete from files");
        ExecSQL("delete from folders");
        ExecSQL("delete from disks");
    }
}

TEST_F(BatchTest, CreateMakesTheCatalogBesideItsNameAndNeverReplacesOne)
{
    Put("M/a.mp3");
    const QString dir = FDir.filePath("made");
    const QString made = dir + "/new.gdb";
    const auto untitled = [&] { return QDir(FDir.filePath("Catalogs")).entryList({"untitled*"}, QDir::Files).size(); };
    const qsizetype before = untitled();
    // The program folder may be read-only: nothing is made there.
    Result r = Zarn({"--catalog", made, "--create", "--add", "D:\\M"});
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    EXPECT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"new.gdb"});
    EXPECT_EQ(untitled(), before);
    // A folder where the catalog cannot be made leaves nothing behind.
    r = Zarn({"--catalog", FIni + "/sub/x.gdb", "--create", "--add", "D:\\M"});
    EXPECT_EQ(r.Code, 2);
}

TEST_F(BatchTest, SeveralJobsSeveralDisksAndNoDisplay)
{
    Put("M/a.mp3");
    Put("M/b.mp3");
    // A failing job does not keep the next one from running; the exit code tells of it.
    Result r = Zarn({"--catalog", FPath, "--update", "D:\\Nothing", "--add", "D:\\M"});
    EXPECT_EQ(r.Code, 3);
    EXPECT_EQ(Count("files"), 2);

    // Two disks with one path: the one with the medium's serial is the one updated.
    SetDrive(FMedium, "99999999", "OTHER");
    ASSERT_EQ(Zarn({"--catalog", FPath, "--add", "D:\\M"}).Code, 0);
    ASSERT_EQ(Count("disks"), 2);
    Remove("M/b.mp3");
    r = Zarn({"--catalog", FPath, "--update", "D:\\M"});
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    EXPECT_EQ(Count("files", "iddisk = (select id from disks where serial='99999999')"), 1);
    EXPECT_EQ(Count("files", "iddisk = (select id from disks where serial='1A2B3C4D')"), 2);

    // A server catalog name goes to the engine as it stands; an unreachable one is exit 2.
    r = Zarn({"--catalog", "nohost.invalid:/x.gdb", "--add", "D:\\M"});
    EXPECT_EQ(r.Code, 2);
    EXPECT_FALSE(QFileInfo::exists("nohost.invalid:"));

    // No display and no platform named: the batch mode needs neither.
    DM->CloseCatalog();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZARN_EXE), {"--catalog", FPath, "--update", "D:\\M"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(DM->OpenCatalog(FPath));
}

TEST_F(BatchTest, AnUnexpectedCatalogErrorEndsWithExitTwo)
{
    Put("M/a.mp3");
    ASSERT_EQ(Zarn({"--catalog", FPath, "--add", "D:\\M"}).Code, 0);
    // Opening proves the tables, but the tree's own query fails on a damaged table.
    ASSERT_TRUE(ExecSQL("alter table folders drop path")) << LastSQLError().toStdString();
    const Result r = Zarn({"--catalog", FPath, "--update", "D:\\M"});
    EXPECT_EQ(r.Code, 2);
    EXPECT_TRUE(r.Errors.contains("zarn: ")) << r.Errors.toStdString();
}

} // namespace

TEST_F(BatchTest, FindPrintsOneTabSeparatedLinePerFile)
{
    Put(QString::fromUtf8("Music/Dvořák Largo.mp3"));
    Put("Music/Rock/b.mp3");
    ASSERT_EQ(Zarn({"--catalog", FPath, "--add", "D:\\Music"}).Code, 0);

    Result r = Zarn({"--catalog", FPath, "--find", "DVORAK lar"});
    EXPECT_EQ(r.Code, 0) << r.Errors.toStdString();
    EXPECT_EQ(r.Errors, "");
    ASSERT_EQ(r.Lines.size(), 1);
    const QStringList fields = r.Lines[0].split('\t');
    ASSERT_EQ(fields.size(), 6) << r.Lines[0].toStdString();
    EXPECT_EQ(fields[4], "MP3_07 - Music");
    EXPECT_EQ(fields[5], QString::fromUtf8("D:\\Music\\Dvořák Largo.mp3"));

    const struct {
        QStringList args;
        int code;
        int lines;
    } cases[] = {
        {{"--find", "b"}, 0, 1},
        {{"--find", "nothing"}, 0, 0},
        {{"--find", "x' or '1'='1"}, 0, 0},
        {{"--find", "%"}, 0, 0},
        {{"--find", "dvorak", "--add", "D:\\Music"}, 1, 0},
    };
    for (const auto& c : cases) {
        r = Zarn(QStringList{"--catalog", FPath} + c.args);
        EXPECT_EQ(r.Code, c.code) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.Lines.size(), c.lines) << c.args.join(' ').toStdString();
    }
    r = Zarn({"--catalog", FDir.filePath("none.gdb"), "--find", "x"});
    EXPECT_EQ(r.Code, 2);
}
