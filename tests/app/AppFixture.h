#pragma once

#include "catalog/SearchType.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test of the program frame runs in a fresh program folder and runtime folder.
class AppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_app";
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
        // A new catalog asks where to search for music: nowhere, here.
        SetSearchTypeResponder([](TfSearchType&) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        qunsetenv("ZARN_APPDIR");
        qunsetenv("ZARN_RUNTIME_DIR");
        SetSearchTypeResponder({});
    }
    QString AppPath(const QString& name) const { return FAppDir.filePath(name); }

    QTemporaryDir FAppDir;
    QTemporaryDir FRuntime;
};
