/*
 * Builds the search-type dialog in code: a group of two radio buttons with automatic search
 * checked, and OK and Storno buttons wired to accept and reject. The finished form is then passed
 * to LangTranslateForm. One process-wide responder, kept in a function-local static, lets
 * ExecSearchType skip the modal loop. When a responder is set, its answer becomes the dialog's
 * result; otherwise exec() runs.
 */
#include "catalog/SearchType.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "lang/Language.h"

TfSearchType::TfSearchType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSearchType"));
    setWindowTitle(QStringLiteral("Vyhledání MP3 souborů"));

    auto* group = new QGroupBox(QStringLiteral("Přejete si"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    chbAutoSearch = new QRadioButton(QStringLiteral("Prohledat dostupné disky automaticky"), group);
    chbAutoSearch->setObjectName(QStringLiteral("chbAutoSearch"));
    chbAutoSearch->setChecked(true);
    chbManualSearch = new QRadioButton(QStringLiteral("Určit místo pro prohledávání ručně"), group);
    chbManualSearch->setObjectName(QStringLiteral("chbManualSearch"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(chbAutoSearch);
    groupLayout->addWidget(chbManualSearch);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // A fixed-size dialog; Qt centres a modal dialog on its parent window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    LangTranslateForm(this);
}

namespace {
// The static is created on first use, so it exists before any set or call.
TSearchTypeResponder& Responder()
{
    static TSearchTypeResponder responder;
    return responder;
}
} // namespace

void SetSearchTypeResponder(TSearchTypeResponder responder)
{
    Responder() = std::move(responder);
}

int ExecSearchType(TfSearchType& dialog)
{
    if (Responder()) {
        const int result = Responder()(dialog);
        // Storing the answer lets callers that read result() see what exec() would have left
        // there.
        dialog.setResult(result);
        return result;
    }
    return dialog.exec();
}
