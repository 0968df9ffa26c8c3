#include "app/SetupObj.h"

#include "platform/IniFile.h"

TSetupObj* Settings = nullptr;

namespace {
const QString Section = QStringLiteral("Setup");
}

TSetupObj::TSetupObj(const QString& iniFileName) : IniFileName(iniFileName)
{
    Load();
}

TSetupObj::~TSetupObj()
{
    Save();
}

void TSetupObj::Load()
{
    const IniFile ini(IniFileName);
    const TSetupObj defaults;
    LangFileName = ini.ReadString(Section, QStringLiteral("LangFileName"), defaults.LangFileName);
    WinampDir = ini.ReadString(Section, QStringLiteral("WinampDir"), defaults.WinampDir);
    RecentCatalog = ini.ReadString(Section, QStringLiteral("RecentCatalog"), defaults.RecentCatalog);
    MinimizeToTray = ini.ReadBool(Section, QStringLiteral("MinimizeToTray"), defaults.MinimizeToTray);
    PopularityCheck = ini.ReadBool(Section, QStringLiteral("PopularityCheck"), defaults.PopularityCheck);
    ShowTreeView = ini.ReadBool(Section, QStringLiteral("ShowTreeView"), defaults.ShowTreeView);
    RandomPlay = ini.ReadBool(Section, QStringLiteral("RandomPlay"), defaults.RandomPlay);
    ShutdownWinamp = ini.ReadBool(Section, QStringLiteral("ShutdownWinamp"), defaults.ShutdownWinamp);
    StatTree = ini.ReadBool(Section, QStringLiteral("StatTree"), defaults.StatTree);
    StatList = ini.ReadBool(Section, QStringLiteral("StatList"), defaults.StatList);
    PlayOnTreeDblClick = ini.ReadBool(Section, QStringLiteral("PlayOnTreeDblClick"), defaults.PlayOnTreeDblClick);
    PlayOnListDblClick = ini.ReadBool(Section, QStringLiteral("PlayOnListDblClick"), defaults.PlayOnListDblClick);
    UseMediaPlayer = ini.ReadBool(Section, QStringLiteral("UseMediaPlayer"), defaults.UseMediaPlayer);
    UseWinamp = ini.ReadBool(Section, QStringLiteral("UseWinamp"), defaults.UseWinamp);
    RecentFolderID = ini.ReadInteger(Section, QStringLiteral("RecentFolderID"), defaults.RecentFolderID);
    PopularityEdit = ini.ReadInteger(Section, QStringLiteral("PopularityEdit"), defaults.PopularityEdit);
    Volume = ini.ReadInteger(Section, QStringLiteral("Volume"), defaults.Volume);
}

bool TSetupObj::Save() const
{
    if (IniFileName.isEmpty())
        return false;
    IniFile ini(IniFileName);
    ini.WriteString(Section, QStringLiteral("LangFileName"), LangFileName);
    ini.WriteString(Section, QStringLiteral("WinampDir"), WinampDir);
    ini.WriteString(Section, QStringLiteral("RecentCatalog"), RecentCatalog);
    ini.WriteBool(Section, QStringLiteral("MinimizeToTray"), MinimizeToTray);
    ini.WriteBool(Section, QStringLiteral("PopularityCheck"), PopularityCheck);
    ini.WriteBool(Section, QStringLiteral("ShowTreeView"), ShowTreeView);
    ini.WriteBool(Section, QStringLiteral("RandomPlay"), RandomPlay);
    ini.WriteBool(Section, QStringLiteral("ShutdownWinamp"), ShutdownWinamp);
    ini.WriteBool(Section, QStringLiteral("StatTree"), StatTree);
    ini.WriteBool(Section, QStringLiteral("StatList"), StatList);
    ini.WriteBool(Section, QStringLiteral("PlayOnTreeDblClick"), PlayOnTreeDblClick);
    ini.WriteBool(Section, QStringLiteral("PlayOnListDblClick"), PlayOnListDblClick);
    ini.WriteBool(Section, QStringLiteral("UseMediaPlayer"), UseMediaPlayer);
    ini.WriteBool(Section, QStringLiteral("UseWinamp"), UseWinamp);
    ini.WriteInteger(Section, QStringLiteral("RecentFolderID"), RecentFolderID);
    ini.WriteInteger(Section, QStringLiteral("PopularityEdit"), PopularityEdit);
    ini.WriteInteger(Section, QStringLiteral("Volume"), Volume);
    return ini.UpdateFile();
}
