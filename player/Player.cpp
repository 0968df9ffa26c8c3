/*
 * Implements the player base and the built-in player on top of it. The base owns the once-a-second
 * status timer, turns catalog or native paths into existing native files, and reports song
 * changes. TWindowsPlayer keeps a TPlaylist in the program folder and drives a TMediaControl one
 * file at a time. OpenFile sets FOpened, which Play, Stop, Pause and SetPosition check, and the
 * control's Ended signal advances the list through MediaNotify. Each tick calls UpdateStatus,
 * which polls with the timer stopped and goes through ReportSong, so OnSongChange fires only when
 * something changed.
 */
#include "player/Player.h"

#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/AppDir.h"
#include "platform/Drives.h"
#include "platform/MediaControl.h"

#include <QFileInfo>
#include <QTimer>
#include <cmath>

namespace {

bool IsFile(const QString& path)
{
    // An empty path is refused before QFileInfo is asked about it.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// "E:\..." or "e:/...": a path of the catalog, with a drive letter.
bool IsDrivePath(const QString& path)
{
    // Example: "e:/x" and "E:\x" pass; "E:" and "E:x" fail, because the third character must be a
    // separator.
    return path.size() >= 3 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':') &&
           (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
}

} // namespace

void ShowPlayerMessage(const QString& key, const QString& def, const QString& arg, quint8 type)
{
    QString text = LangString(key, def);
    // Every literal "%s" in the text is replaced; other placeholders stay as they are.
    text.replace(QLatin1String("%s"), arg);
    MsgDlgShow(text, type, mbOK);
}

// ---- TCustomPlayer ----

TCustomPlayer::TCustomPlayer(QObject* parent) : QObject(parent)
{
    // The timer is a QObject child, so it is deleted with the player.
    FTimer = new QTimer(this);
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, [this] {
        try {
            UpdateStatus(true);
        } catch (...) {
            // A failed poll is tried again at the next tick.
        }
    });
    // Ticks come only through the event loop, so the first UpdateStatus runs after the derived
    // constructor has finished.
    FTimer->start();
}

TCustomPlayer::~TCustomPlayer() = default;

QString TCustomPlayer::ResolvePath(const QString& path) const
{
    if (path.isEmpty())
        return QString();
    if (!IsDrivePath(path))
        return IsFile(path) ? path : QString(); // a native path is taken as it is
    // A catalog path is tried first under its own letter, converted to this machine's form.
    const QString native = Drives::ToNative(path);
    if (IsFile(native))
        return native;
    return FindOnOtherDrives(path);
}

QString TCustomPlayer::FindOnOtherDrives(const QString& path) const
{
    if (!IsDrivePath(path))
        return QString();
    // Example: "E:\Music\a.mp3" leaves "Music\a.mp3", which is appended to each drive's catalog
    // root in turn.
    const QString rest = path.mid(3);
    for (const Drives::Drive& d : Drives::List()) {
        // Drives A and B and drives without a medium are skipped; the first drive in list order
        // holding the file wins.
        if (d.Letter == QLatin1Char('A') || d.Letter == QLatin1Char('B') || !d.HasMedium())
            continue;
        const QString candidate = Drives::ToNative(d.CatalogRoot() + rest);
        if (IsFile(candidate))
            return candidate;
    }
    return QString();
}

void TCustomPlayer::ResolveList(QStringList& files) const
{
    // Walking from the end lets removeAt drop an entry without shifting the entries still to be
    // visited.
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        const QString found = ResolvePath(files.at(i));
        if (found.isEmpty())
            files.removeAt(i);
        else
            files[i] = found;
    }
}

void TCustomPlayer::WithTimerOff(const std::function<void()>& work)
{
    // The earlier state is kept, so a timer stopped on purpose stays stopped after the poll.
    const bool wasRunning = FTimer->isActive();
    FTimer->stop();
    // Exceptions are swallowed so that the restart below is always reached.
    try {
        work();
    } catch (...) {
    }
    if (wasRunning)
        FTimer->start();
}

void TCustomPlayer::ReportSong(const QString& fileName, int index, int count, bool readInfo,
                               const std::function<int()>& duration)
{
    // The index counts too: the same file twice in a row is a change of song.
    if (fileName == FCurrentFile && count == FLastCount && index == FLastIndex)
        return;
    FCurrentFile = fileName;
    FLastCount = count;
    FLastIndex = index;
    TMP3Info info;
    // Cleared first, so without readInfo or with an empty name the record is empty; the length is
    // always taken from the player.
    ClearMP3Info(info);
    if (readInfo && !fileName.isEmpty())
        FillMP3Info(fileName, info);
    info.Duration = duration();
    if (OnSongChange)
        OnSongChange(fileName, index + 1, count, &info);
}

