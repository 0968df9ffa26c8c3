/*
 * Lets the user choose which catalog-list columns are shown and in what order. The constructor
 * copies the view's columns into FColumns and shows each one as a checkable list entry that
 * remembers its index into that copy. The arrow buttons move the current entry one row up or down.
 * accept then rebuilds the column vector in the list's order and hands it to the view, so nothing
 * reaches the view until OK.
 */
#include "browser/ColumnSelection.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "browser/BrowserUtils.h"

namespace {
// Each entry keeps its index into FColumns here. However far an entry is moved, accept can still
// find the column it stands for.
constexpr int ColumnIndexRole = Qt::UserRole;
}

// The columns are copied once, at construction. Later changes to the view's columns are not seen
// by this dialog.
TfColumnSelection::TfColumnSelection(TZarnListView* listView, QWidget* parent)
    : QDialog(parent), FListView(listView), FColumns(listView->Columns())
{
    setObjectName(QStringLiteral("fColumnSelection"));
    setWindowTitle(QStringLiteral("Sloupce"));

    auto* group = new QGroupBox(QStringLiteral("Vyberte sloupce pro zobrazení"), this);
    group->setObjectName(QStringLiteral("gbColumns"));
    FList = new QListWidget(group);
    FList->setObjectName(QStringLiteral("lbColumns"));
    auto* label = new QLabel(QStringLiteral("Určete pořadí sloupců:"), group);
    label->setObjectName(QStringLiteral("labOrder"));
    auto* up = new QToolButton(group);
    up->setObjectName(QStringLiteral("btnUp"));
    up->setToolTip(QStringLiteral("Posunout nahoru"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(group);
    down->setObjectName(QStringLiteral("btnDown"));
    down->setToolTip(QStringLiteral("Posunout dolů"));
    down->setArrowType(Qt::DownArrow);

    auto* arrows = new QHBoxLayout;
    arrows->addWidget(label);
    arrows->addStretch();
    arrows->addWidget(up);
    arrows->addWidget(down);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(FList);
    groupLayout->addLayout(arrows);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    connect(up, &QToolButton::clicked, this, &TfColumnSelection::MoveUp);
    connect(down, &QToolButton::clicked, this, &TfColumnSelection::MoveDown);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfColumnSelection::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfColumnSelection::reject);

    BrowserTranslateForm(this);

    for (int i = 0; i < int(FColumns.size()); ++i) {
        auto* entry = new QListWidgetItem(FColumns[i].Caption, FList);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        entry->setCheckState(FColumns[i].Visible ? Qt::Checked : Qt::Unchecked);
        entry->setData(ColumnIndexRole, i);
    }
    // The first row is made current so the arrows work at once. With no current row, Move does
    // nothing.
    if (FList->count() > 0)
        FList->setCurrentRow(0);
}

// Takes the current entry out and reinserts it at row + delta, then makes it current again so
// repeated clicks keep moving it. For example, with 4 entries and row 3 current, MoveDown gives
// target 4 ≥ count, so nothing happens.
void TfColumnSelection::Move(int delta)
{
    const int row = FList->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= FList->count())
        return;
    QListWidgetItem* entry = FList->takeItem(row);
    FList->insertItem(target, entry);
    FList->setCurrentRow(target);
}

void TfColumnSelection::MoveUp()
{
    Move(-1);
}

void TfColumnSelection::MoveDown()
{
    Move(1);
}

// Only Visible and Order come from the dialog; captions and every other field come from the copy
// made at construction. Order is 1-based, so the top entry gets Order 1.
void TfColumnSelection::accept()
{
    std::vector<TZarnLVColumn> columns;
    for (int i = 0; i < FList->count(); ++i) {
        const QListWidgetItem* entry = FList->item(i);
        TZarnLVColumn c = FColumns[entry->data(ColumnIndexRole).toInt()];
        c.Visible = entry->checkState() == Qt::Checked;
        c.Order = i + 1;
        columns.push_back(c);
    }
    FListView->SetColumns(columns);
    QDialog::accept();
}
