/*
 * Fills the disks-overview dialog from ReadDisksOverview and lets the user jump to a disk.
 * LoadDisks builds one TDiskRow per disk. Each row stores the disk's root folder ID under RootRole
 * on column 0 and, beside each shown text, a raw value under SortRole. LoadDisks also sums files,
 * size and length for the total label. TDiskRow compares those raw values, so sizes, counts and
 * times sort as numbers rather than as formatted text. Activating a row reads the root ID back and
 * passes it to OnSelectDisk before closing.
 */
#include "browser/DisksOverview.h"

#include "audio/Utils.h"
#include "browser/BrowserUtils.h"
#include "browser/Icons.h"
#include "catalog/CatalogReports.h"
#include "catalog/SQL.h"
#include "lang/Language.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The value a column sorts by, beside the text it shows.
constexpr int SortRole = Qt::UserRole + 1;
// Stored on column 0 only. RowRootFolder reads it from there.
constexpr int RootRole = Qt::UserRole + 2;

// Rows sort by their values (numbers as numbers, times as times), texts as the user reads them.
class TDiskRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Name, serial and path carry no SortRole, so they fall back to a locale-aware text
    // comparison. The scanned column always gets a SortRole, even for unfinished scans, so it
    // never takes the text path.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // A row that is not yet in a tree compares by column 0.
        const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(col, SortRole), b = other.data(col, SortRole);
        if (!a.isValid() || !b.isValid())
            return LocaleCompareText(text(col), other.text(col)) < 0;
        // Values of types that cannot be ordered against each other compare as Unordered, which
        // counts as not less.
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    }
};

} // namespace

TfDisksOverview::TfDisksOverview(TIcons* icons, QWidget* parent) : QDialog(parent), FIcons(icons)
{
    setObjectName(QStringLiteral("fDisksOverview"));
    setWindowTitle(QStringLiteral("Přehled disků"));

    lvDisks = new QTreeWidget(this);
    lvDisks->setObjectName(QStringLiteral("lvDisks"));
    lvDisks->setRootIsDecorated(false);
    lvDisks->setUniformRowHeights(true);
    lvDisks->setAlternatingRowColors(true);
    lvDisks->setColumnCount(ColumnCount);
    lvDisks->setHeaderLabels({
        BrowserText(QStringLiteral("OverviewName"), QStringLiteral("Disk")),
        BrowserText(QStringLiteral("OverviewSerial"), QStringLiteral("Sériové číslo")),
        BrowserText(QStringLiteral("OverviewPath"), QStringLiteral("Cesta")),
        BrowserText(QStringLiteral("OverviewScanned"), QStringLiteral("Prohledán")),
        BrowserText(QStringLiteral("OverviewFiles"), QStringLiteral("Souborů")),
        BrowserText(QStringLiteral("OverviewSize"), QStringLiteral("Velikost")),
        BrowserText(QStringLiteral("OverviewDuration"), QStringLiteral("Délka")),
    });
    for (int c : {colFiles, colSize, colDuration})
        lvDisks->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    lvDisks->header()->setSectionsClickable(true);
    lvDisks->header()->setSortIndicatorShown(true);
    connect(lvDisks, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) { RowActivated(row); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvDisks);
    layout->addLayout(TotalAndCloseRow(this, labTotal, btnClose));
    resize(900, 500);

    BrowserTranslateForm(this);
}

void TfDisksOverview::LoadDisks()
{
    QList<TDiskOverviewRow> disks;
    QString error;
    if (!ReadDisksOverview(disks, error))
        throw EDatabaseError(error.toStdString());

    TUpdatesOff lock(lvDisks);
    // Sorting is off while filling so the view does not re-sort on each insertion. All rows are
    // added in one batch below.
    lvDisks->setSortingEnabled(false);
    lvDisks->clear();
    qint64 files = 0, size = 0, duration = 0;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(disks.size());
    for (const TDiskOverviewRow& d : disks) {
        auto* row = new TDiskRow;
        row->setData(0, RootRole, d.RootFolderID);
        row->setText(colName, d.Name);
        row->setText(colSerial, d.Serial);
        row->setText(colPath, d.Path);
        if (d.Scanned.isValid()) {
            row->setText(colScanned, QLocale::system().toString(d.Scanned, QLocale::ShortFormat));
            row->setData(colScanned, SortRole, d.Scanned);
        } else {
            // Never finished: sorts before every time.
            row->setData(colScanned, SortRole, QDateTime::fromSecsSinceEpoch(0));
        }
        row->setText(colFiles, QString::number(d.Files));
        row->setData(colFiles, SortRole, d.Files);
        row->setText(colSize, FormatFileSize(double(d.Size)));
        row->setData(colSize, SortRole, d.Size);
        // FormatDuration takes an int, so the shown length is clamped to INT_MAX. The SortRole
        // keeps the full qint64, so sorting stays exact.
        row->setText(colDuration, FormatDuration(int(std::min<qint64>(d.Duration, INT_MAX)), true));
        row->setData(colDuration, SortRole, d.Duration);
        for (int c : {colFiles, colSize, colDuration})
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // The icon is looked up by the first three characters of the path. For example, "D:\Music"
        // gives "D:\".
        if (FIcons)
            row->setIcon(colName, FIcons->Images()->Icon(FIcons->IconIndex(d.Path.left(3))));
        rows << row;
        // The totals are summed in qint64. The size is converted to double only for formatting.
        files += d.Files;
        size += d.Size;
        duration += d.Duration;
    }
    lvDisks->addTopLevelItems(rows);
    lvDisks->setSortingEnabled(true);
    // Enabling sorting and then sorting by name gives an ascending name order as the initial view.
    lvDisks->sortByColumn(colName, Qt::AscendingOrder);
    for (int c = 0; c < ColumnCount; ++c)
        lvDisks->resizeColumnToContents(c);
    labTotal->setText(FormatText(BrowserText(QStringLiteral("OverviewTotal"), QStringLiteral("Disků: %d, souborů: %d, celkem %s, %s")),
                                 {QString::number(disks.size()), QString::number(files), FormatFileSize(double(size)),
                                  FormatDuration(int(std::min<qint64>(duration, INT_MAX)), true)}));
    // The first row is made current so Enter acts immediately.
    if (lvDisks->topLevelItemCount() > 0)
        lvDisks->setCurrentItem(lvDisks->topLevelItem(0));
}

int TfDisksOverview::RowRootFolder(const QTreeWidgetItem* row)
{
    // A null row, or a row without a RootRole value, gives 0, because an invalid QVariant converts
    // to 0.
    return row ? row->data(0, RootRole).toInt() : 0;
}

void TfDisksOverview::RowActivated(QTreeWidgetItem* row)
{
    const int root = RowRootFolder(row);
    // Rows without a positive root folder are ignored, and the dialog stays open.
    if (root <= 0)
        return;
    // The callback is optional. The dialog closes either way once a valid root is found.
    if (OnSelectDisk)
        OnSelectDisk(root);
    accept();
}
