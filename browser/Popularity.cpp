/*
 * A dialog for the popularity mark of catalog files or whole folders. Marks run from 1 to 5, with
 * 1 the best. The entry points load the average mark of the chosen rows from the files table, may
 * let the user pick a new one, and write it to every chosen row in one transaction. A non-empty
 * FileIds selects rows by id; otherwise FolderIds selects them by idfolder. The global fPopularity
 * points at the live dialog. The Edit functions own theirs for one call, while the panel pair
 * creates one on open and saves or drops it on close.
 */
#include "browser/Popularity.h"

#include "browser/BrowserUtils.h"
#include "catalog/SQL.h"
#include "lang/Msgdlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <memory>

TfPopularity* fPopularity = nullptr;

namespace {

// The slider's mark when no average can be read.
constexpr int DefaultMark = 3;

// QString::replace changes every "%s" in text, not only the first.
QString TextWithArg(const QString& text, const QString& arg)
{
    QString s = text;
    return s.replace(QStringLiteral("%s"), arg);
}

} // namespace

TfPopularity::TfPopularity(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fPopularity"));
    setWindowTitle(QStringLiteral("Oblíbenost"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    GroupBox = new QGroupBox(QStringLiteral("Nastavte hodnotu oblíbenosti"), this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    auto* grid = new QGridLayout(GroupBox);
    grid->setVerticalSpacing(0);
    TrackBar = new QSlider(Qt::Vertical, GroupBox);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    TrackBar->setRange(1, 5);
    TrackBar->setPageStep(1);
    TrackBar->setSingleStep(1);
    TrackBar->setTickPosition(QSlider::TicksBothSides);
    TrackBar->setTickInterval(1);
    // 1, the best, at the top: Qt's vertical slider has its minimum at the bottom, so it is
    // turned round, and its keys with it (Up moves the thumb up).
    TrackBar->setInvertedAppearance(true);
    TrackBar->setInvertedControls(true);
    TrackBar->setValue(DefaultMark);
    TrackBar->setMinimumHeight(150);
    grid->addWidget(TrackBar, 0, 0, 5, 1);
    // Row i holds the number i + 1 and fills the matching Image member.
    QLabel** images[] = {&Image1, &Image2, &Image3, &Image4, &Image5};
    for (int i = 0; i < 5; ++i) {
        // Row 0, mark 1, shows five stars, and row 4, mark 5, shows one.
        auto* number = new QLabel(QString::number(i + 1), GroupBox);
        number->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        grid->addWidget(number, i, 1);
        // The slots show the mark as stars: five for the best.
        auto* image = new QLabel(QString(5 - i, QChar(0x2605)), GroupBox);
        image->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        grid->addWidget(image, i, 2);
        *images[i] = image;
    }
    grid->setColumnStretch(2, 1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox, 1);
    layout->addLayout(buttons);

    // Every value change goes through TrackBarChange, including changes made by code.
    connect(TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
    BrowserTranslateForm(this);
    FileIds.clear();
    FolderIds.clear();
    Modified = false;
}

void TfPopularity::TrackBarChange()
{
    // Changes while LoadPopularity sets the slider must not count as an edit, so Modified waits
    // for FLoaded.
    if (FLoaded)
        Modified = true;
}

int TfPopularity::AverageOf(const QString& column, const QString& ids)
{
    // The server takes in-lists of limited length: the sum and count are gathered in parts and
    // divided once, as AVG over the whole list would.
    qint64 sum = 0, count = 0;
    for (const QString& chunk : SplitInList(ids)) {
        QVariant s, c;
        const QString where = QStringLiteral(" from files where ") + column + QStringLiteral(" in (") + chunk + u')';
        // Either query failing returns -1, so the slider keeps its mark.
        if (!ExecSQL(QStringLiteral("select sum(popularity)") + where, {}, s)
            || !ExecSQL(QStringLiteral("select count(popularity)") + where, {}, c))
            return -1;
        bool ok = true;
        // SUM over no matching rows is null, so it adds nothing, and the count of 0 then gives -1
        // below.
        if (!s.isNull())
            sum += s.toLongLong(&ok);
        if (!ok)
            return -1;
        count += c.toLongLong(&ok);
        if (!ok)
            return -1;
    }
    if (count <= 0)
        return -1;
    // Marks 2, 3 and 3 sum to 8 over 3 rows, so the average is 2.
    return int(sum / count); // AVG of an integer column truncates
}

void TfPopularity::LoadPopularity()
{
    FLoaded = false;
    // File ids take precedence; the folder ids are used only when no files are given.
    const int average = FileIds.isEmpty() ? AverageOf(QStringLiteral("idfolder"), FolderIds)
                                          : AverageOf(QStringLiteral("id"), FileIds);
    // -1, no rows or a failed query, leaves the slider at its present mark.
    if (average >= 0)
        TrackBar->setValue(average); // the slider keeps it within 1..5
    FLoaded = true;
    Modified = false;
}

bool TfPopularity::SavePopularity()
{
    const QString column = FileIds.isEmpty() ? QStringLiteral("idfolder") : QStringLiteral("id");
    const QString ids = FileIds.isEmpty() ? FolderIds : FileIds;
    const QStringList chunks = SplitInList(ids);
    // An empty id list writes nothing and counts as success.
    if (chunks.isEmpty())
        return true;
    QString error;
    {
        // All parts or none: a mark half written over a branch would be a silent loss.
        TCatalogWork work;
        if (!work.Owner()) {
            error = LastSQLError();
        } else {
            for (const QString& chunk : chunks) {
                // Every part binds the slider's present mark; the first failing part rolls back
                // all parts written before it.
                if (!ExecSQL(QStringLiteral("update files set popularity=:popularity where ") + column
                                 + QStringLiteral(" in (") + chunk + u')',
                             TrackBar->value())) {
                    error = LastSQLError();
                    work.Rollback();
                    break;
                }
            }
            if (error.isEmpty() && !work.Commit()) {
                error = DM ? DM->LastError() : QString();
                work.Rollback();
            }
        }
    }
    if (error.isEmpty())
        return true;
    // Only the first line of the error goes into the message.
    MsgDlgShow(TextWithArg(BrowserText(QStringLiteral("PopularitySaveFailed"),
                                       QStringLiteral("Oblíbenost se nepodařilo uložit; známky zůstaly beze změny.\r\n%s")),
                           error.section(u'\n', 0, 0)),
               mtError, mbOK);
    return false;
}

namespace {

// The dialog of one entry point, released when it returns.
struct TDialogLife {
    std::unique_ptr<TfPopularity> Dialog;
    // The global lets other code reach the dialog while it is shown.
    TDialogLife() : Dialog(std::make_unique<TfPopularity>()) { fPopularity = Dialog.get(); }
    ~TDialogLife()
    {
        // The global is cleared only while it still names this dialog.
        if (fPopularity == Dialog.get())
            fPopularity = nullptr;
    }
};

int EditPopularity(TfPopularity& dlg, int value)
{
    // A value of 0 or less asks the user, starting from the loaded average. Cancel returns -1 and
    // writes nothing.
    if (value <= 0) {
        dlg.LoadPopularity();
        if (dlg.exec() != QDialog::Accepted)
            return -1;
        return dlg.SavePopularity() ? dlg.TrackBar->value() : -1;
    }
    // A positive value is written without showing the dialog; the slider clamps it to 1..5, so 7
    // is written and returned as 5.
    dlg.TrackBar->setValue(value);
    return dlg.SavePopularity() ? dlg.TrackBar->value() : -1;
}

} // namespace

int EditFilesPopularity(const QString& fileIds, int value)
{
    TDialogLife life;
    life.Dialog->FileIds = fileIds;
    return EditPopularity(*life.Dialog, value);
}

int EditFoldersPopularity(const QString& folderIds, int value)
{
    TDialogLife life;
    life.Dialog->FolderIds = folderIds;
    return EditPopularity(*life.Dialog, value);
}

TfPopularity* OpenFolderPopularityPanel(const QString& folderIds)
{
    // A panel still open is dropped without saving.
    delete fPopularity;
    fPopularity = new TfPopularity;
    fPopularity->FolderIds = folderIds;
    fPopularity->LoadPopularity();
    return fPopularity;
}

bool CloseFolderPopularityPanel(bool saveIt)
{
    // Without an open panel there is nothing to save or close.
    if (!fPopularity)
        return false;
    // With saveIt false nothing is written and the result is true; a failed save still closes the
    // panel but returns false.
    const bool ok = !saveIt || fPopularity->SavePopularity();
    delete fPopularity;
    fPopularity = nullptr;
    return ok;
}
