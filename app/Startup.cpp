#include "app/Startup.h"

#include "app/FileDialogs.h"
#include "app/Main.h"
#include "browser/Icons.h"
#include "catalog/DatMod.h"
#include "lang/AppError.h"
#include "lang/Language.h"
#include "platform/AppDir.h"
#include "platform/ProcessSignals.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

namespace {

// The last line of defence: an exception that escaped a handler is shown like any other and
// the program runs on, instead of unwinding through the event loop.
class TZarnApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            HandleException(std::current_exception());
            return false;
        }
    }
};

std::unique_ptr<TNamedMutex> AppMutex;

} // namespace

bool AlreadyRunning(int timeoutMs)
{
    if (!AppMutex)
        AppMutex = std::make_unique<TNamedMutex>(QStringLiteral("Zarn_v10"));
    if (!AppMutex->AlreadyExists())
        return false;
    AppMutex.reset();
    // Our own windows must not be the ones found.
    SetApplicationTitle(QStringLiteral("Sorry Zarn, we have to leave now"));
    for (const TWindowInfo& w : EnumWindows()) {
        if (w.Title.left(200).startsWith(QStringLiteral("Zarn"))) {
            // An instance that does not answer in time is left alone; this one ends anyway.
            SendMessage(w.Handle, TWinMessage{WM_BRINGTOFRONT, 0, 0, {}}, nullptr, timeoutMs);
            break;
        }
    }
    return true;
}

void StartProgram()
{
    new TfMain;
    DM = new TDM;
    Guarded([] { fMain->OpenStartupCatalog(); });
}

void FinishProgram()
{
    delete fMain; // its destruction handler saves the settings
    delete DM;
    DM = nullptr;
    delete Lang;
    Lang = nullptr;
}

// A modal dialog runs an event loop of its own: closing the main window beneath it would leave
// the process waiting for an answer nobody gives. So the dialogs are dismissed first (as their
// Esc would), and the main window is closed once none is left.
void CloseForTermination()
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(50, qApp, CloseForTermination);
        return;
    }
    if (fMain && !fMain->Closed())
        fMain->close();
    else
        QCoreApplication::quit();
}

void InstallTerminationHandlers()
{
    const int fd = TerminationSignalFd();
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd] {
        ReadTerminationSignals(fd);
        CloseForTermination();
    });
}

int RunZarn(int argc, char* argv[])
{
    // Before any thread exists, so that every thread inherits the mask.
    BlockTerminationSignals();
    TZarnApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zarn"));
    // The desktop matches our windows to zarn.desktop (its name and icon) by this.
    app.setDesktopFileName(QStringLiteral("zarn"));
    app.setWindowIcon(ProgramIcon());
    SetApplicationTitle(QStringLiteral("Zarn"));
    // The program ends when the main window closes, not when some dialog was the last window
    // seen while the main window sat in the tray.
    app.setQuitOnLastWindowClosed(false);
    if (AlreadyRunning())
        return 0;
    InstallFileDialogs();
    InstallTerminationHandlers();
    StartProgram();
    int result = 0;
    if (!fMain->Closed())
        result = app.exec();
    FinishProgram();
    return result;
}
