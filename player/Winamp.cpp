/*
 * Drives an external player program through window messages instead of playing itself. Files reach
 * it by launching the program with them as arguments, or with "/ADD" and a list file to append;
 * HandOver and StartWinamp wait until that launch has either exited or registered its window.
 * Transport and list commands go as WM_COMMAND or WM_USER messages to the window found by class
 * name. UpdateStatus polls position and index the same way and rereads the list file in the
 * program folder. MoveEntry and DeleteEntry edit the local copy, clear the program's list and send
 * it again.
 */
#include "player/Winamp.h"

#include "platform/AppDir.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/WindowRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

const QString PlayerClass = QStringLiteral("Winamp v1.x");
const QString PlayerProgram = QStringLiteral("zarn-player");

bool IsFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The window of the class that the process pid registered; empty when none.
QString WindowOfProcess(qint64 pid)
{
    // Matching the pid as well tells the window of this launch apart from one of another copy.
    for (const TWindowInfo& w : EnumWindows())
        if (w.ClassName == PlayerClass && w.Pid == pid)
            return w.Handle;
    return QString();
}

// The player writes "winamp.m3u" into the program folder by the same rule as ours; started
// from here it is told ours, which a copy in another folder (a build tree's tools/) would not
// find by itself.
QStringList PlayerEnvironment()
{
    return {QStringLiteral("ZARN_APPDIR=") + AppDir()};
}

} // namespace

TWinampPlayer::TWinampPlayer(const QString& winampPath, QObject* parent) : TCustomPlayer(parent)
{
    // The program is looked up once, at construction.
    FWinampExe = FindPlayerProgram(winampPath);
    // The player writes its list into Zarn's program folder, found by the same rule.
    FWinampDir = AppDir();
    FPlaylist = std::make_unique<TPlaylist>(FWinampDir + QStringLiteral("winamp.m3u"));
    int count = 0;
    QString fileName;
    // The list is read without a position; the count and file name it yields are not used here.
    ReloadList(0, count, fileName);
}

TWinampPlayer::~TWinampPlayer()
{
    // Only the timer stops; the external program keeps running, and CloseWinamp is needed to close
    // it.
    FTimer->stop();
}

QString TWinampPlayer::RegistryFolder()
{
    QString value;
    if (!ReadRegistryString(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp"),
                            QStringLiteral("UninstallString"), value))
        return QString();
    // Native paths keep their case: unlike the original, no upper-casing here.
    if (value.startsWith(QLatin1Char('"')))
        value.remove(0, 1);
    while (!value.isEmpty() && !value.endsWith(QLatin1Char('/')) && !value.endsWith(QLatin1Char('\\')))
        value.chop(1);
    return value;
}

QString TWinampPlayer::FindPlayerProgram(const QString& winampPath)
{
    // A path naming an existing file is taken without checking that it can be executed.
    if (IsFile(winampPath))
        return winampPath;
    QStringList candidates;
    if (!winampPath.isEmpty() && QFileInfo(winampPath).isDir())
        candidates << QDir(winampPath).filePath(PlayerProgram);
    const QString registry = RegistryFolder();
    if (!registry.isEmpty())
        candidates << registry + PlayerProgram;
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!exeDir.isEmpty()) {
        candidates << QDir(exeDir).filePath(PlayerProgram);
        candidates << QDir(exeDir).filePath(QStringLiteral("../tools/") + PlayerProgram);
    }
    // The first executable file wins, in order: the given folder, the registry folder, the
    // program's folder, then ../tools beside it.
    for (const QString& c : std::as_const(candidates))
        if (IsFile(c) && QFileInfo(c).isExecutable())
            return QDir::cleanPath(c);
    const QString onPath = QStandardPaths::findExecutable(PlayerProgram);
    // With nothing found, the bare name is left for the launcher to find or fail on.
    return onPath.isEmpty() ? PlayerProgram : onPath;
}

QString TWinampPlayer::HandOverFile() const
{
    // The same file the built-in player keeps its list in.
    return AppDir() + QStringLiteral("Zarn.m3u");
}

// ---- messages ----

QString TWinampPlayer::FindWinampWindow() const
{
    return FindWindow(PlayerClass);
}

bool TWinampPlayer::SendToWinamp(const QString& handle, TMessageKind kind, int id, qint64 value,
                                 qint64& result, int timeoutMs) const
{
    // Zeroed first, so callers read 0 whatever happens.
    result = 0;
    TWinMessage m;
    // A user message carries the value in WParam and the id in LParam; a command carries only the
    // id in WParam.
    if (kind == mkUser) {
        m.Msg = WM_USER;
        m.WParam = value;
        m.LParam = id;
    } else {
        m.Msg = WM_COMMAND;
        m.WParam = id;
    }
    if (!SendMessage(handle, m, &result, timeoutMs)) {
        result = 0;
        return false;
    }
    return true;
}

