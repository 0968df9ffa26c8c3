#pragma once

#include "lang/Msgdlg.h"
#include "tests/support/AppDirFixture.h"
#include "tests/support/DrivesIni.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QThread>

// Runs the event loop until cond holds, at most ms; answers whether it held.
template <class F>
bool WaitFor(F cond, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop for ms.
inline void Spin(int ms)
{
    WaitFor([] { return false; }, ms);
}

inline QString TestData(const char* name)
{
    return QStringLiteral(ZARN_TEST_DATA "/") + QLatin1String(name);
}

// A program folder of its own, a drive table with C: as the root, and every message the
// players show collected instead of shown (answered with OK).
class PlayerTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        if (HasFatalFailure())
            return;
        // Run by hand, too: never the real sound card.
        if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
            FEnv.Set("SDL_AUDIODRIVER", "dummy");
        const QString ini = FAppDir.filePath("drives.ini");
        WriteDrivesIni(ini, "[C]\nRoot=/\n");
        UseDrivesIni(FEnv, ini);
        SetMsgDlgResponder([this](TMsgDlgForm& dlg) {
            FMessages << dlg.Message()->text();
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        SetMsgDlgResponder({});
        AppDirTest::TearDown();
    }
    // A copy of a fixture under the program folder, so that names are our own.
    QString Song(const char* fixture, const QString& name)
    {
        QDir(FAppDir.path()).mkpath("music");
        const QString path = FAppDir.filePath("music/" + name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(TestData(fixture), path)) << path.toStdString();
        return path;
    }
    QString TextFile(const QString& name, const QByteArray& bytes)
    {
        QDir(FAppDir.path()).mkpath("music");
        const QString path = FAppDir.filePath("music/" + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    QStringList FMessages;
};
