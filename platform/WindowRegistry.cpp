/*
 * Keeps named mutexes and a window registry in a private runtime folder. A registered window
 * listens on a local socket named after its handle and writes a Class/Title/Pid file beside it;
 * EnumWindows reads those files in name order and deletes the pair a dead process left.
 * SendMessage encodes one request and waits under one deadline for an eight-byte answer, which
 * ReadRequest on the owning side produces by dispatching. Windows of the calling thread are found
 * in a mutex-guarded table and called directly.
 */
#include "platform/WindowRegistry.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <cstdlib>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 RequestMagic = 0x5a524e31; // "ZRN1"
const QString InfoSuffix = QStringLiteral(".win");
const QString SocketSuffix = QStringLiteral(".sock");

// Called for every path into the folder, so it is recreated and reset to owner-only access each
// time.
QString WindowsDir()
{
    const QString dir = RuntimeDir() + QStringLiteral("windows/");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

// Signal 0 only checks existence: EPERM means the process exists under another user. Pids of zero
// or below are refused, since kill would address process groups then.
bool ProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Windows of this process by handle, for calls that must not go through our own event loop.
QMutex LocalWindowsLock;
QHash<QString, TRegisteredWindow*>& LocalWindows()
{
    static QHash<QString, TRegisteredWindow*> windows;
    return windows;
}

// Each line splits at its first '=', so a title may hold '='; lines without one and unknown keys
// are skipped. Only a Pid that parses as a number makes the file count, and at most 64 KiB is
// read.
bool ReadInfo(const QString& infoPath, TWindowInfo& info)
{
    QFile f(infoPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.read(64 * 1024);
    bool hasPid = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("Class"))
            info.ClassName = value;
        else if (key == QLatin1String("Title"))
            info.Title = value;
        else if (key == QLatin1String("Pid"))
            info.Pid = value.toLongLong(&hasPid);
    }
    return hasPid;
}

QByteArray EncodeRequest(const TWinMessage& m)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << RequestMagic << m.Msg << m.WParam << m.LParam << m.Data;
    return bytes;
}

} // namespace

QString PrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // Whatever was there already must be ours and a real folder: another user could have put a
    // link or a folder of theirs at a predictable name in /tmp.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return QString();
    // 07777 takes in the set-id and sticky bits too, so a mode like 01700 is also reset to 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    return path;
}

QString RuntimeDir()
{
    static QString fallback; // made once per process when the usual folder cannot be trusted
    QString dir = qEnvironmentVariable("ZARN_RUNTIME_DIR");
    if (dir.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // With uid 1000 and no XDG_RUNTIME_DIR this gives /tmp/zarn-1000; with
        // XDG_RUNTIME_DIR=/run/user/1000 it gives /run/user/1000/zarn.
        dir = xdg.isEmpty() ? QStringLiteral("/tmp/zarn-%1").arg(::getuid()) : xdg + QStringLiteral("/zarn");
    }
    // A trailing slash goes, except on a lone "/", so that exactly one is appended at the end.
    if (dir.endsWith(QLatin1Char('/')) && dir.size() > 1)
        dir.chop(1);
    if (PrivateFolder(dir).isEmpty()) {
        if (fallback.isEmpty()) {
            QByteArray name = QFile::encodeName(QStringLiteral("/tmp/zarn-%1-XXXXXX").arg(::getuid()));
            // mkdtemp makes the folder with mode 0700 under a random suffix; when it fails,
            // fallback stays empty and the next call tries again.
            if (::mkdtemp(name.data()))
                fallback = QFile::decodeName(name);
        }
        dir = fallback;
    }
    return dir + QLatin1Char('/');
}

void UsePrivateEngineLockFolder()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    // Inside the runtime folder and checked as private itself; when the check fails the variable
    // stays unset.
    const QString dir = PrivateFolder(RuntimeDir() + QStringLiteral("firebird"));
    if (!dir.isEmpty())
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
}

// ---- mutex ----

TNamedMutex::TNamedMutex(const QString& name)
{
    const QByteArray path = QFile::encodeName(RuntimeDir() + name + QStringLiteral(".lock"));
    // Never through a link: it could point at a file of the user's that the lock would create.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return; // no runtime folder: nobody else can hold it either
    // LOCK_NB makes the attempt fail at once instead of waiting for the holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        FFd = fd;
        return;
    }
    // Any other failure leaves AlreadyExists false, so the object is then neither owned nor taken
    // by another.
    FAlreadyExists = (errno == EWOULDBLOCK);
    ::close(fd);
}

TNamedMutex::~TNamedMutex()
{
    if (FFd >= 0)
        ::close(FFd); // closing drops the lock; the file stays for the next owner
}

// ---- enumeration and sending ----

