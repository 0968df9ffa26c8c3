#pragma once

#include <QDialog>

class QRadioButton;

// "Vyhledání MP3 souborů": after a new catalog is made, search all drives automatically or
// choose the place by hand.
class TfSearchType : public QDialog {
    Q_OBJECT
public:
    explicit TfSearchType(QWidget* parent = nullptr);

    QRadioButton* chbAutoSearch = nullptr;
    QRadioButton* chbManualSearch = nullptr;
};
