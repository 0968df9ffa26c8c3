#include "platform/MediaControl.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <cmath>

namespace {

int DeviceRefs = 0;
TAudioDevice Device = TAudioDevice::None;
QString DeviceErrorText;
int VolumeValue = -1;
QList<TMediaControl*> Controls;       // the live controls, main thread only
TMediaControl* PlayingControl = nullptr; // SDL plays one music stream at a time
quint64 LastTag = 0;

// Read by SDL's end hook, which runs on the audio thread at the real end of a song and on the
// calling thread inside halt, free and a new play.
std::atomic<quint64> CurrentTag{0};
std::atomic<bool> Halting{false};

void ApplyVolume()
{
    if (VolumeValue >= 0 && Device != TAudioDevice::None)
        Mix_VolumeMusic((VolumeValue * MIX_MAX_VOLUME + 127) / 255);
}

bool OpenMixer()
{
    // SDL would catch SIGINT and SIGTERM and turn them into an event nobody reads here: the
    // program's own handling (Zarn's signal descriptor, the default in the external player)
    // must stay.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

// Runs the hook's report on the main thread.
struct TMediaControlAccess {
    static void Deliver(quint64 tag, bool ended)
    {
        for (TMediaControl* c : std::as_const(Controls))
            if (tag != 0 && c->FPlayTag == tag) {
                c->Finished(tag, ended);
                return;
            }
    }
};

namespace {

void SDLCALL MusicFinished()
{
    const quint64 tag = CurrentTag.load();
    const bool ended = !Halting.load();
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [tag, ended] { TMediaControlAccess::Deliver(tag, ended); },
                                  Qt::QueuedConnection);
}

void AcquireDevice()
{
    if (DeviceRefs++ > 0)
        return;
    DeviceErrorText.clear();
    if (OpenMixer()) {
        Device = TAudioDevice::Open;
    } else {
        DeviceErrorText = QString::fromUtf8(SDL_GetError());
        // Silent stand-in: plays in real time into nothing, so a list still runs its course.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        Device = OpenMixer() ? TAudioDevice::Silent : TAudioDevice::None;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (Device != TAudioDevice::None) {
        Mix_Init(MIX_INIT_MP3);
        Mix_HookMusicFinished(MusicFinished);
        ApplyVolume();
    }
}

void ReleaseDevice()
{
    if (--DeviceRefs > 0)
        return;
    if (Device != TAudioDevice::None) {
        Mix_HookMusicFinished(nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Device = TAudioDevice::None;
}

} // namespace

TMediaControl::TMediaControl(QObject* parent) : QObject(parent)
{
    AcquireDevice();
    Controls.append(this);
}

TMediaControl::~TMediaControl()
{
    Close();
    Controls.removeAll(this);
    ReleaseDevice();
}

TAudioDevice TMediaControl::DeviceState()
{
    return Device;
}

QString TMediaControl::DeviceError()
{
    return DeviceErrorText;
}

bool TMediaControl::Open(const QString& fileName, QString* error)
{
    Close();
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (Device == TAudioDevice::None)
        return fail(QStringLiteral("no audio device: ") + DeviceErrorText);
    SDL_RWops* rw = SDL_RWFromFile(fileName.toUtf8().constData(), "rb");
    if (!rw)
        return fail(QString::fromUtf8(SDL_GetError()));
    Mix_Music* music = Mix_LoadMUSType_RW(rw, MUS_MP3, 1);
    if (!music)
        return fail(QString::fromUtf8(SDL_GetError()));
    const double seconds = Mix_MusicDuration(music);
    if (!(seconds > 0)) {
        Mix_FreeMusic(music);
        return fail(QStringLiteral("no MPEG audio"));
    }
    FMusic = music;
    FFileName = fileName;
    FLength = qint64(std::llround(seconds * 1000));
    FPosition = 0;
    FMode = TMediaMode::Stopped;
    return true;
}

void TMediaControl::Close()
{
    if (!FMusic)
        return;
    Stop();
    Halting = true;
    Mix_FreeMusic(FMusic);
    Halting = false;
    FMusic = nullptr;
    FFileName.clear();
    FLength = 0;
    FPosition = 0;
    FMode = TMediaMode::NotReady;
}

bool TMediaControl::Play()
{
    switch (FMode) {
    case TMediaMode::NotReady:
        return false;
    case TMediaMode::Playing:
        return true;
    case TMediaMode::Paused:
        Resume();
        return true;
    case TMediaMode::Stopped:
        break;
    }
    if (PlayingControl && PlayingControl != this)
        PlayingControl->Stop();
    // At the end of the song (it played through) Play starts it again.
    const qint64 start = FPosition >= FLength ? 0 : FPosition;
    const quint64 tag = ++LastTag;
    Halting = true; // whatever SDL still plays is replaced, which is no end of a song
    CurrentTag = tag;
    const int r = Mix_FadeInMusicPos(FMusic, 0, 0, double(start) / 1000.0);
    Halting = false;
    if (r != 0) {
        CurrentTag = 0;
        return false;
    }
    FPlayTag = tag;
    FStartPosition = start;
    FClock.start();
    FMode = TMediaMode::Playing;
    PlayingControl = this;
    return true;
}

void TMediaControl::PauseToggle()
{
    if (FMode == TMediaMode::Playing)
        Pause();
    else if (FMode == TMediaMode::Paused)
        Resume();
}

void TMediaControl::Pause()
{
    if (FMode != TMediaMode::Playing)
        return;
    FPosition = Position();
    Mix_PauseMusic();
    FMode = TMediaMode::Paused;
}

void TMediaControl::Resume()
{
    if (FMode != TMediaMode::Paused)
        return;
    Mix_ResumeMusic();
    FStartPosition = FPosition;
    FClock.start();
    FMode = TMediaMode::Playing;
}

void TMediaControl::Stop()
{
    if (FMode != TMediaMode::Playing && FMode != TMediaMode::Paused)
        return;
    FPosition = Position();
    FPlayTag = 0; // a report still on its way belongs to no play now
    FMode = TMediaMode::Stopped;
    if (PlayingControl == this) {
        PlayingControl = nullptr;
        Halting = true;
        Mix_HaltMusic();
        Halting = false;
        CurrentTag = 0;
    }
}

void TMediaControl::Seek(qint64 ms)
{
    if (FMode == TMediaMode::NotReady)
        return;
    Stop();
    FPosition = qBound<qint64>(0, ms, FLength);
}

qint64 TMediaControl::Position() const
{
    if (FMode != TMediaMode::Playing)
        return FPosition;
    qint64 ms = -1;
    const double seconds = Mix_GetMusicPosition(FMusic);
    if (seconds >= 0)
        ms = qint64(std::llround(seconds * 1000));
    else
        ms = FStartPosition + FClock.elapsed(); // a decoder that cannot tell
    return qBound<qint64>(0, ms, FLength);
}

void TMediaControl::Finished(quint64 tag, bool ended)
{
    if (!ended || tag != FPlayTag || FMode != TMediaMode::Playing)
        return;
    FPlayTag = 0;
    FMode = TMediaMode::Stopped;
    FPosition = FLength;
    if (PlayingControl == this)
        PlayingControl = nullptr;
    emit Ended();
}

void TMediaControl::SetVolume(int volume)
{
    VolumeValue = qBound(0, volume, 255);
    ApplyVolume();
}

int TMediaControl::Volume()
{
    return VolumeValue;
}
