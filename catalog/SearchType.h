#pragma once

#include <QDialog>
#include <functional>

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

// Tests answer the dialog in place of a user: the responder gets the dialog as it would be
// shown and returns its result (QDialog::Accepted or QDialog::Rejected). An empty function
// removes it.
using TSearchTypeResponder = std::function<int(TfSearchType& dialog)>;
void SetSearchTypeResponder(TSearchTypeResponder responder);
// Shows the dialog modally, or hands it to the responder when one is installed.
int ExecSearchType(TfSearchType& dialog);
