// Tries playback as a user would, without the playlist tab: plays the MP3 files of a folder
// with the built-in player, stops, switches to the external player and does the same. A small
// window's title follows the songs ("Zarn - ..."), as the main window's will; every second one
// line goes to standard output. Run under xvfb-run to look at it, with a real SDL audio driver
// to hear it.
//     play_folder FOLDER [SECONDS-PER-PLAYER] [ZARN-PLAYER]
#include "platform/MediaControl.h"
#include "player/Player.h"
#include "player/Winamp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

void Run(QLabel& window, TCustomPlayer& player, const QStringList& songs, int seconds)
{
    player.OnPosition = [&](int position) {
        window.setText(QStringLiteral("%1 s").arg(position / 1000));
        std::printf("  %-40s %5.1f s\n", qPrintable(window.windowTitle()), position / 1000.0);
        std::fflush(stdout);
    };
    player.OnSongChange = [&](const QString& fileName, int index, int count, const TMP3Info* info) {
        if (fileName.isEmpty())
            return;
        const QString title = info && !info->Title.isEmpty() ? info->Title : QFileInfo(fileName).completeBaseName();
        window.setWindowTitle(QStringLiteral("Zarn - %1 (%2/%3, %4 s)").arg(title).arg(index).arg(count).arg(info ? info->Duration : 0));
        std::printf("%s\n", qPrintable(window.windowTitle()));
    };
    QStringList files = songs;
    if (!player.PlayList(files)) {
        std::printf("  nothing to play\n");
        return;
    }
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    player.Stop();
    player.Refresh();
    std::printf("  stopped; title: %s\n", qPrintable(window.windowTitle()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: play_folder FOLDER [SECONDS-PER-PLAYER] [ZARN-PLAYER]\n");
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int seconds = argc > 2 ? atoi(argv[2]) : 8;
    QStringList songs;
    for (const QString& name : folder.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name))
        songs << folder.absoluteFilePath(name);

    QLabel window;
    window.setWindowTitle(QStringLiteral("Zarn"));
    window.resize(420, 80);
    window.show();

    std::printf("built-in player:\n");
    {
        TMediaControl media;
        TWindowsPlayer player(&media);
        Run(window, player, songs, seconds);
    }
    std::printf("external player:\n");
    TWinampPlayer player(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    Run(window, player, songs, seconds);
    player.CloseWinamp();
    return 0;
}
