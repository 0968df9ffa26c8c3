#include "lang/Msgdlg.h"

#include "lang/Language.h"
#include "platform/AppDir.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <array>

namespace {

struct TButtonKind {
    const char* Key;
    const char* Default;
    int Result;
    bool IsDefault;
    bool IsCancel;
};

// Bit order is button order. The help button has no key of its own in the language files of
// the original program; "DlgHelp" lets a translation cover it too.
const std::array<TButtonKind, 9> ButtonKinds{{
    {"DlgYes", "&Ano", mrYes, true, false},
    {"DlgNo", "&Ne", mrNo, false, true},
    {"DlgOK", "&OK", mrOk, true, false},
    {"DlgCancel", "&Storno", mrCancel, false, true},
    {"DlgExit", "&Konec", mrAbort, false, false},
    {"DlgRetry", "Znov&u", mrRetry, false, false},
    {"DlgIgnore", "&Ignorovat", mrIgnore, false, false},
    {"DlgAll", "&Vše", mrAll, false, false},
    {"DlgHelp", "&Nápověda", mrNone, false, false},
}};

struct TTypeKind {
    const char* Key;
    const char* Default;
    QStyle::StandardPixmap Icon;
};

const std::array<TTypeKind, 4> TypeKinds{{
    {"DlgWarning", "Varování", QStyle::SP_MessageBoxWarning},
    {"DlgError", "Chyba", QStyle::SP_MessageBoxCritical},
    {"DlgInfo", "Informace", QStyle::SP_MessageBoxInformation},
    {"DlgConfirm", "Potvrzení", QStyle::SP_MessageBoxQuestion},
}};

std::array<QString, 9> ButtonCaptions;
std::array<QString, 4> Titles;

TMsgDlgResponder& Responder()
{
    static TMsgDlgResponder responder;
    return responder;
}

constexpr int IconSize = 32;
const int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;

// Draws its text with exactly the flags the dialog measured it with, so the measured
// rectangle always holds it.
class TWrapLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), TextFlags, text());
    }
};

} // namespace

QFont MsgDlgFont()
{
    QFont font = QApplication::font("QMessageBox");
    font.setPointSize(8);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

QSize MeasureAverageChar(const QFontMetrics& metrics)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QSize size = metrics.size(0, letters);
    return QSize(size.width() / 52, size.height());
}

void LoadDialogTexts()
{
    for (size_t i = 0; i < ButtonKinds.size(); ++i)
        ButtonCaptions[i] = LangString(QString::fromLatin1(ButtonKinds[i].Key), QString::fromUtf8(ButtonKinds[i].Default));
    for (size_t i = 0; i < TypeKinds.size(); ++i)
        Titles[i] = LangString(QString::fromLatin1(TypeKinds[i].Key), QString::fromUtf8(TypeKinds[i].Default));
}

