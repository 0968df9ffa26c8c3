#pragma once

#include "tests/support/DrivesIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Runs the event loop until cond holds. The limit only keeps a broken build from hanging the
// test run; nothing is asserted about how long it took.
inline bool SpinUntil(const std::function<bool()>& cond, int limitMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return cond();
}

// Delivers whatever is still queued for the main thread.
inline void Drain()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A temporary folder tree with ZARN_DRIVES pointing at an ini file inside it, where tests also
// make empty files.
class DriveFixture : public DrivesIniTest {
protected:
    void File(const QString& rel)
    {
        const QString path = FTmp.filePath(rel);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }
};
