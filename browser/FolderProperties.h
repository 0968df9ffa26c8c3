#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;
class TfPopularity;

// "Vlastnosti složky": a folder or disk of the tree with its place, the statistics of everything
// below it, a note, and the popularity of all files below it (the popularity dialog's panel).
// OK writes the note when it changed and the mark only when the slider was moved, so the marks
// of the single files stay as they are otherwise.
class TfFolderProperties : public QDialog {
    Q_OBJECT
public:
    static constexpr int NotesLength = 1000; // FOLDERS.NOTES, in characters

    explicit TfFolderProperties(QTreeWidgetItem* node, QWidget* parent = nullptr);
    // Gives the panel back and releases the popularity dialog, when it was opened.
    ~TfFolderProperties() override;

    // Reads the folder's row and fills the dialog; a folder whose row is gone leaves it empty
    // (and the popularity panel unopened).
    void LoadFolder();
    bool Found() const { return FFound; }
    // After OK: the mark of the files below was changed and written.
    bool PopularityChanged() const { return FChanged; }
    TfPopularity* Popularity() const { return FPanel; }

    QTabWidget* PageControl = nullptr;
    QWidget* tabGeneral = nullptr;
    QWidget* tabPopularity = nullptr;
    QLabel* imgIcon = nullptr;
    QLineEdit* edName = nullptr;
    QLabel* labPath = nullptr;
    QLabel* labSize = nullptr;
    QLabel* labDuration = nullptr;
    QLabel* labContains = nullptr;
    QPlainTextEdit* memoNotes = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // OK: writes what changed; closes only when that succeeded.
    void accept() override;

private:
    bool Save();
    QTreeWidgetItem* FNode;
    int FFolderID = 0;
    bool FFound = false;
    bool FChanged = false;
    QString FLoadedNotes;
    TfPopularity* FPanel = nullptr; // the popularity dialog this one opened
};
