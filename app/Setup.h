#pragma once

#include <QDialog>
#include <QLineEdit>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TfMain;

// The popularity limit of the preferences: one digit from 1 to 5. A typed digit replaces the
// one shown; any other character, typed or pasted, is refused.
class TPopularityEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPopularityEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The preferences: edits the settings object in memory (the settings file is written at exit)
// and, when the player choice was touched, switches the main window's player on OK.
class TfSetup : public QDialog {
    Q_OBJECT
public:
    // main: the window whose player is switched; null switches nothing.
    explicit TfSetup(TfMain* main, QWidget* parent = nullptr);

    // Set by a click on either player button, also on the one already chosen.
    bool PlayerChanged = false;

    // Controls from the settings object, and back.
    void LoadSettings();
    void SaveSettings();

    // Whether the desktop shows a system tray; tests replace it.
    static std::function<bool()> TrayAvailable;

    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* tebComman = nullptr;
    QGroupBox* gbStat = nullptr;
    QCheckBox* chbStatTree = nullptr;
    QCheckBox* chbStatList = nullptr;
    QCheckBox* chbMinimizeToTray = nullptr;
    QCheckBox* chbShutdownWinamp = nullptr;
    QWidget* tabPlaying = nullptr;
    QGroupBox* gbPlayer = nullptr;
    QRadioButton* rbUseMediaPlayer = nullptr;
    QRadioButton* rbUseWinamp = nullptr;
    QLabel* LabelWinampPath = nullptr;
    QLineEdit* EditWinampPath = nullptr;
    QPushButton* btnBrowseWinamp = nullptr;
    QGroupBox* gbPopularity = nullptr;
    QCheckBox* chbPopularityCheck = nullptr;
    TPopularityEdit* EditPopularityCheck = nullptr;
    QGroupBox* gbPlayOptions = nullptr;
    QCheckBox* chbRandomPlay = nullptr;
    QCheckBox* chbPlayOnTreeDblClick = nullptr;
    QCheckBox* chbPlayOnListDblClick = nullptr;

    void btnBrowseWinampClick();
    void chbPopularityCheckClick();
    void rbUseMediaPlayerClick();

    // The program file the browser offers, and the folder it starts in, for a WinampDir setting
    // (a program file, or a folder holding the external player; empty: the one found now).
    static void BrowseStart(const QString& setting, QString& folder, QString& fileName);

protected:
    // Closing with OK saves the settings and switches the player when asked to.
    void done(int result) override;

private:
    void CreateComponents();
    QWidget* CreateCommonTab();
    QWidget* CreatePlayingTab();
    void SwitchPlayer();
    TfMain* FMain;
};
