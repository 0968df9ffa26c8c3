#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "zarn: no display found; run it under a virtual one: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zarn"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Zarn"));
    w.resize(800, 600);
    w.show();
    return app.exec();
}