QString TWinampPlayer::StartWinamp()
{
    TLaunchedProcess process = LaunchProgram(FWinampExe, {}, PlayerEnvironment());
    if (!process.Started())
        return QString();
    // The wait's outcome is ignored; the window is looked up afresh and may be empty if the launch
    // exited after handing over or timed out.
    WaitForHandOver(process);
    return FindWinampWindow();
}

void TWinampPlayer::SendCommand(int id, bool startIfMissing)
{
    QString h = FindWinampWindow();
    // Only callers that ask for it start the program; Stop, seek, volume and list clearing do not.
    if (h.isEmpty() && startIfMissing)
        h = StartWinamp();
    if (h.isEmpty())
        return;
    qint64 result;
    SendToWinamp(h, mkCommand, id, 0, result, CommandTimeout);
}

qint64 TWinampPlayer::SendUserMessage(int id, bool startIfMissing, qint64 value)
{
    QString h = FindWinampWindow();
    if (h.isEmpty() && startIfMissing)
        h = StartWinamp();
    qint64 result = 0;
    if (!h.isEmpty())
        SendToWinamp(h, mkUser, id, value, result, CommandTimeout);
    return result;
}

// ---- hand-over ----

bool TWinampPlayer::WaitForHandOver(const TLaunchedProcess& process)
{
    // A second start hands its files to the running player and exits once they are loaded;
    // a first start loads them and then registers its window.
    const QDeadlineTimer deadline(StartTimeout);
    // Checks in 20 ms steps until the process ends or its window appears; this blocks the calling
    // thread up to StartTimeout and answers false on timeout.
    while (!deadline.hasExpired()) {
        if (process.WaitForEnd(20))
            return true;
        if (!WindowOfProcess(process.Pid()).isEmpty())
            return true;
    }
    return false;
}

void TWinampPlayer::HandOver(const QStringList& arguments)
{
    // A running copy that does not answer would not take the files from a second start either;
    // waiting for that would only freeze the window.
    const QString running = FindWinampWindow();
    qint64 ignored;
    // A running window is probed with the position message and PollTimeout; without an answer
    // nothing is launched.
    if (!running.isEmpty() && !SendToWinamp(running, mkUser, UmPosition, 0, ignored, PollTimeout))
        return;
    TLaunchedProcess process = LaunchProgram(FWinampExe, arguments, PlayerEnvironment());
    if (process.Started())
        WaitForHandOver(process);
}

// ---- list ----

void TWinampPlayer::ReloadList(int index, int& count, QString& fileName)
{
    count = 0;
    fileName.clear();
    try {
        // Loading resets the mark to -1; callers set it again from the index the program reports.
        FPlaylist->Load(false);
        if (index >= 0 && index < FPlaylist->Count())
            fileName = FPlaylist->GetEntry(index);
        count = FPlaylist->Count();
    } catch (...) {
        // After any failure the outputs report an empty list.
        count = 0;
        fileName.clear();
    }
}

bool TWinampPlayer::ResendList()
{
    QStringList files = FPlaylist->Items();
    // As in ResolveList, but each missing entry is also deleted from the playlist, so the mark
    // shifts with its song; Assign then swaps in the resolved paths and keeps that mark.
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        const QString found = ResolvePath(files.at(i));
        if (found.isEmpty()) {
            files.removeAt(i);
            FPlaylist->Delete(int(i)); // keeps the current mark on its song
        } else {
            files[i] = found;
        }
    }
    FPlaylist->Assign(files);
    if (files.isEmpty())
        return false;
    // The list reaches the program as a file handed over with "/ADD", so callers clear the
    // program's list first.
    if (!TPlaylist::WriteLines(HandOverFile(), files))
        return false;
    HandOver({QStringLiteral("/ADD"), HandOverFile()});
    return true;
}

// ---- slots ----

void TWinampPlayer::SetActive(bool value)
{
    FActive = value;
    // The timer itself starts and stops here, which WithTimerOff respects by restarting it only if
    // it was running.
    if (value)
        FTimer->start();
    else
        FTimer->stop();
}

