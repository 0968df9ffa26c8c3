#pragma once

#include "catalog/SearchType.h"

#include "tests/support/AppDirFixture.h"

// Every test of the program frame runs in a fresh program folder and runtime folder.
class AppTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        // A new catalog asks where to search for music: nowhere, here.
        SetSearchTypeResponder([](TfSearchType&) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        AppDirTest::TearDown();
        SetSearchTypeResponder({});
    }
    QString AppPath(const QString& name) const { return FAppDir.filePath(name); }
};
