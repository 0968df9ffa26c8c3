/*
 * Builds the catalog properties dialog in code: a General tab of read-only values and a Disks tab
 * listing each disk with the time it was read. The constructor only lays out and translates the
 * widgets; LoadCatalog must be called afterwards, while DM's catalog is open. LoadCatalog reads
 * the catalog file's name and time, runs single-value queries for counts and sums, then lists the
 * disks. The helpers turn a failed lookup into an empty text or 0, while a disk list that fails
 * throws.
 */
#include "browser/CatalogProperties.h"

#include "audio/Utils.h"
#include "browser/BrowserUtils.h"
#include "browser/Icons.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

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
    // Values can be selected with the mouse, so they can be copied, but not edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// One value of the catalog as text; empty when the lookup fails.
QString LookUp(const QString& sql)
{
    QVariant r;
    // A failed query and a NULL value both give an empty string.
    return ExecSQL(sql, {}, r) && !r.isNull() ? r.toString() : QString();
}

// A sum of the catalog; 0 when it fails or there is nothing to sum.
double Sum(const QString& sql)
{
    QVariant r;
    if (!ExecSQL(sql, {}, r) || r.isNull())
        return 0;
    bool ok = false;
    const double v = r.toDouble(&ok);
    // A value that does not convert to a number also gives 0, so size and duration always show a
    // number; on an empty files table, sum() is NULL and shows as 0.
    return ok ? v : 0;
}

} // namespace

TfCatalogProperties::TfCatalogProperties(TIcons* icons, QWidget* parent) : QDialog(parent), FIcons(icons)
{
    setObjectName(QStringLiteral("fCatalogProperties"));
    setWindowTitle(QStringLiteral("Vlastnosti katalogu"));
    // Takes the help button off the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tabGeneral = new QWidget;
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    tabDisks = new QWidget;
    tabDisks->setObjectName(QStringLiteral("tabDisks"));
    PageControl->addTab(tabGeneral, QStringLiteral("Obecné"));
    PageControl->addTab(tabDisks, QStringLiteral("Disky"));

    edName = new QLineEdit(tabGeneral);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    labModified = Value("labModified", tabGeneral);
    labDisks = Value("labDisks", tabGeneral);
    labFolders = Value("labFolders", tabGeneral);
    labFiles = Value("labFiles", tabGeneral);
    labSize = Value("labSize", tabGeneral);
    labDuration = Value("labDuration", tabGeneral);
    auto* line = new QFrame(tabGeneral);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* form = new QFormLayout(tabGeneral);
    form->addRow(Caption("labNameCaption", QStringLiteral("Název:"), tabGeneral), edName);
    form->addRow(Caption("labModifiedCaption", QStringLiteral("Poslední změna:"), tabGeneral), labModified);
    form->addRow(line);
    form->addRow(Caption("labDisksCaption", QStringLiteral("Počet disků:"), tabGeneral), labDisks);
    form->addRow(Caption("labFoldersCaption", QStringLiteral("Počet složek:"), tabGeneral), labFolders);
    form->addRow(Caption("labFilesCaption", QStringLiteral("Počet souborů:"), tabGeneral), labFiles);
    form->addRow(Caption("labSizeCaption", QStringLiteral("Obsazené místo:"), tabGeneral), labSize);
    form->addRow(Caption("labDurationCaption", QStringLiteral("Celkový čas:"), tabGeneral), labDuration);

    lvDisks = new QTreeWidget(tabDisks);
    lvDisks->setObjectName(QStringLiteral("lvDisks"));
    lvDisks->setRootIsDecorated(false);
    lvDisks->setColumnCount(2);
    lvDisks->setHeaderLabels({BrowserText(QStringLiteral("DiskColumn"), QStringLiteral("Disk")),
                              BrowserText(QStringLiteral("ScannedColumn"), QStringLiteral("Prohledán"))});
    // Column 0 takes the spare width and column 1 fits its dates; last-section stretching is
    // switched off so it does not override column 1's mode.
    lvDisks->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvDisks->header()->setStretchLastSection(false);
    lvDisks->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    auto* disks = new QVBoxLayout(tabDisks);
    disks->addWidget(lvDisks);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button saves anything, so the dialog's result only tells which button closed it.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    setMinimumSize(400, 320);

    BrowserTranslateForm(this);
    PageControl->setCurrentIndex(0);
}

void TfCatalogProperties::LoadCatalog()
{
    // With no data module the name is empty, and QFileInfo of an empty path does not exist, so the
    // time is left blank too.
    const QString file = DM ? DM->DatabaseName() : QString();
    const QFileInfo info(file);
    edName->setText(info.completeBaseName());
    // A catalog on a server ("host:path") has no file here to look at.
    labModified->setText(info.exists() ? QLocale::system().toString(info.lastModified(), QLocale::ShortFormat) : QString());

    labDisks->setText(LookUp(QStringLiteral("select count(id) from disks")));
    labFolders->setText(LookUp(QStringLiteral("select count(id) from folders")));
    labFiles->setText(LookUp(QStringLiteral("select count(id) from files")));
    labSize->setText(FormatFileSize(Sum(QStringLiteral("select sum(filesize) from files"))));
    // The sum arrives as a double and is rounded to the nearest whole number, because
    // FormatDuration takes an int.
    labDuration->setText(FormatDuration(int(std::llround(Sum(QStringLiteral("select sum(duration) from files")))), true));

    TRowReader disks;
    // Unlike the lookups above, a disk list that cannot be opened throws.
    if (!disks.Open(QStringLiteral("select name, scanned, path from disks")))
        throw EDatabaseError(disks.LastError.toStdString());
    while (disks.Fetch()) {
        auto* row = new QTreeWidgetItem(lvDisks);
        row->setText(0, disks.Text(0));
        const QVariant scanned = disks.Value(1);
        // A disk that was never read has a NULL time, so its second column stays empty.
        if (!disks.IsNull(1))
            row->setText(1, QLocale::system().toString(scanned.toDateTime(), QLocale::ShortFormat));
        if (FIcons)
            row->setIcon(0, FIcons->Images()->Icon(FIcons->IconIndex(disks.Text(2).left(3))));
    }
    // Fetch returns false both at the end and on an error, and LastError tells the two apart. Rows
    // added before a failure stay in the list.
    if (!disks.LastError.isEmpty())
        throw EDatabaseError(disks.LastError.toStdString());
}
