/*
 * Builds the preferences dialog in code and moves values between its controls and the global
 * Settings object. The constructor creates both tabs, passes the form to LangTranslateForm, loads
 * the settings and only then connects the click handlers. Cancel leaves Settings untouched. OK
 * goes through done, which copies the controls back and, when a player button was clicked, stops
 * the main window's player and has it create the chosen one. TPopularityEdit keeps the limit to
 * one digit, and BrowseStart picks where the program chooser opens.
 */
#include "app/Setup.h"

#include "app/Main.h"
#include "app/SetupObj.h"
#include "lang/AppError.h"
#include "lang/Language.h"
#include "platform/Chooser.h"
#include "player/Player.h"
#include "player/Winamp.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The external player's program, when the setting names none.
const QString PlayerProgramName = QStringLiteral("zarn-player");
// What checking the popularity box offers when no limit was set.
const QString DefaultPopularityLimit = QStringLiteral("4");
// The value stored for a limit that does not read as a number.
constexpr int FallbackPopularityLimit = 5;

// Sets the object name from Latin-1 text and hands back the same pointer, so a control is created
// and named in one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// LoadSettings calls this only when it holds a function. Emptied, it counts as no tray and the
// minimize-to-tray box is disabled.
std::function<bool()> TfSetup::TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

// ---- TPopularityEdit ----

TPopularityEdit::TPopularityEdit(QWidget* parent) : QLineEdit(parent)
{
    // Also what is pasted or dropped: one digit from 1 to 5, or nothing. (A length limit
    // would cut a pasted "12" to "1" instead of refusing it.)
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-5]?")), this));
}

// Only keys carrying printable text are filtered here; Backspace, Delete and the arrows reach
// QLineEdit unchanged. Text of more than one character, or any printable character other than 1 to
// 5, is marked handled and never inserted.
void TPopularityEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (printable) {
        if (text.size() != 1 || text.at(0) < u'1' || text.at(0) > u'5') {
            event->accept(); // dropped
            return;
        }
        // Without it, typing 5 beside a shown 3 would give 35, which the validator refuses.
        selectAll(); // the digit replaces the one shown
    }
    QLineEdit::keyPressEvent(event);
    // The digit is selected again after the key, so the next digit replaces it too. Tab and
    // Backtab move the focus away and are left without a selection.
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        setSelection(0, 1);
}

// ---- TfSetup ----

TfSetup::TfSetup(TfMain* main, QWidget* parent) : QDialog(parent), FMain(main)
{
    CreateComponents();
    LangTranslateForm(this);
    PlayerChanged = false;
    PageControl->setCurrentIndex(0);
    LoadSettings();
    // Connected only now, so that loading the settings does not count as a change.
    connect(rbUseMediaPlayer, &QRadioButton::clicked, this, [this] { rbUseMediaPlayerClick(); });
    connect(rbUseWinamp, &QRadioButton::clicked, this, [this] { rbUseMediaPlayerClick(); });
    connect(chbPopularityCheck, &QCheckBox::clicked, this, [this] { chbPopularityCheckClick(); });
    connect(btnBrowseWinamp, &QPushButton::clicked, this, [this] { Guarded([this] { btnBrowseWinampClick(); }); });
}

