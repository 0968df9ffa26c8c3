/*
 * Starts real programs through LaunchProgram and checks what they see: arguments passed without
 * shell quoting, the default signal mask and handling restored, extra environment entries laid
 * over the inherited ones, and none of this process's descriptors. Each child writes its findings
 * to a .tmp name and renames it, so a reader never sees a half-written file. Every wait goes
 * through WaitForEnd with a bound. A program that cannot start reports it through Started and
 * Error, and HasEnded already holds for it.
 */
#include "platform/Launcher.h"
#include "platform/ProcessSignals.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing output compares unequal to
// any expected content instead of failing here.
QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the trimmed rest of the first line starting with key, e.g. the hex mask after "SigBlk:",
// or empty when no line matches.
QByteArray StatusLine(const QByteArray& status, const char* key)
{
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed();
    return QByteArray();
}

} // namespace

// The started program sees its arguments exactly, and gets the default signal mask and
// handling back although this process blocks and ignores signals.
TEST(Launcher, ArgumentsVerbatimAndSignalsRestored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The child would inherit this blocked mask and ignored SIGHUP, so the zero masks checked at
    // the end prove that LaunchProgram resets both.
    BlockTerminationSignals();
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &old);

    const QString out = dir.filePath("args");
    const QString status = dir.filePath("status");
    const QStringList args = {out, status, QStringLiteral("two words"), QStringLiteral("it's \"quoted\""),
                              QStringLiteral("$HOME `id` ;|&"), QStringLiteral("line\nbreak"), QString(),
                              QString::fromUtf8("P\xc5\x99\xc3\xadli\xc5\xa1")};
    // With sh -c the script comes first and "sh" becomes $0, so the two paths are $1 and $2 and
    // shift 2 leaves exactly the test arguments in $@; printf '%s|' then writes each one followed
    // by a bar.
    TLaunchedProcess p = LaunchProgram(QStringLiteral("sh"),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("o=$1; s=$2; shift 2; cat /proc/self/status > \"$s.tmp\"; "
                                   "printf '%s|' \"$@\" > \"$o.tmp\"; mv \"$s.tmp\" \"$s\"; mv \"$o.tmp\" \"$o\""),
                    QStringLiteral("sh")} + args);
    ::sigaction(SIGHUP, &old, nullptr);
    // This process's own signal state is put back right after the launch, so the rest of the run
    // is unaffected.
    RestoreTerminationSignals();
    ASSERT_TRUE(p.Started()) << p.Error().toStdString();
    ASSERT_TRUE(p.WaitForEnd(10000));
    EXPECT_TRUE(p.HasEnded());

    QByteArray expected;
    // The two paths were consumed by shift, so only the rest are expected: "two words" gives "two
    // words|" and the empty QString gives just "|".
    for (const QString& a : args.mid(2))
        expected += a.toUtf8() + '|';
    EXPECT_EQ(ReadAll(out), expected);
    const QByteArray st = ReadAll(status);
    // Sixteen zero hex digits mean no signal is blocked, and on the next line none ignored, in the
    // child.
    EXPECT_EQ(StatusLine(st, "SigBlk:"), QByteArray("0000000000000000"));
    EXPECT_EQ(StatusLine(st, "SigIgn:"), QByteArray("0000000000000000"));
}

TEST(Launcher, MissingProgramIsNotStarted)
{
    // A name not found fails at start, with a message in Error and HasEnded already true, so
    // waiting on it cannot hang.
    TLaunchedProcess p = LaunchProgram(QStringLiteral("zarn-no-such-program"), {});
    EXPECT_FALSE(p.Started());
    EXPECT_FALSE(p.Error().isEmpty());
    EXPECT_TRUE(p.HasEnded());

    QTemporaryDir dir;
    QFile f(dir.filePath("not-executable"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // The file has a script header but was created without execute permission, so starting it must
    // fail as well.
    TLaunchedProcess q = LaunchProgram(f.fileName(), {});
    EXPECT_FALSE(q.Started());
}

TEST(Launcher, WaitIsBounded)
{
    TLaunchedProcess p = LaunchProgram(QStringLiteral("sleep"), {QStringLiteral("5")});
    ASSERT_TRUE(p.Started());
    // sleep 5 cannot end within 50 ms, so WaitForEnd must return false on time instead of
    // blocking.
    EXPECT_FALSE(p.WaitForEnd(50));
    ::kill(pid_t(p.Pid()), SIGTERM); // ends it: the default handling is back
    EXPECT_TRUE(p.WaitForEnd(5000));
}

TEST(Launcher, EnvironmentEntriesSetOnTop)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("env");
    // Set here before the launch so the child starts from our environment; the entries passed to
    // LaunchProgram then replace one value and add another whose value itself contains "=", split
    // only at the first one.
    qputenv("ZARN_LAUNCHER_KEPT", "kept");
    qputenv("ZARN_LAUNCHER_REPLACED", "old");
    TLaunchedProcess p = LaunchProgram(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("printf '%s|%s|%s' \"$ZARN_LAUNCHER_KEPT\" \"$ZARN_LAUNCHER_REPLACED\" \"$ZARN_LAUNCHER_NEW\" > \"$1\""),
         QStringLiteral("sh"), out},
        {QStringLiteral("ZARN_LAUNCHER_REPLACED=new value"), QStringLiteral("ZARN_LAUNCHER_NEW=x=y")});
    // Unset only after the launch, since the child takes its environment at start.
    qunsetenv("ZARN_LAUNCHER_KEPT");
    qunsetenv("ZARN_LAUNCHER_REPLACED");
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitForEnd(10000));
    EXPECT_EQ(ReadAll(out), QByteArray("kept|new value|x=y"));
}

// A descriptor this process holds open without close-on-exec (as the catalog engine holds its
// database file) does not reach the started program, which may outlive us.
TEST(Launcher, TheProgramInheritsNoDescriptorOfOurs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray held = QFile::encodeName(dir.filePath("catalog.gdb"));
    // Opened without O_CLOEXEC, so only LaunchProgram itself can keep it from the child; the check
    // of 3 or more makes sure it is not one of the standard streams.
    const int fd = ::open(held.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 3);
    const QString out = dir.filePath("fds");
    // $$ is the shell's own pid, so the listing shows the launched program's descriptors with
    // their link targets, among which the held path must not appear.
    TLaunchedProcess p = LaunchProgram(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("ls -l /proc/$$/fd > \"$1.tmp\"; mv \"$1.tmp\" \"$1\""), QStringLiteral("sh"), out});
    ::close(fd);
    ASSERT_TRUE(p.Started()) << p.Error().toStdString();
    ASSERT_TRUE(p.WaitForEnd(10000));
    const QByteArray listing = ReadAll(out);
    ASSERT_FALSE(listing.isEmpty());
    EXPECT_FALSE(listing.contains(held)) << listing.toStdString();
}
