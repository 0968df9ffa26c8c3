#pragma once

#include <QString>

// The program's settings, held in memory for the whole run and kept in section "Setup" of
// Zarn.ini. Read once on creation and written once, by the destructor at program exit; the
// preferences dialog changes the fields in memory only.
class TSetupObj {
public:
    explicit TSetupObj(const QString& iniFileName);
    ~TSetupObj(); // saves
    TSetupObj(const TSetupObj&) = delete;
    TSetupObj& operator=(const TSetupObj&) = delete;

    // Reads every key with its default; a missing file or key, or a value that is no number
    // where a number belongs, gives the default.
    void Load();
    // Writes every key; false when the file cannot be written (nothing is reported).
    bool Save() const;

    QString IniFileName;

    QString LangFileName = QStringLiteral("czech");
    QString WinampDir;
    QString RecentCatalog;
    bool MinimizeToTray = false;
    bool PopularityCheck = false;
    bool ShowTreeView = true;
    bool RandomPlay = false;
    bool ShutdownWinamp = false;
    bool StatTree = true;
    bool StatList = true;
    bool PlayOnTreeDblClick = false;
    bool PlayOnListDblClick = true;
    bool UseMediaPlayer = true;
    bool UseWinamp = false;
    int RecentFolderID = -1;
    int PopularityEdit = 5;
    int Volume = 128;

private:
    TSetupObj() = default; // the defaults, bound to no file
};

// The program's settings object; created and destroyed by the main window.
extern TSetupObj* Settings;
