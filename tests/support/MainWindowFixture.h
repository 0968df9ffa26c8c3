#pragma once

#include "app/Main.h"
#include "catalog/DatMod.h"
#include "lang/Msgdlg.h"
#include "platform/Chooser.h"

#include "tests/support/AppDirFixture.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/DrivesIni.h"

#include <QDir>

// The main window's tests: drive C: is the root and drive D: the folder "disk" of the program
// folder, which also has its "Catalogs" folder. The test makes the window; the fixture closes
// it and the data module after each test. FDialogs answers the window's modal dialogs.
class MainWindowTest : public AppDirTest {
protected:
    // A drive D: with a serial, for the tests that identify disks by it.
    explicit MainWindowTest(const QString& driveDSerial = {}) : FDriveDSerial(driveDSerial) {}

    void SetUp() override
    {
        AppDirTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir(FAppDir.path()).mkpath("disk/Music/Rock"));
        ASSERT_TRUE(QDir(FAppDir.path()).mkpath("Catalogs"));
        const QString ini = FAppDir.filePath("drives.ini");
        QString text = "[C]\nRoot=/\n[D]\nRoot=" + FAppDir.filePath("disk") + "\nType=2\n";
        if (!FDriveDSerial.isEmpty())
            text += "Serial=" + FDriveDSerial + "\n";
        WriteDrivesIni(ini, text);
        UseDrivesIni(FEnv, ini);
    }
    void TearDown() override
    {
        FDialogs.Finish();
        SetChooserResponder({});
        SetMsgDlgResponder({});
        if (fMain) {
            fMain->close();
            delete fMain;
        }
        delete DM;
        DM = nullptr;
        AppDirTest::TearDown();
    }

    TDialogAnswers FDialogs;

private:
    QString FDriveDSerial;
};