// ---- TWindowsPlayer ----

TWindowsPlayer::TWindowsPlayer(TMediaControl* mediaPlayer, QObject* parent)
    : TCustomPlayer(parent), FMediaPlayer(mediaPlayer)
{
    connect(FMediaPlayer, &TMediaControl::Ended, this, &TWindowsPlayer::MediaNotify);
    // Loading with readPosition restores the current entry from the saved "#POS:" line.
    FPlaylist = std::make_unique<TPlaylist>(AppDir() + QStringLiteral("Zarn.m3u"));
    FPlaylist->Load(true);

    // Function-local static: a failed audio device is reported once per process, however many
    // built-in players are created.
    static bool deviceReported = false;
    if (TMediaControl::DeviceState() != TAudioDevice::Open && !deviceReported) {
        deviceReported = true;
        ShowPlayerMessage(QStringLiteral("AudioDeviceFailed"),
                          QString::fromUtf8("Zvukové zařízení se nepodařilo otevřít (%s).\r\n"
                                            "Program poběží dál bez zvuku."),
                          TMediaControl::DeviceError(), mtWarning);
    }
}

TWindowsPlayer::~TWindowsPlayer()
{
    // The timer stops first so no poll runs during teardown, and the disconnect keeps the
    // control's Ended signal from reaching this player.
    FTimer->stop();
    disconnect(FMediaPlayer, nullptr, this, nullptr);
    // Nobody controls the song once the player is gone (a switch to the external player).
    FMediaPlayer->Close();
    try {
        // A failed save is reported; exceptions are swallowed so none leaves the destructor.
        if (!FPlaylist->Save())
            ShowPlayerMessage(QStringLiteral("PlaylistSaveFailed"),
                              QString::fromUtf8("Playlist se nepodařilo uložit do souboru \"%s\"."),
                              FPlaylist->FileName(), mtError);
    } catch (...) {
    }
}

void TWindowsPlayer::SetActive(bool value)
{
    FActive = value;
}

void TWindowsPlayer::UpdateStatus(bool)
{
    // The skipWhenIdle flag is not used here; nothing is polled with no file open, the player
    // inactive or the control not ready.
    if (!FOpened || !FActive || FMediaPlayer->Mode() == TMediaMode::NotReady)
        return;
    WithTimerOff([this] {
        if (OnPosition && FMediaPlayer->Mode() == TMediaMode::Playing)
            OnPosition(int(FMediaPlayer->Position()) + 1);
        // GetCurrent answers 0 for a list with no mark, so the first entry is reported then.
        const int i = FPlaylist->GetCurrent();
        ReportSong(FPlaylist->GetEntry(i), i, FPlaylist->Count(), true,
                   // Halves to even, as the length was always rounded here.
                   [this] { return int(std::lrint(double(FMediaPlayer->Length()) / 1000.0)); });
    });
}

void TWindowsPlayer::OpenFile(const QString& path, bool play)
{
    // Cleared first, so an empty path and a failed open both leave nothing marked open.
    FOpened = false;
    if (path.isEmpty())
        return;
    QString error;
    // Play is tried only after a successful open; a failed Play counts as failure too and closes
    // the file.
    const bool ok = FMediaPlayer->Open(path, &error) && (!play || FMediaPlayer->Play());
    if (!ok) {
        FMediaPlayer->Close();
        ShowPlayerMessage(QStringLiteral("MP3PlayFailed"),
                          QString::fromUtf8("Skladbu \"%s\" se nepodařilo otevřít.\r\n"
                                            "Buď se nejedná o MP3 soubor nebo nemáte nainstalované potřebné kodeky."),
                          StripExtension(QFileInfo(path).fileName()), mtError);
        return;
    }
    FOpened = true;
}

void TWindowsPlayer::OpenEntry(int index)
{
    if (index >= 0 && index < FPlaylist->Count())
        OpenFile(FPlaylist->GetEntry(index), true);
}

void TWindowsPlayer::MediaNotify()
{
    try {
        const int old = FPlaylist->GetCurrent();
        // SetCurrent ignores an index past the end, so after the last song the mark stays, nothing
        // opens and playback stops.
        FPlaylist->SetCurrent(old + 1);
        if (FPlaylist->GetCurrent() > old)
            OpenEntry(FPlaylist->GetCurrent());
    } catch (...) {
    }
}

