#include "AppFixture.h"

#include "app/Main.h"
#include "app/SetupObj.h"
#include "app/Startup.h"
#include "catalog/DatMod.h"
#include "lang/Msgdlg.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>

namespace {

TEST_F(AppTest, FirstStartCreatesTheDefaultCatalog)
{
    QStringList messages;
    SetMsgDlgResponder([&](TMsgDlgForm& dlg) {
        messages << dlg.Message()->text();
        return 1;
    });
    StartProgram();
    ASSERT_NE(fMain, nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString() << " " << DM->LastError().toStdString();
    const QString catalog = AppPath(QStringLiteral("Catalogs/untitled.gdb"));
    EXPECT_TRUE(QFile::exists(catalog));
    EXPECT_TRUE(DM->Connected());
    EXPECT_EQ(Settings->RecentCatalog, catalog);
    EXPECT_EQ(fMain->PageControl->tabText(0), QStringLiteral("Katalog - untitled"));
    EXPECT_EQ(fMain->VolumeTrackBar->value(), 127);
    EXPECT_FALSE(fMain->Closed());
    fMain->close();
    EXPECT_TRUE(fMain->Closed());
    EXPECT_FALSE(DM->Connected());
    FinishProgram();
    SetMsgDlgResponder({});
    const IniFile ini(AppPath(QStringLiteral("Zarn.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Setup"), QStringLiteral("RecentCatalog"), QString()), catalog);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Setup"), QStringLiteral("LangFileName"), QString()), QStringLiteral("czech"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Setup"), QStringLiteral("Volume"), 0), 128);
}

} // namespace
