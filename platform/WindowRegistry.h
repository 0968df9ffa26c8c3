#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Stand-in for the few Windows window calls the program relies on: a named mutex, top-level
// windows with a class name and a title that other processes can enumerate and find, and a
// synchronous SendMessage. Each "window" is a local socket in the runtime folder with a small
// description file beside it; sending is one request and one answer over the socket.

// Message numbers the program exchanges, as on Windows.
constexpr quint32 WM_CLOSE = 0x0010;
constexpr quint32 WM_COMMAND = 0x0111;
constexpr quint32 WM_USER = 0x0400;

struct TWinMessage {
    quint32 Msg = 0;
    qint64 WParam = 0;
    qint64 LParam = 0;
    // Optional payload (a command line handed over, for example); Windows would use WM_COPYDATA.
    QByteArray Data;
};

// The folder holding the mutexes and windows: ZARN_RUNTIME_DIR, else XDG_RUNTIME_DIR, else a
// private folder in /tmp. Created on demand with owner-only access; a folder that is a link, or
// belongs to somebody else, is never used (a fresh private folder is made instead).
QString RuntimeDir();

// A folder only this user may enter: path is created with mode 0700, or taken when it is a real
// folder (no link) of this user, its mode then set to 0700. Empty when neither works.
QString PrivateFolder(const QString& path);

// Points the embedded database engine at a lock folder of this user's own (FIREBIRD_LOCK), so
// that the first user's shared /tmp/firebird cannot lock every other user out. Must run before
// the engine loads; a FIREBIRD_LOCK already set is kept.
void UsePrivateEngineLockFolder();

// A named mutex that lives as long as the object: an exclusive lock on a file in the runtime
// folder. The kernel drops the lock when the process ends, so a crashed instance never leaves
// a mutex behind.
class TNamedMutex {
public:
    explicit TNamedMutex(const QString& name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    // Another process holds the mutex ("already exists").
    bool AlreadyExists() const { return FAlreadyExists; }
    // This object holds it.
    bool Owned() const { return FFd >= 0; }

private:
    int FFd = -1;
    bool FAlreadyExists = false;
};

struct TWindowInfo {
    QString Handle; // opaque, valid until the window goes away
    QString ClassName;
    QString Title;
    qint64 Pid = 0;
};

// Every registered window of the live processes, oldest first. Entries of processes that no
// longer run are removed on the way.
QList<TWindowInfo> EnumWindows();
// The first window of the class (any title when title is empty); empty when there is none.
QString FindWindow(const QString& className, const QString& title = QString());
// Sends the message and waits for the window's answer, at most timeoutMs. False when the
// window does not exist, does not answer in time, or the connection breaks; *result is then
// left alone. A window of this very thread is called directly.
bool SendMessage(const QString& handle, const TWinMessage& message, qint64* result = nullptr,
                 int timeoutMs = 5000);

// A window of this process in the registry. Messages arrive on the thread that owns the
// object, through its event loop, and go to the handler; its return value is the answer.
class TRegisteredWindow : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<qint64(const TWinMessage&)>;

    TRegisteredWindow(const QString& className, const QString& title, QObject* parent = nullptr);
    ~TRegisteredWindow() override;

    // False when the runtime folder cannot be used; the window then simply cannot be found.
    bool IsRegistered() const;
    QString Handle() const { return FHandle; }
    QString ClassName() const { return FClassName; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& title);
    void SetHandler(THandler handler) { FHandler = std::move(handler); }

    // Runs the handler; exceptions end here and answer 0.
    qint64 Dispatch(const TWinMessage& message);

private:
    void NewConnection();
    void ReadRequest(class QLocalSocket* socket);
    bool WriteInfo();

    QString FHandle;
    QString FClassName;
    QString FTitle;
    THandler FHandler;
    class QLocalServer* FServer = nullptr;
};
