#pragma once

#include "player/Player.h"

class TLaunchedProcess;

// The external player: remote-controlled through the window registry (class "Winamp v1.x"),
// handed files by command lines, and polled once a second for its position and its list, which
// it writes to "winamp.m3u" in the program folder. The program is zarn-player or whatever the
// preferences name.
//
// Every message has a short timeout and every answer starts from a defined value, so a hung or
// dead player never stalls the window; every hand-over waits (bounded) until the handing
// process has delivered its list, so the messages after it find the list in place.
class TWinampPlayer : public TCustomPlayer {
    Q_OBJECT
public:
    enum TMessageKind { mkUser, mkCommand };

    // Message ids.
    static constexpr int CmdPlay = 40045, CmdPause = 40046, CmdStop = 40047, CmdNext = 40048,
                         CmdPrevious = 40044;
    static constexpr int UmPosition = 105, UmWriteList = 120, UmSeek = 106, UmSetCurrent = 121,
                         UmVolume = 122, UmClearList = 101;

    // Timeouts of the messages (ms): the status poll, and every other message.
    static constexpr int PollTimeout = 200, CommandTimeout = 500;
    // How long a start or a hand-over may take before we go on without it (ms).
    static constexpr int StartTimeout = 5000;

    // winampPath: the WinampDir setting (a program file, or a folder holding zarn-player).
    explicit TWinampPlayer(const QString& winampPath, QObject* parent = nullptr);
    ~TWinampPlayer() override;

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

    void CloseWinamp();

    // The window of the running player; empty when none.
    QString FindWinampWindow() const;
    // Starts the player without files and answers its window (empty when it did not come up).
    QString StartWinamp();
    // Sends one message; false when there is no answer in time (result is then 0).
    bool SendToWinamp(const QString& handle, TMessageKind kind, int id, qint64 value, qint64& result,
                      int timeoutMs) const;
    void SendCommand(int id, bool startIfMissing);
    qint64 SendUserMessage(int id, bool startIfMissing, qint64 value);

    const QString& WinampExe() const { return FWinampExe; }
    const QString& WinampDir() const { return FWinampDir; }

    // The program to start for a WinampDir setting: the setting when it names a file, else that
    // folder's zarn-player, else the one of the registry's folder, else the one beside this
    // program, in a build tree's tools/ folder or on PATH; "zarn-player" when none is found.
    static QString FindPlayerProgram(const QString& winampPath);
    // The player's folder from the uninstall string in the registry; empty when unknown.
    static QString RegistryFolder();

private:
    // Starts the program with the arguments and waits until it has handed them over (it
    // exited) or, being the first, runs with its window up.
    void HandOver(const QStringList& arguments);
    bool WaitForHandOver(const TLaunchedProcess& process);
    // The list reload: the list file read afresh; the entry at index (empty outside).
    void ReloadList(int index, int& count, QString& fileName);
    // Writes the player's list resolved to Zarn.m3u and hands it over to be added; false when
    // nothing is left.
    bool ResendList();
    QString HandOverFile() const;

    QString FWinampDir;
    QString FWinampExe;
};
