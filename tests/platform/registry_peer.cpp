// A second process for the window registry tests: it registers a window or takes a mutex and
// reports on stdout when it is ready.
//   registry_peer serve CLASS TITLE   answers messages until it receives WM_CLOSE
//   registry_peer hang CLASS TITLE    registers, then never looks at its messages
//   registry_peer mutex NAME          takes the mutex and keeps it until killed
#include "platform/WindowRegistry.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("mutex")) {
        TNamedMutex mutex(args[2]);
        std::printf("%s\n", mutex.Owned() ? "owned" : "exists");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    if (args.size() < 4)
        return 2;
    TRegisteredWindow window(args[2], args[3]);
    window.SetHandler([&](const TWinMessage& m) -> qint64 {
        std::printf("msg %u %lld %lld\n", m.Msg, static_cast<long long>(m.WParam), static_cast<long long>(m.LParam));
        std::fflush(stdout);
        if (m.Msg == WM_CLOSE)
            QCoreApplication::quit();
        return qint64(m.Msg) + m.WParam * m.LParam + m.Data.size();
    });
    std::printf("%s\n", window.IsRegistered() ? "ready" : "failed");
    std::fflush(stdout);
    if (args[1] == QLatin1String("hang"))
        for (;;)
            ::pause();
    return app.exec();
}
