// zarn-player: the external player that Zarn remote-controls, standing in for the program the
// catalog was first written for. It registers a window of the class "Winamp v1.x" in the window
// registry and answers the same command and user messages, takes the same command lines
//     zarn-player FILE          play FILE (an MP3 file or an m3u list) instead of the list
//     zarn-player /ADD FILE     append FILE (an MP3 file or an m3u list) to the list
// and plays through the media control. One copy runs at a time: a second start hands its
// command line to the running one and exits once that one has loaded it. On request it writes
// its list to "winamp.m3u" in Zarn's program folder.

#include "platform/AppDir.h"
#include "platform/MediaControl.h"
#include "platform/WindowRegistry.h"
#include "player/Playlist.h"

#include <QApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

const QString PlayerClass = QStringLiteral("Winamp v1.x");
const QString LockName = QStringLiteral("zarn-player");
constexpr quint32 WM_COPYDATA = 0x004A;

enum : int {
    CmdPrevious = 40044,
    CmdPlay = 40045,
    CmdPause = 40046,
    CmdStop = 40047,
    CmdNext = 40048,
};
enum : int {
    UmClearList = 101,
    UmPosition = 105,
    UmSeek = 106,
    UmWriteList = 120,
    UmSetCurrent = 121,
    UmVolume = 122,
};