TMsgDlgForm::TMsgDlgForm(const QString& rawText, quint8 type, quint16 buttons, int x, int y, qint32 helpContext)
    : QDialog(QApplication::activeWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                  Qt::MSWindowsFixedSizeDialogHint),
      FHelpContext(helpContext)
{
    setObjectName(QStringLiteral("MsgDlg"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(true);
    const QFont font = MsgDlgFont();
    setFont(font);
    const QFontMetrics fm(font);
    FAverageChar = MeasureAverageChar(fm);
    const int aw = FAverageChar.width();
    const int ah = FAverageChar.height();
    auto hu = [aw](int v) { return qRound(double(v) * aw / 4); };
    auto vu = [ah](int v) { return qRound(double(v) * ah / 8); };
    const int hMargin = hu(8), vMargin = vu(6), hSpacing = hu(8), vSpacing = vu(8);
    const int buttonWidth = hu(50), buttonHeight = vu(14), buttonSpacing = hu(4);

    // The program writes line breaks as CR LF; Qt wants a bare LF.
    QString text = rawText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const bool custom = type >= mtCustom;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect textRect = fm.boundingRect(QRect(0, 0, screenRect.width() / 2, 0), TextFlags, text);
    const int textWidth = textRect.width();
    const int textHeight = textRect.height();
    int h = textHeight;
    int clientWidth;
    if (custom) {
        clientWidth = 3 * hMargin + textWidth;
    } else {
        clientWidth = textWidth + hSpacing + 2 * hMargin + IconSize;
        h = qMax(h, IconSize);
    }
    const int clientHeight = h + buttonHeight + vSpacing + 2 * vMargin;

    setWindowTitle(custom ? ApplicationTitle() : Titles[type]);

    int textLeft = hMargin;
    if (!custom) {
        FIcon = new QLabel(this);
        FIcon->setObjectName(QStringLiteral("Image"));
        FIcon->setPixmap(style()->standardIcon(TypeKinds[type].Icon, nullptr, this).pixmap(IconSize, IconSize));
        FIcon->setGeometry(hMargin, vMargin, IconSize, IconSize);
        textLeft += hSpacing + IconSize;
    }
    FMessage = new TWrapLabel(text, this);
    FMessage->setObjectName(QStringLiteral("Message"));
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setGeometry(textLeft, vMargin, textWidth, textHeight);

    for (size_t bit = 0; bit < ButtonKinds.size(); ++bit) {
        if (!(buttons & (1u << bit)))
            continue;
        const TButtonKind& kind = ButtonKinds[bit];
        auto* b = new QPushButton(ButtonCaptions[bit], this);
        b->setObjectName(QString::fromLatin1(kind.Key).replace(QStringLiteral("Dlg"), QStringLiteral("btn")));
        b->setProperty("ModalResult", kind.Result);
        b->setAutoDefault(true);
        b->setDefault(kind.IsDefault);
        if (kind.IsCancel && !FCancelButton)
            FCancelButton = b;
        const int result = kind.Result;
        connect(b, &QPushButton::clicked, this, [this, result] {
            if (result != mrNone)
                done(result);
        });
        FButtons.append(b);
    }
    const int n = FButtons.size();
    const int rowWidth = n > 0 ? n * buttonWidth + (n - 1) * buttonSpacing : 0;
    if (clientWidth - 2 * hMargin < rowWidth)
        clientWidth = 2 * hMargin + rowWidth;
    int left = (clientWidth - rowWidth) / 2;
    const int top = vMargin + h + vSpacing;
    for (QPushButton* b : FButtons) {
        b->setGeometry(left, top, buttonWidth, buttonHeight);
        left += buttonWidth + buttonSpacing;
    }
    QPushButton* focus = nullptr;
    for (QPushButton* b : FButtons)
        if (b->isDefault() && !focus)
            focus = b;
    if (!focus && !FButtons.isEmpty())
        focus = FButtons.first();
    if (focus)
        focus->setFocus();

    setFixedSize(clientWidth, clientHeight);
    if (x < 0 || y < 0)
        move(screenRect.center() - QPoint(clientWidth / 2, clientHeight / 2));
    else
        move(x, y);
}

void TMsgDlgForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FCancelButton)
            FCancelButton->click();
        event->accept();
        return; // without a cancel button Esc does nothing
    }
    QDialog::keyPressEvent(event);
}

void TMsgDlgForm::closeEvent(QCloseEvent* event)
{
    if (isVisible())
        done(mrCancel);
    event->accept();
}

int MsgDlgShowAt(const QString& text, quint8 type, quint16 buttons, qint32 x, qint32 y, qint32 helpContext)
{
    LoadDialogTexts();
    TMsgDlgForm form(text, type, buttons, x, y, helpContext);
    if (Responder())
        return Responder()(form);
    // Like a message box on Windows, a waiting message is a top-level window other processes
    // can find.
    TRegisteredWindow window(QStringLiteral("TMsgDlgForm"), form.windowTitle());
    return form.exec();
}

void TMsgDlgForm::SetDefaultButton(int result)
{
    for (QPushButton* b : std::as_const(FButtons)) {
        const bool mine = b->property("ModalResult").toInt() == result;
        b->setDefault(mine);
        if (mine)
            b->setFocus();
    }
}

int MsgDlgShowDefault(const QString& text, quint8 type, quint16 buttons, int defaultResult)
{
    LoadDialogTexts();
    TMsgDlgForm form(text, type, buttons, -1, -1, -1);
    form.SetDefaultButton(defaultResult);
    if (Responder())
        return Responder()(form);
    return form.exec();
}

int MsgDlgShow(const QString& text, quint8 type, quint16 buttons, qint32 helpContext)
{
    return MsgDlgShowAt(text, type, buttons, -1, -1, helpContext);
}

void SetMsgDlgResponder(TMsgDlgResponder responder)
{
    Responder() = std::move(responder);
}
