/*
 * Keeps TSetupObj's fields in the ini file through one table pairing each key with a member
 * pointer. Load and Save walk the table, and std::visit picks the QString, bool or int overload of
 * Read or Write from the member's type. Adding a setting therefore takes one field and one table
 * row.
 */
#include "app/SetupObj.h"

#include "platform/IniFile.h"

#include <variant>

TSetupObj* Settings = nullptr;

namespace {

const QString Section = QStringLiteral("Setup");

// Every setting once: its key in section "Setup" and its field. Load and Save walk this table
// in its order; the defaults are the fields' initial values.
struct TSetting {
    const char* Key;
    // The alternative held decides which typed Read and Write overload the visit calls.
    std::variant<QString TSetupObj::*, bool TSetupObj::*, int TSetupObj::*> Field;
};

const TSetting SettingsTable[] = {
    {"LangFileName", &TSetupObj::LangFileName},
    {"WinampDir", &TSetupObj::WinampDir},
    {"RecentCatalog", &TSetupObj::RecentCatalog},
    {"MinimizeToTray", &TSetupObj::MinimizeToTray},
    {"PopularityCheck", &TSetupObj::PopularityCheck},
    {"ShowTreeView", &TSetupObj::ShowTreeView},
    {"RandomPlay", &TSetupObj::RandomPlay},
    {"ShutdownWinamp", &TSetupObj::ShutdownWinamp},
    {"StatTree", &TSetupObj::StatTree},
    {"StatList", &TSetupObj::StatList},
    {"PlayOnTreeDblClick", &TSetupObj::PlayOnTreeDblClick},
    {"PlayOnListDblClick", &TSetupObj::PlayOnListDblClick},
    {"UseMediaPlayer", &TSetupObj::UseMediaPlayer},
    {"UseWinamp", &TSetupObj::UseWinamp},
    {"RecentFolderID", &TSetupObj::RecentFolderID},
    {"PopularityEdit", &TSetupObj::PopularityEdit},
    {"Volume", &TSetupObj::Volume},
};

// Every key lives in the one "Setup" section; the overload follows the type of the default or
// value.
QString Read(const IniFile& ini, const QString& key, const QString& def) { return ini.ReadString(Section, key, def); }
bool Read(const IniFile& ini, const QString& key, bool def) { return ini.ReadBool(Section, key, def); }
int Read(const IniFile& ini, const QString& key, int def) { return ini.ReadInteger(Section, key, def); }

void Write(IniFile& ini, const QString& key, const QString& value) { ini.WriteString(Section, key, value); }
void Write(IniFile& ini, const QString& key, bool value) { ini.WriteBool(Section, key, value); }
void Write(IniFile& ini, const QString& key, int value) { ini.WriteInteger(Section, key, value); }

} // namespace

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
    // Defaults come from the field initializers, not from the current values. A Volume key missing
    // from the file gives 128 even if Load runs again after the field changed.
    const TSetupObj defaults;
    for (const TSetting& s : SettingsTable) {
        const QString key = QString::fromLatin1(s.Key);
        std::visit([&](auto field) { this->*field = Read(ini, key, defaults.*field); }, s.Field);
    }
}

bool TSetupObj::Save() const
{
    // The defaults object made in Load has no file name, so the Save run by its destructor stops
    // here instead of writing the file.
    if (IniFileName.isEmpty())
        return false;
    IniFile ini(IniFileName);
    for (const TSetting& s : SettingsTable) {
        const QString key = QString::fromLatin1(s.Key);
        std::visit([&](auto field) { Write(ini, key, this->*field); }, s.Field);
    }
    return ini.UpdateFile();
}
