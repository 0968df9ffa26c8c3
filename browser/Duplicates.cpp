/*
 * Shows the catalog's duplicate songs in a table backed by TDuplicatesModel, which reads its rows
 * straight from the found groups. LoadDuplicates calls FindDuplicates, writes the summary label,
 * then moves the groups into the model, which resets and rebuilds its flat row index. Activating a
 * row looks up its file through the model, passes it to OnSelectFile and closes the dialog. Groups
 * and RowFile also read through the model, so they always reflect the last load.
 */
#include "browser/Duplicates.h"

#include "audio/Utils.h"
#include "browser/BrowserUtils.h"
#include "catalog/SQL.h"
#include "lang/Language.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The groups laid out as one table: row r is file FRows[r].second of group FRows[r].first.
class TDuplicatesModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The row index is rebuilt between beginResetModel and endResetModel, so attached views never
    // use an index that points into the old groups. For example, groups of sizes 3 and 2 give
    // FRows (0,0),(0,1),(0,2),(1,0),(1,1): five table rows.
    void SetGroups(QList<TDuplicateGroup> groups)
    {
        beginResetModel();
        FGroups = std::move(groups);
        FRows.clear();
        for (qsizetype g = 0; g < FGroups.size(); ++g)
            for (qsizetype f = 0; f < FGroups[g].size(); ++f)
                FRows.push_back({int(g), int(f)});
        endResetModel();
    }
    const QList<TDuplicateGroup>& Groups() const { return FGroups; }
    // Returns nullptr for a row outside the table. The pointer points into FGroups and holds only
    // until the next SetGroups.
    const TDuplicateFile* File(int row) const
    {
        if (row < 0 || row >= int(FRows.size()))
            return nullptr;
        return &FGroups[FRows[size_t(row)].first][FRows[size_t(row)].second];
    }

    // The table is flat: any valid parent index has no rows or columns below it.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(FRows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : TfDuplicates::ColumnCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const TDuplicateFile* f = File(index.row());
        if (!f)
            return QVariant();
        // The group's 0-based index decides both the number shown and the shading.
        const int group = FRows[size_t(index.row())].first;
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case TfDuplicates::colGroup:
                // Shown 1-based and returned as an int, so the first group reads 1.
                return group + 1;
            case TfDuplicates::colArtist:
                return f->Artist;
            case TfDuplicates::colTitle:
                return f->Title;
            case TfDuplicates::colDuration:
                return FormatDuration(f->Duration, false);
            case TfDuplicates::colDisk:
                return f->DiskName;
            case TfDuplicates::colPath:
                return f->Path();
            default:
                return QVariant();
            }
        }
        if (role == Qt::TextAlignmentRole && (index.column() == TfDuplicates::colGroup || index.column() == TfDuplicates::colDuration))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // Every other group shaded, so that where one ends is seen at a glance.
        if (role == Qt::BackgroundRole && group % 2 == 1)
            return QPalette().brush(QPalette::AlternateBase);
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // value() gives an empty QVariant for a section beyond the list, so extra columns get no
        // title.
        return FHeaders.value(section);
    }
    // Filled by the dialog's constructor, one title per column in TColumn order.
    QStringList FHeaders;

private:
    QList<TDuplicateGroup> FGroups;
    // One (group index, file index within that group) pair per table row, in display order.
    std::vector<std::pair<int, int>> FRows;
};

TfDuplicates::TfDuplicates(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fDuplicates"));
    setWindowTitle(QStringLiteral("Duplicitní skladby"));

    FModel = new TDuplicatesModel(this);
    FModel->FHeaders = {
        BrowserText(QStringLiteral("DuplicatesGroup"), QStringLiteral("Skupina")),
        BrowserText(QStringLiteral("DuplicatesArtist"), QStringLiteral("Interpret")),
        BrowserText(QStringLiteral("DuplicatesTitle"), QStringLiteral("Název")),
        BrowserText(QStringLiteral("DuplicatesDuration"), QStringLiteral("Délka")),
        BrowserText(QStringLiteral("DuplicatesDisk"), QStringLiteral("Disk")),
        BrowserText(QStringLiteral("DuplicatesPath"), QStringLiteral("Cesta")),
    };
    lvDuplicates = new QTableView(this);
    lvDuplicates->setObjectName(QStringLiteral("lvDuplicates"));
    lvDuplicates->setModel(FModel);
    lvDuplicates->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time is selectable, so activation always refers to a single file.
    lvDuplicates->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDuplicates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDuplicates->setShowGrid(false);
    lvDuplicates->setWordWrap(false);
    lvDuplicates->verticalHeader()->hide();
    // Fixed row heights: the view never measures the rows, however many there are.
    lvDuplicates->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets the same height: one font line plus 6 pixels.
    lvDuplicates->verticalHeader()->setDefaultSectionSize(lvDuplicates->fontMetrics().height() + 6);
    lvDuplicates->horizontalHeader()->setStretchLastSection(true);
    lvDuplicates->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Widths for the first five columns only. The path column is last and takes the remaining
    // width through setStretchLastSection.
    const int widths[] = {60, 180, 220, 60, 180};
    for (int c = 0; c < int(std::size(widths)); ++c)
        lvDuplicates->setColumnWidth(c, widths[c]);
    connect(lvDuplicates, &QTableView::activated, this, [this](const QModelIndex& index) {
        const TDuplicateFile* f = FModel->File(index.row());
        if (!f)
            return;
        if (OnSelectFile)
            OnSelectFile(*f);
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvDuplicates);
    layout->addLayout(TotalAndCloseRow(this, labTotal, btnClose));
    resize(1000, 550);

    BrowserTranslateForm(this);
}

TfDuplicates::~TfDuplicates() = default;

void TfDuplicates::LoadDuplicates()
{
    QList<TDuplicateGroup> groups;
    QString error;
    if (!FindDuplicates(groups, error))
        throw EDatabaseError(error.toStdString());
    // The file count and the summary text must be computed here, before the groups are moved into
    // the model, which leaves the local list empty.
    qsizetype files = 0;
    for (const TDuplicateGroup& g : groups)
        files += g.size();
    labTotal->setText(groups.isEmpty()
                          ? BrowserText(QStringLiteral("DuplicatesNone"), QStringLiteral("Žádná skladba není na více discích."))
                          : FormatText(BrowserText(QStringLiteral("DuplicatesTotal"), QStringLiteral("Skupin: %d, souborů: %d")),
                                       {QString::number(groups.size()), QString::number(files)}));
    FModel->SetGroups(std::move(groups));
    // The first row is selected, when there is one, so the keyboard acts on it at once.
    if (FModel->rowCount(QModelIndex()) > 0)
        lvDuplicates->selectRow(0);
}

const QList<TDuplicateGroup>& TfDuplicates::Groups() const
{
    return FModel->Groups();
}

const TDuplicateFile* TfDuplicates::RowFile(int row) const
{
    return FModel->File(row);
}