void TWinampPlayer::UpdateStatus(bool skipWhenIdle)
{
    // Capturing by reference is fine, since the work runs before WithTimerOff returns.
    WithTimerOff([&] {
        const QString h = FindWinampWindow();
        if (h.isEmpty())
            return;
        // The poll ends at the first message that gets no answer in time.
        qint64 position = -1;
        if (!SendToWinamp(h, mkUser, UmPosition, 0, position, PollTimeout))
            return;
        // A position below 1 counts as idle; ticks pass skipWhenIdle as true and skip the rest,
        // while Refresh passes false.
        if (position < 1 && skipWhenIdle)
            return;
        if (OnPosition)
            OnPosition(int(position) + 1);
        qint64 index = -1;
        // The answer to this message is taken as the current index, and the list file is reread
        // right after it.
        if (!SendToWinamp(h, mkUser, UmWriteList, 0, index, PollTimeout))
            return;
        int count = 0;
        QString fileName;
        ReloadList(int(index), count, fileName);
        // Set after the reload, because Load cleared the mark; an index outside the list is
        // ignored.
        FPlaylist->SetCurrent(int(index));
        if (fileName.isEmpty())
            return;
        // ReportSong asks for the length only on a change, by sending the position message with
        // value 1; a negative answer becomes 0.
        ReportSong(fileName, int(index), count, true, [&] {
            qint64 seconds = 0;
            SendToWinamp(h, mkUser, UmPosition, 1, seconds, PollTimeout);
            return int(qMax<qint64>(0, seconds));
        });
    });
}

bool TWinampPlayer::PlayFile(const QString& fileName)
{
    const QString path = ResolvePath(fileName);
    if (path.isEmpty())
        return false;
    // A single path is passed as a plain argument, without "/ADD".
    HandOver({path});
    return true;
}

bool TWinampPlayer::PlayList(QStringList& files)
{
    ResolveList(files);
    if (files.isEmpty())
        return false;
    // The list goes to the hand-over file and, when the folder exists, also over the list file
    // that the poll rereads.
    TPlaylist::WriteLines(HandOverFile(), files);
    if (QFileInfo(FWinampDir).isDir())
        TPlaylist::WriteLines(FWinampDir + QStringLiteral("winamp.m3u"), files);
    return PlayFile(HandOverFile());
}

bool TWinampPlayer::AddFile(const QString& fileName)
{
    const QString path = ResolvePath(fileName);
    if (path.isEmpty())
        return false;
    HandOver({QStringLiteral("/ADD"), path});
    return true;
}

bool TWinampPlayer::AddList(QStringList& files)
{
    ResolveList(files);
    if (files.isEmpty())
        return false;
    TPlaylist::WriteLines(HandOverFile(), files);
    HandOver({QStringLiteral("/ADD"), HandOverFile()});
    return true;
}

void TWinampPlayer::Play()
{
    SendCommand(CmdPlay, true);
}

void TWinampPlayer::Stop()
{
    // Stop never starts the program just to stop it.
    SendCommand(CmdStop, false);
}

void TWinampPlayer::Pause()
{
    SendCommand(CmdPause, true);
}

void TWinampPlayer::Next()
{
    SendCommand(CmdNext, true);
}

void TWinampPlayer::Previous()
{
    SendCommand(CmdPrevious, true);
}

void TWinampPlayer::SetPosition(int seconds)
{
    SendUserMessage(UmSeek, false, qint64(seconds) * 1000);
}

void TWinampPlayer::PlayIndex(int index)
{
    // Stops, selects the entry (starting the program if needed), then plays.
    Stop();
    SendUserMessage(UmSetCurrent, true, index);
    Play();
}

void TWinampPlayer::SetVolume(int volume)
{
    SendUserMessage(UmVolume, false, volume);
}

int TWinampPlayer::GetVolume()
{
    // The volume cannot be read back from the program, so -1 is answered.
    return -1;
}

void TWinampPlayer::Refresh()
{
    UpdateStatus(false);
}

void TWinampPlayer::MoveEntry(int fromIndex, int toIndex)
{
    WithTimerOff([&] {
        // The local list changes first; the program's list is then replaced by a fresh copy and
        // the moved current entry selected again.
        FPlaylist->Move(fromIndex, toIndex);
        SendUserMessage(UmClearList, false, 0);
        if (ResendList())
            SendUserMessage(UmSetCurrent, true, FPlaylist->GetCurrent());
        if (OnSongChange)
            OnSongChange(QString(), FPlaylist->GetCurrent() + 1, FPlaylist->Count(), nullptr);
    });
}

void TWinampPlayer::DeleteEntry(int index)
{
    WithTimerOff([&] {
        // Same order as MoveEntry, without the song change report.
        FPlaylist->Delete(index);
        SendUserMessage(UmClearList, false, 0);
        if (ResendList())
            SendUserMessage(UmSetCurrent, true, FPlaylist->GetCurrent());
    });
}

void TWinampPlayer::ClearList()
{
    WithTimerOff([&] {
        // The local list is cleared even when no program window is found.
        FPlaylist->Clear();
        SendUserMessage(UmClearList, false, 0);
    });
}

void TWinampPlayer::CloseWinamp()
{
    const QString h = FindWinampWindow();
    if (h.isEmpty())
        return;
    TWinMessage m;
    m.Msg = WM_CLOSE;
    // Asks the window to close and waits up to CommandTimeout; no result is read and the process
    // is not waited for.
    SendMessage(h, m, nullptr, CommandTimeout);
}
