/*
 * Builds the folder properties dialog and moves a folder's catalog data in and out of it. The
 * constructor only lays out widgets. LoadFolder is called before the dialog is shown: it reads the
 * FOLDERS row of the tree node's folder, totals the subtree below it, picks an icon and opens the
 * shared popularity panel for the IDs of the node's subtree, placing the panel's group box on the
 * popularity tab. OK runs Save, which writes the note and the panel's mark only when they changed.
 * The destructor hands the group box back and closes the panel that LoadFolder opened.
 */
#include "browser/FolderProperties.h"

#include "audio/Utils.h"
#include "browser/BrowserUtils.h"
#include "browser/CatalogView.h"
#include "browser/Icons.h"
#include "browser/Popularity.h"
#include "browser/TreeView.h"
#include "catalog/SQL.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel* Caption(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* Value(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The values can be selected with the mouse, so a path or size can be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The folder that holds `path`: "D:\Music\Rock" gives "D:\Music\"; a root stays itself.
QString ParentPath(const QString& path)
{
    QStringList pieces;
    SplitString(QStringLiteral("\\"), path, pieces);
    QString parent;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        parent += pieces[i] + u'\\';
    // With a single piece nothing is added, so the path itself is returned.
    return parent.isEmpty() ? path : parent;
}

} // namespace

