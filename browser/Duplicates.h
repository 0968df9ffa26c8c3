#pragma once

#include <QDialog>
#include <functional>

#include "catalog/CatalogReports.h"

class QLabel;
class QPushButton;
class QTableView;
class TDuplicatesModel;

// "Duplicitní skladby": the songs that sit on several discs, group by group (biggest first),
// each row naming its disc and the file's catalog path. A double-click (or Enter) hands the
// row's file to OnSelectFile and closes the dialog. The groups can be many thousands of
// rows, so the table reads them from the found groups instead of holding items of its own.
class TfDuplicates : public QDialog {
    Q_OBJECT
public:
    enum TColumn { colGroup, colArtist, colTitle, colDuration, colDisk, colPath, ColumnCount };

    explicit TfDuplicates(QWidget* parent = nullptr);
    ~TfDuplicates() override;

    // Looks for the groups in the open catalog; a catalog that cannot be read raises EDatabaseError.
    void LoadDuplicates();
    const QList<TDuplicateGroup>& Groups() const;
    // The file shown in a row of the table.
    const TDuplicateFile* RowFile(int row) const;

    std::function<void(const TDuplicateFile& file)> OnSelectFile;

    QTableView* lvDuplicates = nullptr;
    QLabel* labTotal = nullptr;
    QPushButton* btnClose = nullptr;

private:
    TDuplicatesModel* FModel = nullptr;
};
