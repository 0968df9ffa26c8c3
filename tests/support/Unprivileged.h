#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs work() as a user without privileges and returns what it returned. Root reads a locked
// folder anyway, so under root (as in CI) work() runs in a forked child that first drops to
// "nobody" and hands its answer back through a pipe; otherwise it runs here. The folders in
// `reachable` (a temporary folder is its owner's only) are opened to others for the child.
// A failed check inside work() fails the test either way.
inline QByteArray RunUnprivileged(const std::function<QByteArray()>& work, const QStringList& reachable = {})
{
    if (::geteuid() != 0)
        return work();
    for (const QString& folder : reachable)
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0) << folder.toStdString();
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;

    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        // Groups first: without root the group can no longer be changed.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0
            || ::geteuid() == 0)
            ::_exit(3);
        const QByteArray answer = work();
        for (qsizetype done = 0; done < answer.size();) {
            const ssize_t n = ::write(fds[1], answer.constData() + done, size_t(answer.size() - done));
            if (n <= 0)
                ::_exit(4);
            done += n;
        }
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        answer.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged child ended with status " << status << " (1: a check failed in it, 3: could not drop root)";
    return answer;
}
