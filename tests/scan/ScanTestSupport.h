#pragma once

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

// A temporary folder tree with ZARN_DRIVES pointing at an ini file inside it.
class DriveFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FTmp.isValid());
        FIni = FTmp.filePath("drives.ini");
        qputenv("ZARN_DRIVES", QFile::encodeName(FIni));
    }
    void TearDown() override { qunsetenv("ZARN_DRIVES"); }

    QString Dir(const QString& rel)
    {
        QDir(FTmp.path()).mkpath(rel);
        return FTmp.filePath(rel);
    }
    void File(const QString& rel)
    {
        const QString path = FTmp.filePath(rel);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    void WriteIni(const QString& text)
    {
        QFile f(FIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    QTemporaryDir FTmp;
    QString FIni;
};
