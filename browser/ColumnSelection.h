#pragma once

#include <QDialog>
#include <vector>

#include "browser/ListView.h"

class QListWidget;
class QToolButton;

// "Sloupce": which columns of the catalog list are shown, and in which order.
class TfColumnSelection : public QDialog {
    Q_OBJECT
public:
    TfColumnSelection(TZarnListView* listView, QWidget* parent = nullptr);

    QListWidget* ColumnList() const { return FList; }
    void MoveUp();
    void MoveDown();
    // OK: the check marks and the list order become the columns of the list.
    void accept() override;

private:
    void Move(int delta);

    TZarnListView* FListView;
    std::vector<TZarnLVColumn> FColumns; // in the list's current order
    QListWidget* FList;
};
