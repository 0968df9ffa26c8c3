#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

// The media control the players play through, over SDL2_mixer: one MP3 file open at a time,
// play with a notice at the end, pause and resume, stop, seek, mode, position and length in
// milliseconds, and the program's output volume 0..255.
//
// SDL's music stream works differently from the control the players were written for, so this
// class keeps the state itself:
// - the length is known as soon as a file is open;
// - a seek stops playback and is remembered; the next Play starts at the sought position, also
//   when the seek came while stopped;
// - Pause and Resume are told apart by the mode;
// - SDL reports the end of the music also when it is halted or freed, and on whatever thread did
//   that. Every report is queued to the main thread, tagged with the play it belongs to and with
//   whether the song really ended; Notify fires only for the real end of the current play, never
//   for a stop, a seek, a close or an earlier play.
//
// The audio device is opened with the first control and closed with the last. When no device
// can be opened, SDL's silent driver stands in: songs still play in real time, without sound.
enum class TMediaMode { NotReady, Stopped, Playing, Paused };
enum class TAudioDevice { Open, Silent, None };

class TMediaControl : public QObject {
    Q_OBJECT
public:
    explicit TMediaControl(QObject* parent = nullptr);
    ~TMediaControl() override;

    // How the audio device was opened, and why not when it was not.
    static TAudioDevice DeviceState();
    static QString DeviceError();

    // Closes what was open and opens the MP3 file; false (with a reason) when it is no MP3
    // file that can be decoded, or the device is missing.
    bool Open(const QString& fileName, QString* error = nullptr);
    void Close();
    bool IsOpen() const { return FMusic != nullptr; }
    const QString& FileName() const { return FFileName; }

    // Plays from the current position (resumes when paused); the end raises Notify.
    bool Play();
    // Pause when playing, resume when paused, nothing otherwise.
    void PauseToggle();
    void Pause();
    void Resume();
    // Stops where it is; the position stays.
    void Stop();
    // Moves to ms (clamped to the song); a playing or paused song stops.
    void Seek(qint64 ms);

    TMediaMode Mode() const { return FMode; }
    qint64 Position() const;
    qint64 Length() const { return FLength; }

    // The program's output volume, 0..255; -1 while nothing was set in this run.
    static void SetVolume(int volume);
    static int Volume();

signals:
    // The current play reached the end of the song; the mode is Stopped and the position at
    // the end by then.
    void Ended();

private:
    friend struct TMediaControlAccess;
    void Finished(quint64 tag, bool ended);

    struct _Mix_Music* FMusic = nullptr;
    QString FFileName;
    TMediaMode FMode = TMediaMode::NotReady;
    qint64 FLength = 0;
    qint64 FPosition = 0;     // while stopped or paused
    qint64 FStartPosition = 0; // where the running play started
    QElapsedTimer FClock;     // since the running play started or resumed
    quint64 FPlayTag = 0;     // the running play; 0 when none
};
