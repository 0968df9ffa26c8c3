#pragma once

#include "app/Main.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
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

    // A catalog made apart from the window, saved as `name` in the program folder: Zeta CD (E:\)
    // with Rock (the file `rockFile`) > Live (three files) and Blues; Alfa (F:\) alone.
    QString MakeTwoDiskCatalog(const QString& name, const QString& rockFile)
    {
        QString path;
        EXPECT_TRUE(CreateCatalog(path));
        TDM dm;
        TDM* saved = DM;
        DM = &dm;
        EXPECT_TRUE(dm.OpenCatalog(path));
        const int d1 = InsertRow("insert into DISKS (NAME, SERIAL, PATH) values ('Zeta CD', '00000000', 'E:\\')", {});
        const int f1 = InsertRow("insert into FOLDERS (NAME, PATH, IDDISK) values ('Zeta CD', 'E:\\', ?)", d1);
        const int rock = InsertRow("insert into FOLDERS (NAME, PATH, PARENTID) values ('Rock', 'E:\\Rock', ?)", f1);
        const int live = InsertRow("insert into FOLDERS (NAME, PATH, PARENTID) values ('Live', 'E:\\Rock\\Live', ?)", rock);
        InsertRow("insert into FOLDERS (NAME, PATH, PARENTID) values ('Blues', 'E:\\Blues', ?)", f1);
        for (int i = 0; i < 3; ++i)
            InsertRow("insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, FILESIZE) values (?, ?, ?, 60, 1048576)",
                      QVariantList{live, d1, QString("song %1.mp3").arg(i)});
        InsertRow("insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, FILESIZE) values (?, ?, ?, 30, 1024)",
                  QVariantList{rock, d1, rockFile});
        const int d2 = InsertRow("insert into DISKS (NAME, SERIAL, PATH) values ('Alfa', '00000000', 'F:\\')", {});
        InsertRow("insert into FOLDERS (NAME, PATH, IDDISK) values ('Alfa', 'F:\\', ?)", d2);
        dm.CloseCatalog();
        DM = saved;
        const QString target = FAppDir.filePath(name);
        EXPECT_TRUE(QFile::rename(path, target));
        return target;
    }

private:
    QString FDriveDSerial;
};
