/*
 * Builds the about dialog in code: a sunken panel with a bold title at twice the default point
 * size, a version line, one descriptive line and a clickable link label, and an OK button that
 * accepts. Layout alone decides the size, which is then fixed. The build line is finished in two
 * steps: translation runs on its caption first, then the build number and date are appended. A
 * click on the link label calls labLinkClick, which passes the label's current text on to be
 * opened.
 */
#include "browser/About.h"

#include "audio/Utils.h"
#include "browser/BrowserUtils.h"
#include "platform/Launcher.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// A label that acts on a click of the left button, like a link.
class TLinkLabel : public QLabel {
public:
    // The callback runs on every qualifying release, so whatever it captures must live as long as
    // the label.
    TLinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), FOnClick(std::move(onClick))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click counts only when the left button is released inside the label, so pressing on
        // the link and dragging off before letting go does nothing, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            FOnClick();
        // The base handler still runs after the callback, so QLabel keeps its usual release
        // handling.
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> FOnClick;
};

// With bold set, the label's current font is copied, made bold and set back, so the family and
// size it got from its parent stay.
QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

} // namespace

// A fixed date rather than the compile time, so every build of this source shows the same build
// date.
QDate TfAbout::BuildDate()
{
    return QDate(2004, 4, 14);
}

TfAbout::TfAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fAbout"));
    setWindowTitle(QStringLiteral("O programu"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    labTitle = NewLabel(QStringLiteral("labTitle"), QStringLiteral("Zarn"), panel, true);
    QFont big = labTitle->font();
    // Starts from the bold font NewLabel set, so the title ends up bold and doubled; pointSizeF
    // keeps fractional sizes.
    big.setPointSizeF(big.pointSizeF() * 2);
    labTitle->setFont(big);
    labVersionCaption = NewLabel(QStringLiteral("labVersionCaption"), QStringLiteral("Verze:"), panel, true);
    labVersion = NewLabel(QStringLiteral("labVersion"), FormatVersion(Version), panel);
    labBeta = NewLabel(QStringLiteral("labBeta"), QStringLiteral("Beta"), panel);
    // Hidden, so the beta mark takes no room in the version line until something shows it.
    labBeta->hide();
    labBuild = NewLabel(QStringLiteral("labBuild"), QStringLiteral("Build"), panel, true);
    labInfo = NewLabel(QStringLiteral("labInfo"), QStringLiteral("Katalog hudby MP3 na CD, USB discích a ve složkách."), panel);
    // The lambda captures this; the label sits inside the panel, which the dialog owns, so it
    // cannot outlive the dialog it calls back into.
    labLink = new TLinkLabel(QString::fromLatin1(HomePage), panel, [this] { labLinkClick(); });
    labLink->setObjectName(QStringLiteral("labLink"));
    labLink->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    labLink->setCursor(Qt::PointingHandCursor);

    // Version, the (hidden) beta mark and the build on one line, 4 pixels apart.
    auto* versionLine = new QHBoxLayout;
    versionLine->setSpacing(4);
    versionLine->addWidget(labVersionCaption);
    versionLine->addWidget(labVersion);
    versionLine->addWidget(labBeta);
    versionLine->addWidget(labBuild);
    versionLine->addStretch(1);

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(labTitle);
    panelLayout->addLayout(versionLine);
    panelLayout->addSpacing(8);
    panelLayout->addWidget(labInfo);
    panelLayout->addWidget(labLink);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // The dialog takes exactly its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs before the build text is completed, so translation sees only the caption; appending
    // first would leave the number and date inside the text being translated.
    BrowserTranslateForm(this);
    // The caption is the translatable part; number and date follow it.
    labBuild->setText(labBuild->text() + u' ' + QString::fromLatin1(BuildNumber) + QStringLiteral(" (")
                      + QLocale::system().toString(BuildDate(), QLocale::ShortFormat) + u')');
}

void TfAbout::labLinkClick()
{
    // The target is whatever the label shows, so changing labLink's text changes where the click
    // goes.
    OpenLink(labLink->text());
}
