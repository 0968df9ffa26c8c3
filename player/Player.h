#pragma once

#include "audio/Utils.h"
#include "player/Playlist.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;
class TMediaControl;

// Position in milliseconds plus one (0: the player reports that nothing plays).
using TPositionEvent = std::function<void(int position)>;
// The current song (empty when only the list changed), its 1-based index, the list length and
// the song's information with the player's own length (null when the file name is empty). The
// record belongs to the player; the handler copies what it needs.
using TSongChangeEvent = std::function<void(const QString& fileName, int index, int count, const TMP3Info* info)>;

// The player the main window plays through: the built-in one or the external program. The
// status timer polls once a second and raises OnPosition and, on a change of song, index or
// list length, OnSongChange.
//
// Paths handed to a player are catalog paths ("E:\Music\a.mp3") or native paths; the player
// resolves them to native paths of this machine, and its list holds native paths.
class TCustomPlayer : public QObject {
    Q_OBJECT
public:
    explicit TCustomPlayer(QObject* parent = nullptr);
    ~TCustomPlayer() override;

    virtual void SetActive(bool value) = 0;
    virtual void UpdateStatus(bool skipWhenIdle) = 0;
    virtual bool PlayFile(const QString& fileName) = 0;
    // files is changed in place: each entry becomes its resolved path, missing ones go.
    virtual bool PlayList(QStringList& files) = 0;
    virtual bool AddFile(const QString& fileName) = 0;
    virtual bool AddList(QStringList& files) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Next() = 0;
    virtual void Previous() = 0;
    virtual void SetPosition(int seconds) = 0;
    virtual void PlayIndex(int index) = 0;
    virtual void SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;
    virtual void Refresh() = 0;
    virtual void MoveEntry(int fromIndex, int toIndex) = 0;
    virtual void DeleteEntry(int index) = 0;
    virtual void ClearList() = 0;
    QString GetCurrentFile() const { return FCurrentFile; }

    // The native path of an existing file for a catalog or native path; empty when there is
    // none. A catalog path is looked for under its own letter first, then on the other drives.
    QString ResolvePath(const QString& path) const;
    // The catalog path's folders and name below the root of every drive (read afresh, so that
    // a medium that arrived later is found); the first existing file, or empty.
    QString FindOnOtherDrives(const QString& path) const;
    // Resolves the list in place, last entry first; entries not found are removed.
    void ResolveList(QStringList& files) const;

    const TPlaylist& Playlist() const { return *FPlaylist; }
    bool Active() const { return FActive; }
    QTimer* Timer() const { return FTimer; }

    TPositionEvent OnPosition;
    TSongChangeEvent OnSongChange;

protected:
    // Runs one poll with the timer off and restarts it afterwards if it ran, whatever happens;
    // no exception leaves.
    void WithTimerOff(const std::function<void()>& work);
    // Reports the song when it, its index or the list length differ from the last report.
    // readInfo: read the file's tags; duration: the player's length in whole seconds.
    void ReportSong(const QString& fileName, int index, int count, bool readInfo,
                    const std::function<int()>& duration);

    QTimer* FTimer = nullptr;
    QString FCurrentFile;
    int FLastCount = 0;
    int FLastIndex = -1;
    bool FActive = true;
    std::unique_ptr<TPlaylist> FPlaylist;
};

// Shows a message keyed by key (default text def, "%s" replaced by arg) as an error with OK.
void ShowPlayerMessage(const QString& key, const QString& def, const QString& arg, quint8 type);

// The built-in player: plays one file at a time through the media control, keeps the list
// itself in AppDir + "Zarn.m3u", advances when a song ends, and restores the list and the
// current entry at the next start.
class TWindowsPlayer : public TCustomPlayer {
    Q_OBJECT
public:
    // The control is not owned; it must outlive the player.
    explicit TWindowsPlayer(TMediaControl* mediaPlayer, QObject* parent = nullptr);
    ~TWindowsPlayer() override;

    void SetActive(bool value) override;
    void UpdateStatus(bool skipWhenIdle) override;
    bool PlayFile(const QString& fileName) override;
    bool PlayList(QStringList& files) override;
    bool AddFile(const QString& fileName) override;
    bool AddList(QStringList& files) override;
    void Play() override;
    void Stop() override;
    void Pause() override;
    void Next() override;
    void Previous() override;
    void SetPosition(int seconds) override;
    void PlayIndex(int index) override;
    void SetVolume(int volume) override;
    int GetVolume() override;
    void Refresh() override;
    void MoveEntry(int fromIndex, int toIndex) override;
    void DeleteEntry(int index) override;
    void ClearList() override;

    // Opens path (playing it when play is set); a file that cannot be opened is reported and
    // leaves nothing open.
    void OpenFile(const QString& path, bool play);
    // The end of the playing song: on to the next entry.
    void MediaNotify();
    bool Opened() const { return FOpened; }

private:
    // Opens the entry at index and plays it, when index lies in the list.
    void OpenEntry(int index);

    bool FOpened = false;
    TMediaControl* FMediaPlayer;
};
