#pragma once

#include "tests/support/EnvGuard.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One widget application for the test program, and a fresh program folder (ZARN_APPDIR) and
// runtime folder (ZARN_RUNTIME_DIR) for every test. FEnv puts the environment back after it.
class AppDirTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApp(); }
    void SetUp() override
    {
        ASSERT_TRUE(FAppDir.isValid());
        ASSERT_TRUE(FRuntime.isValid());
        FEnv.Set("ZARN_APPDIR", FAppDir.path().toUtf8());
        FEnv.Set("ZARN_RUNTIME_DIR", FRuntime.path().toUtf8());
    }
    void TearDown() override
    {
        FEnv.Restore();
    }

    QTemporaryDir FAppDir;
    QTemporaryDir FRuntime;
    TEnvGuard FEnv;
};
