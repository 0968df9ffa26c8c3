// Player timings: starting a file (from the play call until the media control reports playing),
// a position query, and the cost of one status poll of each player, idle and playing. Prints
// the median and the slowest of N runs. Run through run.sh (dummy audio driver, offscreen).
#include "platform/MediaControl.h"
#include "platform/WindowRegistry.h"
#include "player/Player.h"
#include "player/Winamp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <functional>
#include <vector>

namespace {

// Sorts a copy and prints the element at size / 2 as the median and the last as the maximum: for
// 1, 2, 3, 9 that is 3 and 9. The vector must not be empty; n is at least 3.
void Report(const char* what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    std::printf("%-58s median %9.1f us   max %9.1f us   (n=%zu)\n", what, us[us.size() / 2], us.back(), us.size());
}

// Runs setup outside the timed span, then times work alone, n times, returning microseconds per
// call.
std::vector<double> Time(int n, const std::function<void()>& setup, const std::function<void()>& work)
{
    std::vector<double> us;
    for (int i = 0; i < n; ++i) {
        if (setup)
            setup();
        QElapsedTimer t;
        t.start();
        work();
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    return us;
}

// Keeps the event loop turning for ms milliseconds, sleeping 2 ms between rounds, so playback and
// queued events advance.
void Spin(int ms)
{
    const QDeadlineTimer d(ms);
    while (!d.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_player MP3-FILE ZARN-PLAYER [runs]\n");
        return 1;
    }
    QApplication app(argc, argv);
    // At least 3 runs; the polls below run 20 times as often.
    const int n = argc > 3 ? std::max(3, atoi(argv[3])) : 50;
    QTemporaryDir appDir, runtime;
    qputenv("ZARN_APPDIR", appDir.path().toUtf8());
    qputenv("ZARN_RUNTIME_DIR", runtime.path().toUtf8());
    const QString song = appDir.filePath("song.mp3");
    // The song is copied into the temporary app directory.
    QFile::copy(QString::fromLocal8Bit(argv[1]), song);

    {
        TMediaControl media;
        media.Open(song); // warms the file cache and the decoder
        // Each run reopens the file and plays it; a run that does not end in Playing is reported.
        Report("media control: Open + Play until Playing", Time(n, nullptr, [&] {
                   media.Open(song);
                   media.Play();
                   if (media.Mode() != TMediaMode::Playing)
                       std::fprintf(stderr, "not playing\n");
               }));
        // Lets playback run for 300 ms before the position queries.
        Spin(300);
        Report("media control: Position while playing", Time(n * 20, nullptr, [&] { (void)media.Position(); }));

        TWindowsPlayer player(&media);
        player.OnPosition = [](int) {};
        player.OnSongChange = [](const QString&, int, int, const TMP3Info*) {};
        Report("built-in player: PlayFile until Playing", Time(n, nullptr, [&] { player.PlayFile(song); }));
        if (!player.Opened() || media.Mode() != TMediaMode::Playing)
            std::fprintf(stderr, "built-in player not playing\n");
        int positions = 0;
        // Counts the position reports, so that the first poll after PlayFile can be checked to
        // report exactly once.
        player.OnPosition = [&](int) { ++positions; };
        player.UpdateStatus(true); // reports the song once
        if (positions != 1)
            std::fprintf(stderr, "no position from the poll\n");
        // After that first report the timed polls see no change.
        Report("built-in player: poll while playing, no change", Time(n * 20, nullptr, [&] { player.UpdateStatus(true); }));
        player.Stop();
        Report("built-in player: poll while stopped", Time(n * 20, nullptr, [&] { player.UpdateStatus(true); }));
        // Clearing the list and refreshing leave the player with nothing open for the last
        // measure.
        player.ClearList();
        player.Refresh();
        Report("built-in player: poll with nothing open", Time(n * 20, nullptr, [&] { player.UpdateStatus(true); }));
    }

    TWinampPlayer external(QString::fromLocal8Bit(argv[2]));
    external.OnPosition = [](int) {};
    external.OnSongChange = [](const QString&, int, int, const TMP3Info*) {};
    // Polled before any playlist is sent, when no external player is running.
    Report("external player: poll with no player running", Time(n, nullptr, [&] { external.UpdateStatus(true); }));
    QStringList files = {song, song, song};
    external.PlayList(files);
    // Gives the external player 300 ms to start playing; the poll after it takes up the new song,
    // so the timed polls see no change.
    Spin(300);
    external.UpdateStatus(true);
    Report("external player: poll while playing, no change", Time(n, nullptr, [&] { external.UpdateStatus(true); }));
    external.Stop();
    Report("external player: poll while stopped", Time(n, nullptr, [&] { external.UpdateStatus(true); }));
    // Plays the second of the three list entries on each run.
    Report("external player: PlayIndex (3 messages)", Time(n, nullptr, [&] { external.PlayIndex(1); }));
    external.CloseWinamp();
    return 0;
}
