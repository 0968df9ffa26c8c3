#pragma once

#include "tests/support/EnvGuard.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One widget application for the test program, and a fresh program folder (ZARN_APPDIR) and
// runtime folder (ZARN_RUNTIME_DIR) for every test. FEnv puts the environment back after it.
class AppDirTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "zarn_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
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
