#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One widget application for the test program, and a fresh program folder (ZARN_APPDIR) and
// runtime folder (ZARN_RUNTIME_DIR) for every test.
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
        qputenv("ZARN_APPDIR", FAppDir.path().toUtf8());
        qputenv("ZARN_RUNTIME_DIR", FRuntime.path().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("ZARN_APPDIR");
        qunsetenv("ZARN_RUNTIME_DIR");
    }

    QTemporaryDir FAppDir;
    QTemporaryDir FRuntime;
};