bool TWindowsPlayer::PlayFile(const QString& fileName)
{
    const QString path = ResolvePath(fileName);
    if (path.isEmpty())
        return false;
    // Clear resets the mark to -1; GetCurrent then answers 0 for the single entry, matching the
    // opened file.
    FPlaylist->Clear();
    FPlaylist->Add(path);
    OpenFile(path, true);
    return true;
}

bool TWindowsPlayer::PlayList(QStringList& files)
{
    ResolveList(files);
    if (files.isEmpty())
        return false;
    FPlaylist->Clear();
    // The mark stays -1 after Clear, so entry 0 counts as current, matching the first file opened
    // below.
    FPlaylist->Assign(files);
    OpenFile(files.first(), true);
    return true;
}

bool TWindowsPlayer::AddFile(const QString& fileName)
{
    const QString path = ResolvePath(fileName);
    if (path.isEmpty())
        return false;
    FPlaylist->Add(path);
    return true;
}

bool TWindowsPlayer::AddList(QStringList& files)
{
    ResolveList(files);
    for (const QString& f : std::as_const(files))
        FPlaylist->Add(f);
    // True when anything was added; files now holds the resolved paths.
    return !files.isEmpty();
}

// With nothing open (a list built only by adding, or after a failed open) Play opens the
// current entry, and Next, Previous and PlayIndex open theirs.
void TWindowsPlayer::Play()
{
    if (!FOpened) {
        // On an empty list GetCurrent is -1 and OpenEntry opens nothing.
        OpenEntry(FPlaylist->GetCurrent());
        return;
    }
    FMediaPlayer->Play();
}

void TWindowsPlayer::Stop()
{
    if (!FOpened)
        return;
    FMediaPlayer->Stop();
    // Seeking to 0 after stopping makes the next Play start from the beginning.
    FMediaPlayer->Seek(0);
}

void TWindowsPlayer::Pause()
{
    if (FOpened)
        FMediaPlayer->PauseToggle();
}

void TWindowsPlayer::Next()
{
    const int old = FPlaylist->GetCurrent();
    FPlaylist->SetCurrent(old + 1);
    if (FPlaylist->GetCurrent() > old)
        OpenEntry(FPlaylist->GetCurrent());
}

void TWindowsPlayer::Previous()
{
    const int old = FPlaylist->GetCurrent();
    FPlaylist->SetCurrent(old - 1);
    if (FPlaylist->GetCurrent() < old)
        OpenEntry(FPlaylist->GetCurrent());
}

void TWindowsPlayer::SetPosition(int seconds)
{
    if (!FOpened)
        return;
    // The mode is read before the seek, and Play is sent again only when it was playing, so a
    // paused song stays paused.
    const TMediaMode mode = FMediaPlayer->Mode();
    // Seconds become milliseconds in 64 bits, so large values do not overflow int.
    FMediaPlayer->Seek(qint64(seconds) * 1000);
    if (mode == TMediaMode::Playing)
        FMediaPlayer->Play();
}

void TWindowsPlayer::PlayIndex(int index)
{
    if (FOpened)
        FMediaPlayer->Stop();
    // An out-of-range index is ignored by SetCurrent and by OpenEntry, so it only stops the song.
    FPlaylist->SetCurrent(index);
    OpenEntry(index);
}

void TWindowsPlayer::SetVolume(int volume)
{
    TMediaControl::SetVolume(volume);
}

int TWindowsPlayer::GetVolume()
{
    return TMediaControl::Volume();
}

void TWindowsPlayer::Refresh()
{
    const int i = FPlaylist->GetCurrent();
    // Reopens the current entry without playing it; on an empty list the empty path leaves nothing
    // open.
    OpenFile(i >= 0 ? FPlaylist->GetEntry(i) : QString(), false);
    UpdateStatus(false);
}

void TWindowsPlayer::MoveEntry(int fromIndex, int toIndex)
{
    FPlaylist->Move(fromIndex, toIndex);
    if (OnSongChange)
        OnSongChange(QString(), FPlaylist->GetCurrent() + 1, FPlaylist->Count(), nullptr);
}

void TWindowsPlayer::DeleteEntry(int index)
{
    // Delete moves the mark itself; nothing is reopened or stopped here.
    FPlaylist->Delete(index);
}

void TWindowsPlayer::ClearList()
{
    FPlaylist->Clear();
}