QString Clock(qint64 ms)
{
    const qint64 s = qMax<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Arguments with their file names made absolute, for a running copy whose folder differs.
QStringList AbsoluteArguments(const QStringList& args)
{
    QStringList result;
    for (const QString& a : args)
        result << ((a.compare(QLatin1String("/ADD"), Qt::CaseInsensitive) == 0 || a.isEmpty())
                       ? a
                       : QFileInfo(a).absoluteFilePath());
    return result;
}

class TPlayerWindow : public QWidget {
public:
    TPlayerWindow()
    {
        setWindowTitle(QStringLiteral("Zarn player"));
        FSong = new QLabel(this);
        FTime = new QLabel(this);
        auto* buttons = new QHBoxLayout;
        const struct {
            const char* text;
            int command;
        } transport[] = {{"|<", CmdPrevious}, {">", CmdPlay}, {"||", CmdPause}, {"[]", CmdStop}, {">|", CmdNext}};
        for (const auto& t : transport) {
            auto* b = new QPushButton(QString::fromLatin1(t.text), this);
            const int command = t.command;
            connect(b, &QPushButton::clicked, this, [this, command] { Command(command); });
            buttons->addWidget(b);
        }
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(FSong);
        layout->addWidget(FTime);
        layout->addLayout(buttons);
        connect(&FMedia, &TMediaControl::Ended, this, [this] { Step(+1); });
        connect(&FClock, &QTimer::timeout, this, [this] { ShowState(); });
        FClock.start(250);
        ShowState();
    }

    // Registers the window once the command line is loaded, so that whoever waits for it
    // finds the list in place.
    void Register()
    {
        FWindow = new TRegisteredWindow(PlayerClass, windowTitle(), this);
        FWindow->SetHandler([this](const TWinMessage& m) { return Handle(m); });
    }

    void HandleCommandLine(const QStringList& args)
    {
        if (args.isEmpty()) {
            raise();
            return;
        }
        if (args.first().compare(QLatin1String("/ADD"), Qt::CaseInsensitive) == 0) {
            for (const QString& a : args.mid(1))
                Append(a);
            if (FCurrent < 0 && !FList.isEmpty())
                FCurrent = 0;
        } else {
            FList.clear();
            for (const QString& a : args)
                Append(a);
            FCurrent = FList.isEmpty() ? -1 : 0;
            StartCurrent();
        }
        ShowState();
    }

private:
    qint64 Handle(const TWinMessage& m)
    {
        switch (m.Msg) {
        case WM_COMMAND:
            Command(int(m.WParam));
            return 0;
        case WM_USER:
            return UserMessage(int(m.LParam), m.WParam);
        case WM_CLOSE:
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return 0;
        case WM_COPYDATA: {
            QDataStream in(m.Data);
            QStringList args;
            in >> args;
            HandleCommandLine(args);
            return 1;
        }
        default:
            return 0;
        }
    }

    void Command(int command)
    {
        switch (command) {
        case CmdPlay:
            if (FMedia.Mode() == TMediaMode::Paused)
                FMedia.Resume();
            else
                StartCurrent();
            break;
        case CmdPause:
            FMedia.PauseToggle();
            break;
        case CmdStop:
            FMedia.Stop();
            FMedia.Seek(0);
            break;
        case CmdNext:
            Step(+1);
            break;
        case CmdPrevious:
            Step(-1);
            break;
        default:
            break;
        }
        ShowState();
    }

    qint64 UserMessage(int id, qint64 value)
    {
        switch (id) {
        case UmPosition:
            if (value == 1)
                return FMedia.IsOpen() ? qint64(std::lrint(double(FMedia.Length()) / 1000.0)) : -1;
            return FMedia.Mode() == TMediaMode::Playing || FMedia.Mode() == TMediaMode::Paused ? FMedia.Position() : -1;
        case UmWriteList:
            // Answered only once the file is complete: the caller reads it right after.
            WriteList();
            return FCurrent;
        case UmSeek: {
            const bool playing = FMedia.Mode() == TMediaMode::Playing;
            FMedia.Seek(value);
            if (playing)
                FMedia.Play();
            return 0;
        }
        case UmSetCurrent:
            // Marks the entry; the playing song plays on.
            if (value >= 0 && value < FList.size())
                FCurrent = int(value);
            ShowState();
            return 0;
        case UmVolume:
            TMediaControl::SetVolume(int(value));
            return 0;
        case UmClearList:
            // The playing song plays on.
            FList.clear();
            FCurrent = -1;
            ShowState();
            return 0;
        default:
            return 0;
        }
    }

    // The caller polls once a second; the file is written again only when the list changed
    // or someone else touched the file, since a safe write costs a flush to the disk.
    void WriteList()
    {
        const QString name = AppDir() + QStringLiteral("winamp.m3u");
        const QFileInfo info(name);
        if (FWritten && FWrittenList == FList && info.exists() &&
            info.lastModified() == FWrittenTime && info.size() == FWrittenSize)
            return;
        FWritten = TPlaylist::WriteLines(name, FList);
        FWrittenList = FList;
        const QFileInfo after(name);
        FWrittenTime = after.lastModified();
        FWrittenSize = after.size();
    }

    void Append(const QString& path)
    {
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8")) {
            TPlaylist list(path);
            list.Load(false);
            FList += list.Items();
        } else {
            FList << path;
        }
    }

    // Opens the current entry and plays it from its start.
    void StartCurrent()
    {
        if (FCurrent < 0 || FCurrent >= FList.size())
            return;
        if (!FMedia.Open(FList.at(FCurrent))) {
            FSong->setText(QStringLiteral("Cannot play %1").arg(FList.at(FCurrent)));
            return;
        }
        FMedia.Play();
        ShowState();
    }

    // To the next (+1) or previous (-1) entry and play it; nothing at either end.
    void Step(int delta)
    {
        const int next = FCurrent + delta;
        if (next < 0 || next >= FList.size())
            return;
        FCurrent = next;
        StartCurrent();
    }

    void ShowState()
    {
        const QString name = FCurrent >= 0 && FCurrent < FList.size() ? QFileInfo(FList.at(FCurrent)).completeBaseName()
                                                                      : QString();
        FSong->setText(QStringLiteral("%1/%2  %3").arg(FCurrent + 1).arg(FList.size()).arg(name));
        const QString title = name.isEmpty() ? QStringLiteral("Zarn player") : name + QStringLiteral(" - Zarn player");
        if (title != windowTitle()) {
            setWindowTitle(title);
            if (FWindow)
                FWindow->SetTitle(title);
        }
        FTime->setText(Clock(FMedia.Position()) + QStringLiteral(" / ") + Clock(FMedia.Length()));
    }

    TMediaControl FMedia;
    QStringList FList;
    int FCurrent = -1;
    QLabel* FSong = nullptr;
    QLabel* FTime = nullptr;
    QTimer FClock;
    TRegisteredWindow* FWindow = nullptr;
    bool FWritten = false;
    QStringList FWrittenList;
    QDateTime FWrittenTime;
    qint64 FWrittenSize = 0;
};

// Hands the command line to the running copy; true once it has loaded it.
bool HandToRunningCopy(const QString& handle, const QStringList& args)
{
    TWinMessage m;
    m.Msg = WM_COPYDATA;
    QDataStream out(&m.Data, QIODevice::WriteOnly);
    out << args;
    qint64 result = 0;
    return SendMessage(handle, m, &result, 10000) && result == 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = AbsoluteArguments(app.arguments().mid(1));

    // The lock decides which copy runs, so that quick successive starts do not race; the
    // others wait for its window and hand over.
    std::unique_ptr<TNamedMutex> lock;
    const QDeadlineTimer deadline(10000);
    for (;;) {
        lock = std::make_unique<TNamedMutex>(LockName);
        if (lock->Owned() || !lock->AlreadyExists())
            break;
        lock.reset();
        const QString running = FindWindow(PlayerClass);
        if (!running.isEmpty())
            return HandToRunningCopy(running, args) ? 0 : 1;
        if (deadline.hasExpired())
            return 1;
        QThread::msleep(20);
    }

    TPlayerWindow window;
    window.HandleCommandLine(args);
    window.Register();
    window.show();
    return app.exec();
}
