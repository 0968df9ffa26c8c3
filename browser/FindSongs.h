#pragma once

// The "find songs" window: one text box, and the files whose words begin with every typed word
// (SongIndex.h), listed while typing. The search runs in short slices on the user-interface
// thread, so the window keeps answering; a new keystroke drops the running search.

#include "catalog/SongIndex.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTimer;
class QTreeView;

// The found files as rows: title, artist, album, duration, disk, catalog path.
class TSongHitModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void Clear();
    void Append(QList<TSongHit>& hits);
    const TSongHit& Hit(int row) const { return FHits.at(row); }

private:
    QList<TSongHit> FHits;
};

class TfFindSongs : public QDialog {
    Q_OBJECT
public:
    explicit TfFindSongs(QWidget* parent = nullptr);
    ~TfFindSongs() override;

    // A double-click on a row: show the file in the catalog.
    std::function<void(const TSongHit&)> OnShowFile;
    // Enter: play the chosen files.
    std::function<void(const QList<TSongHit>&)> OnPlay;

    // Searches for text now (as typing it and waiting would).
    void Search(const QString& text);
    // Another catalog was opened: the rows of the old one go.
    void CatalogChanged();
    // The search has its whole answer.
    bool Finished() const;
    // The rows chosen for playing: the selected ones, else the first.
    QList<TSongHit> ChosenHits() const;

    QLineEdit* EditFind = nullptr;
    QTreeView* ResultView = nullptr;
    QLabel* LabelStatus = nullptr;
    TSongHitModel* Model = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartSearch();
    void Step();
    bool RefreshIndex();
    void ShowStatus();

    QTimer* FDelay = nullptr; // typing pause before a search starts
    QTimer* FSlices = nullptr;
    QString FText;
    std::unique_ptr<TSongIndex> FIndex;
    std::unique_ptr<TSongSearch> FSearch;
    bool FScanning = false; // searching without the word table
    int FPending = 0;       // files to bring up to date when the search started
};
