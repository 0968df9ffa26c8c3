#pragma once

#include "tests/support/EnvGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The drive table the platform layer reads instead of the real drives (ZARN_DRIVES).
inline void WriteDrivesIni(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

inline void UseDrivesIni(TEnvGuard& env, const QString& path) { env.Set("ZARN_DRIVES", QFile::encodeName(path)); }

// A temporary folder tree with ZARN_DRIVES pointing at an ini file inside it, for the life of
// the fixture.
class DrivesIniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FTmp.isValid());
        FIni = FTmp.filePath("drives.ini");
        UseDrivesIni(FEnv, FIni);
    }
    void TearDown() override { FEnv.Restore(); }

    QString Dir(const QString& rel)
    {
        EXPECT_TRUE(QDir(FTmp.path()).mkpath(rel)) << rel.toStdString();
        return FTmp.filePath(rel);
    }
    void WriteIni(const QString& text) { WriteDrivesIni(FIni, text); }

    QTemporaryDir FTmp;
    QString FIni;
    TEnvGuard FEnv;
};