void TfSetup::CreateComponents()
{
    setObjectName(QStringLiteral("fSetup"));
    setWindowTitle(QStringLiteral("Nastavení programu"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    PageControl = Named(new QTabWidget(this), "PageControl");
    PageControl->addTab(CreateCommonTab(), QStringLiteral("Obecné"));
    PageControl->addTab(CreatePlayingTab(), QStringLiteral("Přehrávání"));

    btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Storno"), this), "btnCancel");
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    // A dialog frame: the size follows the texts of the language, not the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // With SetFixedSize the dialog takes its layout's size hint, and this floor keeps the pages at
    // least 316 by 300 pixels when the texts are short.
    PageControl->setMinimumSize(316, 300);
}

QWidget* TfSetup::CreateCommonTab()
{
    tebComman = Named(new QWidget, "tebComman");
    gbStat = Named(new QGroupBox(QStringLiteral("Počítat statistiky"), tebComman), "gbStat");
    chbStatTree = Named(new QCheckBox(QStringLiteral("při výběru položky ve stromu"), gbStat), "chbStatTree");
    chbStatList = Named(new QCheckBox(QStringLiteral("při výběru položky v seznamu"), gbStat), "chbStatList");
    auto* stat = new QVBoxLayout(gbStat);
    stat->addWidget(chbStatTree);
    stat->addWidget(chbStatList);
    chbMinimizeToTray = Named(new QCheckBox(QStringLiteral("Minimalizovat do systémové lišty"), tebComman), "chbMinimizeToTray");
    chbShutdownWinamp = Named(new QCheckBox(QStringLiteral("Při ukončení zavřít Winamp"), tebComman), "chbShutdownWinamp");
    auto* layout = new QVBoxLayout(tebComman);
    layout->addWidget(gbStat);
    layout->addWidget(chbMinimizeToTray);
    layout->addWidget(chbShutdownWinamp);
    layout->addStretch(1);
    return tebComman;
}

QWidget* TfSetup::CreatePlayingTab()
{
    tabPlaying = Named(new QWidget, "tabPlaying");

    gbPlayer = Named(new QGroupBox(QStringLiteral("Pro přehrávání používat"), tabPlaying), "gbPlayer");
    rbUseMediaPlayer = Named(new QRadioButton(QStringLiteral("Windows Media Player (interně)"), gbPlayer), "rbUseMediaPlayer");
    rbUseWinamp = Named(new QRadioButton(QStringLiteral("Winamp (externě)"), gbPlayer), "rbUseWinamp");
    LabelWinampPath = Named(new QLabel(QStringLiteral("Cesta k programu Winamp:"), gbPlayer), "LabelWinampPath");
    EditWinampPath = Named(new QLineEdit(gbPlayer), "EditWinampPath");
    btnBrowseWinamp = Named(new QPushButton(QStringLiteral("..."), gbPlayer), "btnBrowseWinamp");
    btnBrowseWinamp->setFixedWidth(btnBrowseWinamp->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    LabelWinampPath->setBuddy(EditWinampPath);
    auto* path = new QHBoxLayout;
    path->addWidget(EditWinampPath, 1);
    path->addWidget(btnBrowseWinamp);
    auto* player = new QVBoxLayout(gbPlayer);
    player->addWidget(rbUseMediaPlayer);
    player->addWidget(rbUseWinamp);
    player->addWidget(LabelWinampPath);
    player->addLayout(path);

    gbPopularity = Named(new QGroupBox(QStringLiteral("Nepřehrávat skladby"), tabPlaying), "gbPopularity");
    chbPopularityCheck = Named(new QCheckBox(QStringLiteral("se známkou oblíbenosti větší než"), gbPopularity), "chbPopularityCheck");
    EditPopularityCheck = Named(new TPopularityEdit(gbPopularity), "EditPopularityCheck");
    EditPopularityCheck->setFixedWidth(EditPopularityCheck->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 12);
    auto* popularity = new QHBoxLayout(gbPopularity);
    popularity->addWidget(chbPopularityCheck);
    popularity->addWidget(EditPopularityCheck);
    popularity->addStretch(1);

    gbPlayOptions = Named(new QGroupBox(QStringLiteral("Přehrávat"), tabPlaying), "gbPlayOptions");
    chbRandomPlay = Named(new QCheckBox(QStringLiteral("V náhodném pořadí"), gbPlayOptions), "chbRandomPlay");
    chbPlayOnTreeDblClick = Named(new QCheckBox(QStringLiteral("Poklepáním na položku ve stromu"), gbPlayOptions), "chbPlayOnTreeDblClick");
    chbPlayOnListDblClick = Named(new QCheckBox(QStringLiteral("Poklepáním na položku v seznamu"), gbPlayOptions), "chbPlayOnListDblClick");
    auto* options = new QVBoxLayout(gbPlayOptions);
    options->addWidget(chbRandomPlay);
    options->addWidget(chbPlayOnTreeDblClick);
    options->addWidget(chbPlayOnListDblClick);

    auto* layout = new QVBoxLayout(tabPlaying);
    layout->addWidget(gbPlayer);
    layout->addWidget(gbPopularity);
    layout->addWidget(gbPlayOptions);
    layout->addStretch(1);
    return tabPlaying;
}

void TfSetup::LoadSettings()
{
    // Without a settings object the controls keep their initial states; SaveSettings likewise
    // writes nothing.
    if (!Settings)
        return;
    EditWinampPath->setText(Settings->WinampDir);
    chbMinimizeToTray->setChecked(Settings->MinimizeToTray);
    // Without a tray the window could not come back from it.
    chbMinimizeToTray->setEnabled(TrayAvailable && TrayAvailable());
    chbPopularityCheck->setChecked(Settings->PopularityCheck);
    chbRandomPlay->setChecked(Settings->RandomPlay);
    chbShutdownWinamp->setChecked(Settings->ShutdownWinamp);
    chbStatTree->setChecked(Settings->StatTree);
    chbStatList->setChecked(Settings->StatList);
    chbPlayOnListDblClick->setChecked(Settings->PlayOnListDblClick);
    chbPlayOnTreeDblClick->setChecked(Settings->PlayOnTreeDblClick);
    rbUseMediaPlayer->setChecked(Settings->UseMediaPlayer);
    // The two buttons share a group box and so exclude each other. When both stored flags are
    // true, the later call wins and Winamp shows as chosen; when both are false, neither is
    // checked.
    rbUseWinamp->setChecked(Settings->UseWinamp);
    // The edit holds one digit; a larger stored limit is shown as the largest one.
    if (Settings->PopularityEdit > 0)
        EditPopularityCheck->setText(QString::number(qMin(Settings->PopularityEdit, FallbackPopularityLimit)));
}

void TfSetup::SaveSettings()
{
    if (!Settings)
        return;
    Settings->WinampDir = EditWinampPath->text();
    Settings->MinimizeToTray = chbMinimizeToTray->isChecked();
    Settings->PopularityCheck = chbPopularityCheck->isChecked();
    Settings->RandomPlay = chbRandomPlay->isChecked();
    Settings->ShutdownWinamp = chbShutdownWinamp->isChecked();
    Settings->StatTree = chbStatTree->isChecked();
    Settings->StatList = chbStatList->isChecked();
    Settings->PlayOnListDblClick = chbPlayOnListDblClick->isChecked();
    Settings->PlayOnTreeDblClick = chbPlayOnTreeDblClick->isChecked();
    Settings->UseMediaPlayer = rbUseMediaPlayer->isChecked();
    Settings->UseWinamp = rbUseWinamp->isChecked();
    // A blank edit keeps the stored limit, so a stored 9, shown as 5, is saved back as 5 unless
    // the edit was emptied. toInt can fail only on text that never passed the validator, such as
    // text set in code, which stores 5.
    const QString limit = EditPopularityCheck->text().trimmed();
    if (!limit.isEmpty()) {
        bool ok = false;
        const int value = limit.toInt(&ok);
        Settings->PopularityEdit = ok ? value : FallbackPopularityLimit;
    }
}

void TfSetup::rbUseMediaPlayerClick()
{
    // Only notes the click; nothing is switched until done runs with OK.
    PlayerChanged = true;
}

void TfSetup::chbPopularityCheckClick()
{
    // Checking the box over an empty edit offers 4. Unchecking it keeps whatever the edit shows,
    // and SaveSettings still stores that.
    if (chbPopularityCheck->isChecked() && EditPopularityCheck->text().isEmpty())
        EditPopularityCheck->setText(DefaultPopularityLimit);
    // Focus and selection move only while the dialog is shown, so a call before it appears changes
    // the text alone.
    if (isVisible()) {
        EditPopularityCheck->setFocus();
        EditPopularityCheck->setSelection(0, 1);
    }
}

// Starts from no folder and the name zarn-player. An empty setting uses FindPlayerProgram's answer
// only when it is an existing file, and an existing folder keeps the default name. An existing
// file is split into folder and name. A missing /opt/x/player whose /opt/x exists gives folder
// /opt/x and name zarn-player.
void TfSetup::BrowseStart(const QString& setting, QString& folder, QString& fileName)
{
    const QFileInfo info(setting);
    folder.clear();
    fileName = PlayerProgramName;
    if (setting.isEmpty()) {
        // No choice yet: the program that would be started now, when there is one.
        const QFileInfo found(TWinampPlayer::FindPlayerProgram(setting));
        if (found.isFile()) {
            folder = found.absolutePath();
            fileName = found.fileName();
        }
    } else if (info.isDir()) {
        folder = info.absoluteFilePath();
    } else if (info.isFile()) {
        folder = info.absolutePath();
        fileName = info.fileName();
    } else if (QFileInfo(info.absolutePath()).isDir()) {
        folder = info.absolutePath(); // a program that is gone: where it was
    }
}

void TfSetup::btnBrowseWinampClick()
{
    // The chooser must return an existing file and opens where BrowseStart points for the trimmed
    // edit text. Its title comes from the language, with a Czech fallback.
    TChooserRequest r;
    r.Kind = TChooserRequest::OpenFile;
    r.Owner = this;
    r.Title = LangString(QStringLiteral("BrowsePlayerProgram"), QStringLiteral("Vyberte program přehrávače"));
    r.MustExist = true;
    BrowseStart(EditWinampPath->text().trimmed(), r.InitialDir, r.FileName);
    const QString chosen = RunChooser(r);
    // An empty answer, as from cancelling, leaves the edit as it was. Otherwise the choice is
    // stored as an absolute path with the platform's separators.
    if (!chosen.isEmpty())
        EditWinampPath->setText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
}

void TfSetup::done(int result)
{
    // Only OK saves. Cancel or Esc reaches QDialog::done with Settings untouched, and no player is
    // switched.
    if (result == QDialog::Accepted) {
        // SaveSettings runs before the switch inside the one Guarded call, so the settings are
        // already copied when SwitchPlayer starts.
        Guarded([this] {
            SaveSettings();
            if (PlayerChanged)
                SwitchPlayer();
        });
    }
    QDialog::done(result);
}

void TfSetup::SwitchPlayer()
{
    if (!FMain)
        return;
    // The current player, if the main window has one, is stopped before CreatePlayer replaces it.
    // The radio button picks the kind: true gives the internal media player.
    if (TCustomPlayer* player = FMain->Player())
        player->Stop();
    FMain->CreatePlayer(rbUseMediaPlayer->isChecked());
    if (FMain->PageControl->currentWidget() == FMain->TabPlaylist)
        FMain->RebuildPlaylistView();
}