QList<TWindowInfo> EnumWindows()
{
    QList<TWindowInfo> result;
    const QDir dir(WindowsDir());
    // Handles begin with the registration time, so name order is registration order.
    const QStringList names = dir.entryList({QStringLiteral("*") + InfoSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        TWindowInfo info;
        info.Handle = name.chopped(InfoSuffix.size());
        if (!ReadInfo(dir.filePath(name), info))
            continue; // being written right now, or junk
        // Both the description and its socket go, so the handle disappears for every later caller.
        if (!ProcessAlive(info.Pid)) {
            // Left behind by a process that crashed.
            QFile::remove(dir.filePath(name));
            QFile::remove(dir.filePath(info.Handle + SocketSuffix));
            continue;
        }
        result.append(info);
    }
    return result;
}

QString FindWindow(const QString& className, const QString& title)
{
    for (const TWindowInfo& w : EnumWindows())
        if (w.ClassName == className && (title.isEmpty() || w.Title == title))
            return w.Handle;
    return QString();
}

bool SendMessage(const QString& handle, const TWinMessage& message, qint64* result, int timeoutMs)
{
    // A handle with '/' could reach a socket outside the windows folder, so it is refused.
    if (handle.isEmpty() || handle.contains(QLatin1Char('/')))
        return false;
    {
        QMutexLocker lock(&LocalWindowsLock);
        TRegisteredWindow* local = LocalWindows().value(handle);
        // Only for the owning thread: its server answers through this thread's event loop, which
        // the blocking waits below would keep from running.
        if (local && local->thread() == QThread::currentThread()) {
            // Unlocked before dispatch, so the handler may itself create, destroy or send to
            // windows.
            lock.unlock();
            const qint64 r = local->Dispatch(message);
            if (result)
                *result = r;
            return true;
        }
    }
    // One deadline covers connecting, writing and reading; each wait gets what remains, never
    // below zero.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(WindowsDir() + handle + SocketSuffix);
    if (!socket.waitForConnected(int(qMax<qint64>(0, deadline.remainingTime()))))
        return false;
    socket.write(EncodeRequest(message));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(qMax<qint64>(0, deadline.remainingTime()))))
            return false;
    // The answer is one qint64, eight bytes in QDataStream form; the loop leaves once all of them
    // are buffered or the peer has gone.
    while (socket.bytesAvailable() < qint64(sizeof(qint64))) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return false;
        // A failed wait ends the call only when the bytes are still short, since they may have
        // arrived together with the disconnection.
        if (!socket.waitForReadyRead(int(qMax<qint64>(0, deadline.remainingTime()))) &&
            socket.bytesAvailable() < qint64(sizeof(qint64)))
            return false;
    }
    QDataStream in(&socket);
    qint64 answer = 0;
    in >> answer;
    if (in.status() != QDataStream::Ok)
        return false;
    if (result)
        *result = answer;
    return true;
}

// ---- registered window ----

TRegisteredWindow::TRegisteredWindow(const QString& className, const QString& title, QObject* parent)
    : QObject(parent), FClassName(className), FTitle(title)
{
    // Shared by every window of the process, so two windows made in the same millisecond still get
    // different handles.
    static QAtomicInt sequence;
    // The time padded to 13 digits and the sequence to 6 make name order follow creation order,
    // which EnumWindows relies on.
    FHandle = QStringLiteral("%1-%2-%3")
                  .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
                  .arg(QCoreApplication::applicationPid())
                  .arg(sequence.fetchAndAddRelaxed(1) + 1, 6, 10, QLatin1Char('0'));
    const QString socketPath = WindowsDir() + FHandle + SocketSuffix;
    // Clears a socket file left at this path so that listen can bind it.
    QLocalServer::removeServer(socketPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        delete server;
        return;
    }
    FServer = server;
    connect(FServer, &QLocalServer::newConnection, this, &TRegisteredWindow::NewConnection);
    // The description is written only once the server listens, so any window EnumWindows finds can
    // be connected to.
    if (!WriteInfo()) {
        delete FServer;
        FServer = nullptr;
        return;
    }
    QMutexLocker lock(&LocalWindowsLock);
    LocalWindows().insert(FHandle, this);
}

TRegisteredWindow::~TRegisteredWindow()
{
    {
        QMutexLocker lock(&LocalWindowsLock);
        LocalWindows().remove(FHandle);
    }
    if (FServer) {
        QFile::remove(WindowsDir() + FHandle + InfoSuffix);
        FServer->close(); // removes the socket file
    }
}

bool TRegisteredWindow::IsRegistered() const
{
    return FServer != nullptr;
}

void TRegisteredWindow::SetTitle(const QString& title)
{
    if (title == FTitle)
        return;
    FTitle = title;
    if (FServer)
        WriteInfo();
}

bool TRegisteredWindow::WriteInfo()
{
    // Written whole and renamed into place, so that a reader never sees half a file.
    QSaveFile f(WindowsDir() + FHandle + InfoSuffix);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString title = FTitle;
    // A line break would start a new line that ReadInfo reads as a key of its own, so it becomes a
    // blank.
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString className = FClassName;
    className.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString text = QStringLiteral("Class=%1\nTitle=%2\nPid=%3\n")
                             .arg(className, title)
                             .arg(QCoreApplication::applicationPid());
    f.write(text.toUtf8());
    return f.commit();
}

qint64 TRegisteredWindow::Dispatch(const TWinMessage& message)
{
    if (!FHandler)
        return 0;
    try {
        return FHandler(message);
    } catch (...) {
        return 0;
    }
}

void TRegisteredWindow::NewConnection()
{
    // Takes every queued connection; each socket deletes itself once the peer disconnects.
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
        // Data that arrived before the readyRead connection is read now, since no new signal would
        // announce it.
        if (socket->bytesAvailable() > 0)
            ReadRequest(socket);
    }
}

void TRegisteredWindow::ReadRequest(QLocalSocket* socket)
{
    QDataStream in(socket);
    // Loops because one read may carry several requests, answered in order; the transaction rolls
    // the stream back over an incomplete one, so the next readyRead reads it from its start.
    for (;;) {
        in.startTransaction();
        quint32 magic = 0;
        TWinMessage m;
        in >> magic >> m.Msg >> m.WParam >> m.LParam >> m.Data;
        if (!in.commitTransaction())
            return; // wait for the rest
        if (magic != RequestMagic) {
            socket->abort(); // not one of ours
            return;
        }
        const qint64 answer = Dispatch(m);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << answer;
        socket->write(bytes);
        socket->flush();
    }
}
