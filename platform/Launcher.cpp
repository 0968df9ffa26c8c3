#include "platform/Launcher.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One report through the pipe from the forked processes; a write of this size is atomic.
struct Report {
    char Tag; // 'P': the program's pid, 'E': errno of a failed fork or exec
    int Value;
};

void WriteReport(int fd, char tag, int value)
{
    const Report r{tag, value};
    ssize_t n;
    do
        n = ::write(fd, &r, sizeof r);
    while (n < 0 && errno == EINTR);
}

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Without a pidfd: the process is gone, or a zombie nobody reaped yet.
bool ProcessGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && text.at(close + 2) == 'Z';
}

// Async-signal-safe, for the child between fork and exec. The report pipe is close-on-exec
// already, so it stays usable until the exec.
void MarkDescriptorsCloseOnExec()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11 know no such flag.
    const long max = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (max > 0 ? max : 1024); ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace

TLaunchedProcess::~TLaunchedProcess()
{
    if (FPidFd >= 0)
        ::close(FPidFd);
}

TLaunchedProcess::TLaunchedProcess(TLaunchedProcess&& other) noexcept
    : FPid(other.FPid), FPidFd(other.FPidFd), FError(std::move(other.FError))
{
    other.FPid = 0;
    other.FPidFd = -1;
}

TLaunchedProcess& TLaunchedProcess::operator=(TLaunchedProcess&& other) noexcept
{
    if (this != &other) {
        if (FPidFd >= 0)
            ::close(FPidFd);
        FPid = other.FPid;
        FPidFd = other.FPidFd;
        FError = std::move(other.FError);
        other.FPid = 0;
        other.FPidFd = -1;
    }
    return *this;
}

bool TLaunchedProcess::HasEnded() const
{
    return WaitForEnd(0);
}

bool TLaunchedProcess::WaitForEnd(int timeoutMs) const
{
    if (FPid <= 0)
        return true;
    if (FPidFd >= 0) {
        pollfd p{FPidFd, POLLIN, 0};
        const QDeadlineTimer deadline(qMax(0, timeoutMs));
        for (;;) {
            const int r = ::poll(&p, 1, int(deadline.remainingTime()));
            if (r > 0)
                return true;
            if (r == 0 || errno != EINTR)
                return false;
        }
    }
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        if (ProcessGone(FPid))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

TLaunchedProcess LaunchProgram(const QString& program, const QStringList& arguments,
                               const QStringList& environment)
{
    TLaunchedProcess result;
    QString path = program;
    if (!program.contains(QLatin1Char('/')))
        path = QStandardPaths::findExecutable(program);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        result.FError = QStringLiteral("%1: program not found").arg(program);
        return result;
    }

    // Everything the child needs is prepared here: between fork and exec only
    // async-signal-safe calls are allowed.
    const QByteArray file = QFile::encodeName(path);
    std::vector<QByteArray> store;
    store.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        store.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStore;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const int eq = entry.indexOf('=');
        bool replaced = false;
        for (const QString& own : environment)
            if (eq > 0 && own.toUtf8().startsWith(entry.left(eq + 1)))
                replaced = true;
        if (!replaced)
            envStore.push_back(entry);
    }
    for (const QString& own : environment)
        envStore.push_back(own.toUtf8());
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.FError = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        result.FError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }
    if (child == 0) {
        // The middle process: a session of its own, then a grandchild that init adopts, so that
        // Zarn never has to reap it.
        ::close(pipeFds[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            WriteReport(pipeFds[1], 'E', errno);
            ::_exit(1);
        }
        if (grandchild > 0) {
            WriteReport(pipeFds[1], 'P', int(grandchild));
            ::_exit(0);
        }
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (int s = 1; s < NSIG; ++s)
            ::sigaction(s, &dfl, nullptr); // SIGKILL, SIGSTOP and glibc's own just refuse
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // No descriptor of ours reaches the program: the catalog engine keeps its database
        // file and lock files open without close-on-exec, and a player or file manager that
        // outlives Zarn would hold the catalog locked against the next start.
        MarkDescriptorsCloseOnExec();
        ::execve(file.constData(), argv.data(), envp.data());
        WriteReport(pipeFds[1], 'E', errno);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    pid_t pid = 0;
    int error = 0;
    for (;;) {
        Report r;
        const ssize_t n = ::read(pipeFds[0], &r, sizeof r);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != ssize_t(sizeof r))
            break; // end of file: the middle process is gone and the program executed
        if (r.Tag == 'P') {
            pid = pid_t(r.Value);
            if (result.FPidFd < 0)
                result.FPidFd = OpenPidFd(pid);
        } else if (r.Tag == 'E') {
            error = r.Value;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (error != 0 || pid <= 0) {
        result.FError = QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(error ? error : ECHILD)));
        if (result.FPidFd >= 0)
            ::close(result.FPidFd);
        result.FPidFd = -1;
        return result;
    }
    result.FPid = pid;
    return result;
}

namespace {

QString& DesktopOpener()
{
    static QString program;
    return program;
}

TLaunchedProcess OpenWithDesktop(const QString& target)
{
    const QString program = DesktopOpener();
    return LaunchProgram(program.isEmpty() ? QStringLiteral("xdg-open") : program, {target});
}

} // namespace

TLaunchedProcess OpenFolderView(const QString& nativeFolder)
{
    return OpenWithDesktop(nativeFolder);
}

TLaunchedProcess OpenLink(const QString& url)
{
    return OpenWithDesktop(url);
}

void SetDesktopOpener(const QString& program)
{
    DesktopOpener() = program;
}