TfFolderProperties::TfFolderProperties(QTreeWidgetItem* node, QWidget* parent) : QDialog(parent), FNode(node)
{
    setObjectName(QStringLiteral("fFolderProperties"));
    setWindowTitle(QStringLiteral("Vlastnosti složky"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The tab pages start without a parent; addTab makes the tab widget their owner.
    tabGeneral = new QWidget;
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    tabPopularity = new QWidget;
    tabPopularity->setObjectName(QStringLiteral("tabPopularity"));
    PageControl->addTab(tabGeneral, QStringLiteral("Obecné"));
    PageControl->addTab(tabPopularity, QStringLiteral("Oblíbenost"));

    imgIcon = new QLabel(tabGeneral);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(32, 32);
    edName = new QLineEdit(tabGeneral);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    auto* head = new QHBoxLayout;
    head->addWidget(imgIcon);
    head->addWidget(edName, 1);

    auto* line1 = new QFrame(tabGeneral);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    labPath = Value("labPath", tabGeneral);
    labPath->setWordWrap(true);
    labSize = Value("labSize", tabGeneral);
    labDuration = Value("labDuration", tabGeneral);
    labContains = Value("labContains", tabGeneral);
    auto* facts = new QFormLayout;
    facts->addRow(Caption("labPathCaption", QStringLiteral("Umístění:"), tabGeneral), labPath);
    facts->addRow(Caption("labSizeCaption", QStringLiteral("Velikost:"), tabGeneral), labSize);
    facts->addRow(Caption("labDurationCaption", QStringLiteral("Délka:"), tabGeneral), labDuration);
    facts->addRow(Caption("labContainsCaption", QStringLiteral("Obsahuje:"), tabGeneral), labContains);

    auto* line2 = new QFrame(tabGeneral);
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    memoNotes = new QPlainTextEdit(tabGeneral);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));
    // Tall enough for five lines of text plus 12 pixels of frame and margin.
    memoNotes->setFixedHeight(memoNotes->fontMetrics().lineSpacing() * 5 + 12);
    LimitTyping(memoNotes, NotesLength);
    auto* notes = new QFormLayout;
    notes->addRow(Caption("labNotesCaption", QStringLiteral("Komentář:"), tabGeneral), memoNotes);

    auto* general = new QVBoxLayout(tabGeneral);
    general->addLayout(head);
    general->addWidget(line1);
    general->addLayout(facts);
    general->addWidget(line2);
    general->addLayout(notes);
    general->addStretch(1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // OK goes through the overridden accept, so a failed write keeps the dialog open.
    connect(btnOK, &QPushButton::clicked, this, &TfFolderProperties::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    // The dialog takes the size of its contents and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(400);

    BrowserTranslateForm(this);
    PageControl->setCurrentIndex(0);
}

TfFolderProperties::~TfFolderProperties()
{
    // Only the panel this dialog opened is given back and released; a folder whose row was
    // gone never opened one, and another user's panel is not ours to close.
    if (FPanel && fPopularity == FPanel) {
        // The group box sits in tabPopularity's layout; putting it back under the panel keeps Qt
        // from deleting it along with this dialog's widgets.
        FPanel->GroupBox->setParent(FPanel);
        CloseFolderPopularityPanel(false);
    }
}

void TfFolderProperties::LoadFolder()
{
    const TTreeObject* data = NodeData(FNode);
    // A node without tree data leaves FFound false and the panel unopened; Save then writes
    // nothing and OK simply closes.
    if (!data)
        return;
    FFolderID = data->FolderID;
    TMyQuery q;
    q.Open(QStringLiteral("select * from folders where id=:id"), FFolderID);
    // A query that cannot be opened is an error for the caller; a missing row is not.
    if (!q.Active())
        throw EDatabaseError(q.LastError.toStdString());
    FFound = !q.Eof();
    if (!FFound)
        return;
    const QString path = q.FieldByName(QStringLiteral("PATH")).toString();
    edName->setText(q.FieldByName(QStringLiteral("NAME")).toString());
    // Shows the start of a long name instead of its end.
    edName->setCursorPosition(0);
    labPath->setText(ParentPath(path));
    memoNotes->setPlainText(q.FieldByName(QStringLiteral("NOTES")).toString());
    q.Close();
    // The baseline is read back from the widget, so a note left untouched compares equal in Save
    // even if the widget changed the text when loading it.
    FLoadedNotes = memoNotes->toPlainText();

    TSubtreeStatistics stats;
    bool counted = false;
    try {
        counted = SubtreeStatistics(FNode, stats);
    } catch (const EDatabaseError&) {
        counted = false; // the statistics stay empty; the rest of the dialog works
    }
    // When the totals cannot be computed, the three labels stay empty.
    if (counted) {
        labSize->setText(FormatFileSize(stats.SizeSum));
        labDuration->setText(FormatDuration(int(stats.DurationSum), true));
        labContains->setText(FormatText(QStringLiteral("%d souborů, %d složek"),
                                        {QString::number(stats.FileCount), QString::number(stats.SubfolderCount)}));
    }

    QIcon icon;
    TIcons::LargeIcon(path, icon, false);
    // A path with no icon of its own gets the icon of a drive root.
    if (icon.isNull())
        TIcons::LargeIcon(QStringLiteral("C:\\"), icon, false);
    imgIcon->setPixmap(icon.pixmap(32, 32));

    // The panel works on the IDs of the node's whole subtree; the stretches on both sides center
    // its group box on the tab.
    FPanel = OpenFolderPopularityPanel(TZarnTree::SubtreeIDList(FNode));
    auto* page = new QHBoxLayout(tabPopularity);
    page->addStretch(1);
    page->addWidget(FPanel->GroupBox);
    page->addStretch(1);
    FPanel->GroupBox->show();
}

bool TfFolderProperties::Save()
{
    // Nothing was loaded, so there is nothing to write, and OK closes.
    if (!FFound)
        return true;
    const QString notes = memoNotes->toPlainText();
    if (notes != FLoadedNotes) {
        if (!ExecSQL(QStringLiteral("update folders set notes=:notes where id=:id"), QVariantList{notes, FFolderID})) {
            // Only the first line of the SQL error is shown; returning false keeps the typed note
            // in the dialog.
            MsgDlgShow(FormatText(BrowserText(QStringLiteral("NotesSaveFailed"),
                                              QStringLiteral("Komentář se nepodařilo uložit; v katalogu zůstal původní.\r\n%s")),
                                  {LastSQLError().section(u'\n', 0, 0)}),
                       mtError, mbOK);
            return false;
        }
        // The new note becomes the baseline, so when the popularity write below fails, the next OK
        // writes only the mark.
        FLoadedNotes = notes;
    }
    // The mark is written only while the panel is still this dialog's and its slider was moved.
    if (FPanel && fPopularity == FPanel && FPanel->Modified) {
        if (!FPanel->SavePopularity())
            return false; // the user was told
        // Clearing Modified keeps a retried OK from writing the mark twice; FChanged tells the
        // caller that the files' marks changed.
        FPanel->Modified = false;
        FChanged = true;
    }
    return true;
}

void TfFolderProperties::accept()
{
    // The dialog closes only when everything that changed was written.
    if (Save())
        QDialog::accept();
}
