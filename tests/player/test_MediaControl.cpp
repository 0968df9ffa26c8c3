#include "platform/MediaControl.h"

#include "tests/player/PlayerTestSupport.h"

#include <QSignalSpy>

namespace {

class MediaControlTest : public PlayerTest {};

} // namespace

TEST_F(MediaControlTest, OpensMp3WithLengthAndRefusesOtherFiles)
{
    TMediaControl media;
    ASSERT_EQ(TMediaControl::DeviceState(), TAudioDevice::Open) << TMediaControl::DeviceError().toStdString();
    EXPECT_EQ(media.Mode(), TMediaMode::NotReady);
    EXPECT_FALSE(media.Play());

    for (const char* name : {"cbr128.mp3", "vbr_xing.mp3", "mpeg2_mono.mp3"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(media.Open(TestData(name)));
        EXPECT_EQ(media.Mode(), TMediaMode::Stopped);
        EXPECT_EQ(media.Position(), 0);
        EXPECT_NEAR(double(media.Length()), 2000.0, 100.0); // known before any play
    }

    const QString wav = FAppDir.filePath("tone.wav");
    const QString text = TextFile("notes.mp3", "just some text, not audio\n");
    const QString empty = TextFile("empty.mp3", "");
    QFile::copy(TestData("cbr128.mp3"), wav); // the bytes decide, not the name
    for (const QString& bad : {text, empty, FAppDir.filePath("missing.mp3")}) {
        SCOPED_TRACE(bad.toStdString());
        QString error;
        EXPECT_FALSE(media.Open(bad, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(media.Mode(), TMediaMode::NotReady);
        EXPECT_FALSE(media.Play());
    }
    EXPECT_TRUE(media.Open(wav));
}

// A seek while stopped is remembered, and the end of the song is reported once.
TEST_F(MediaControlTest, PlaysFromSoughtPositionAndReportsTheEndOnce)
{
    TMediaControl media;
    QSignalSpy ended(&media, &TMediaControl::Ended);
    ASSERT_TRUE(media.Open(TestData("cbr128.mp3")));
    media.Seek(1500);
    EXPECT_EQ(media.Mode(), TMediaMode::Stopped);
    EXPECT_EQ(media.Position(), 1500);
    ASSERT_TRUE(media.Play());
    EXPECT_EQ(media.Mode(), TMediaMode::Playing);
    EXPECT_GE(media.Position(), 1400);
    ASSERT_TRUE(WaitFor([&] { return ended.count() > 0; }, 3000));
    EXPECT_EQ(media.Mode(), TMediaMode::Stopped);
    EXPECT_EQ(media.Position(), media.Length());
    Spin(200);
    EXPECT_EQ(ended.count(), 1);

    // Play at the end starts the song again.
    ASSERT_TRUE(media.Play());
    EXPECT_LT(media.Position(), 500);
    media.Stop();
}

TEST_F(MediaControlTest, PauseAndResumeAreToldApart)
{
    TMediaControl media;
    ASSERT_TRUE(media.Open(TestData("vbr_xing.mp3")));
    media.PauseToggle(); // stopped: nothing
    EXPECT_EQ(media.Mode(), TMediaMode::Stopped);
    ASSERT_TRUE(media.Play());
    Spin(300);
    media.PauseToggle();
    EXPECT_EQ(media.Mode(), TMediaMode::Paused);
    const qint64 at = media.Position();
    EXPECT_GT(at, 0);
    Spin(300);
    EXPECT_EQ(media.Position(), at);
    media.PauseToggle();
    EXPECT_EQ(media.Mode(), TMediaMode::Playing);
    Spin(200);
    EXPECT_GT(media.Position(), at);
    media.Pause();
    media.Play(); // play on a paused song resumes it
    EXPECT_EQ(media.Mode(), TMediaMode::Playing);
    EXPECT_GE(media.Position(), at);

    // A seek while paused stops there.
    media.Pause();
    media.Seek(500);
    EXPECT_EQ(media.Mode(), TMediaMode::Stopped);
    EXPECT_EQ(media.Position(), 500);
    media.Seek(99999);
    EXPECT_EQ(media.Position(), media.Length());
    media.Seek(-5);
    EXPECT_EQ(media.Position(), 0);
}

// SDL reports halts and frees as the end of the music; none of them is the end of a song.
TEST_F(MediaControlTest, StopSeekCloseAndReplayReportNoEnd)
{
    struct Case {
        const char* name;
        std::function<void(TMediaControl&)> interrupt;
    };
    const Case cases[] = {
        {"stop", [](TMediaControl& m) { m.Stop(); }},
        {"seek while playing", [](TMediaControl& m) { m.Seek(0); }},
        {"close", [](TMediaControl& m) { m.Close(); }},
        {"open another", [](TMediaControl& m) { m.Open(TestData("mpeg2_mono.mp3")); }},
        {"pause", [](TMediaControl& m) { m.Pause(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMediaControl media;
        QSignalSpy ended(&media, &TMediaControl::Ended);
        ASSERT_TRUE(media.Open(TestData("cbr128.mp3")));
        media.Seek(1200);
        ASSERT_TRUE(media.Play());
        Spin(50);
        c.interrupt(media);
        Spin(1000); // past where the song would have ended
        EXPECT_EQ(ended.count(), 0);
        EXPECT_NE(media.Mode(), TMediaMode::Playing);
    }

    // A new play of the same song: only its own end counts.
    TMediaControl media;
    QSignalSpy ended(&media, &TMediaControl::Ended);
    ASSERT_TRUE(media.Open(TestData("cbr128.mp3")));
    media.Seek(1800);
    media.Play();
    media.Seek(1500);
    media.Play();
    ASSERT_TRUE(WaitFor([&] { return ended.count() > 0; }, 3000));
    Spin(300);
    EXPECT_EQ(ended.count(), 1);
}

// Only one song plays at a time: a second control's play stops the first quietly.
TEST_F(MediaControlTest, SecondControlTakesOver)
{
    TMediaControl first, second;
    QSignalSpy firstEnded(&first, &TMediaControl::Ended);
    ASSERT_TRUE(first.Open(TestData("cbr128.mp3")));
    ASSERT_TRUE(second.Open(TestData("vbr_xing.mp3")));
    first.Seek(1700);
    first.Play();
    second.Play();
    EXPECT_EQ(first.Mode(), TMediaMode::Stopped);
    EXPECT_EQ(second.Mode(), TMediaMode::Playing);
    Spin(600);
    EXPECT_EQ(firstEnded.count(), 0);
}

TEST_F(MediaControlTest, VolumeIsUnknownUntilSetAndClamped)
{
    TMediaControl media;
    EXPECT_EQ(TMediaControl::Volume(), -1);
    TMediaControl::SetVolume(128);
    EXPECT_EQ(TMediaControl::Volume(), 128);
    TMediaControl::SetVolume(300);
    EXPECT_EQ(TMediaControl::Volume(), 255);
    TMediaControl::SetVolume(-4);
    EXPECT_EQ(TMediaControl::Volume(), 0);
}

// Without a usable device the silent driver stands in and songs still run their course.
TEST_F(MediaControlTest, MissingDeviceFallsBackToSilence)
{
    {
        const TEnvGuard noDevice("SDL_AUDIODRIVER", "no-such-driver");
        TMediaControl media;
        EXPECT_EQ(TMediaControl::DeviceState(), TAudioDevice::Silent);
        EXPECT_FALSE(TMediaControl::DeviceError().isEmpty());
        QSignalSpy ended(&media, &TMediaControl::Ended);
        ASSERT_TRUE(media.Open(TestData("cbr128.mp3")));
        media.Seek(1700);
        ASSERT_TRUE(media.Play());
        EXPECT_TRUE(WaitFor([&] { return ended.count() > 0; }, 3000));
    }
    TMediaControl media;
    EXPECT_EQ(TMediaControl::DeviceState(), TAudioDevice::Open);
}
