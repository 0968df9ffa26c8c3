/*
 * Builds and runs the program's modal message dialog. TMsgDlgForm lays out an optional icon, the
 * message and a centred row of buttons. All sizes are in units derived from its font's average
 * character width and height, so the dialog grows with the text up to half the screen wide, and
 * scrolls past three fifths of its height. Button and title texts come from the language file
 * through LoadDialogTexts, which each show function calls before building the form. RunForm either
 * hands the form to a responder set by SetMsgDlgResponder or runs it with exec. The result is the
 * pressed button's modal result.
 */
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
#include <QScrollArea>
#include <QStyle>
#include <array>

namespace {

// One possible button: its language key and built-in caption, the result it ends the dialog with,
// and whether it is a default (Enter) or cancel (Esc) button.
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

// Indexed by the dialog type; a type at or above mtCustom has no entry here and shows no icon.
const std::array<TTypeKind, 4> TypeKinds{{
    {"DlgWarning", "Varování", QStyle::SP_MessageBoxWarning},
    {"DlgError", "Chyba", QStyle::SP_MessageBoxCritical},
    {"DlgInfo", "Informace", QStyle::SP_MessageBoxInformation},
    {"DlgConfirm", "Potvrzení", QStyle::SP_MessageBoxQuestion},
}};

// Filled by LoadDialogTexts before each dialog, indexed like ButtonKinds and TypeKinds.
std::array<QString, 9> ButtonCaptions;
std::array<QString, 4> Titles;

TMsgDlgResponder& Responder()
{
    // Empty until SetMsgDlgResponder sets one; while empty, every dialog runs with exec.
    static TMsgDlgResponder responder;
    return responder;
}

constexpr int IconSize = 32;
// The constructor measures with these flags and TWrapLabel draws with them; if they differed, the
// drawn text could overflow the measured rectangle.
const int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;

// Draws its text with exactly the flags the dialog measured it with, so the measured
// rectangle always holds it. What it draws may carry break opportunities the text has not
// (inside a long path); text() stays the message as given.
class TWrapLabel : public QLabel {
public:
    TWrapLabel(const QString& text, const QString& shown, QWidget* parent) : QLabel(text, parent), FShown(shown) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), TextFlags, FShown);
    }

private:
    QString FShown;
};

// Words wider than a line (a path without spaces) cannot wrap at word boundaries: they get
// break opportunities (zero-width spaces) after their separators and, where a piece is still
// too wide, wherever it has to break.
QString WithBreaks(const QString& text, const QFontMetrics& fm, int width)
{
    static const QChar Break(0x200B);
    QString out;
    out.reserve(text.size());
    QString word;
    const auto flush = [&] {
        // A word that fits the width stays untouched, so ordinary text wraps only at its spaces.
        if (fm.horizontalAdvance(word) <= width) {
            out += word;
        } else {
            QString piece;
            for (const QChar c : std::as_const(word)) {
                // Breaks before the character that would make the piece too wide: with room for
                // eight characters, "ABCDEFGHIJ" becomes "ABCDEFGH", a break, then "IJ".
                if (!piece.isEmpty() && fm.horizontalAdvance(piece + c) > width) {
                    out += piece + Break;
                    piece.clear();
                }
                piece += c;
                // A separator closes the piece with a break even when it fits. "C:/Music/Song.mp3"
                // thus gets break opportunities after each "/" and the ".", and wraps at the
                // path's own joints first.
                if (c == u'/' || c == u'\\' || c == u'.' || c == u'-' || c == u'_') {
                    out += piece + Break;
                    piece.clear();
                }
            }
            out += piece;
        }
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            flush();
            // Whitespace is copied as it is, so the result differs from the text only by the
            // inserted zero-width spaces.
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

} // namespace

QFont MsgDlgFont()
{
    // Only the family comes from the platform's message-box font. Size and style are pinned, so a
    // bold or large system setting does not change the layout.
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
    // The width of the 52 letters divided by 52, rounded down; the height is one line's.
    return QSize(size.width() / 52, size.height());
}

void LoadDialogTexts()
{
    // Runs before each dialog, so a language loaded since the last dialog is picked up.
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
    // The show functions keep the form on their stack, so it must not delete itself when closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(true);
    const QFont font = MsgDlgFont();
    setFont(font);
    const QFontMetrics fm(font);
    FAverageChar = MeasureAverageChar(fm);
    const int aw = FAverageChar.width();
    const int ah = FAverageChar.height();
    // Horizontal units are quarters of the average character width, vertical units eighths of its
    // height. With aw 6 and ah 13, hu(50) gives a 75-pixel button width, and vu(14) rounds 22.75
    // to 23.
    auto hu = [aw](int v) { return qRound(double(v) * aw / 4); };
    auto vu = [ah](int v) { return qRound(double(v) * ah / 8); };
    const int hMargin = hu(8), vMargin = vu(6), hSpacing = hu(8), vSpacing = vu(8);
    const int buttonWidth = hu(50), buttonHeight = vu(14), buttonSpacing = hu(4);

    // The program writes line breaks as CR LF; Qt wants a bare LF.
    QString text = rawText;
    // CR LF is replaced first, so the lone-CR pass catches only CRs without an LF and no line
    // break is doubled.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const bool custom = type >= mtCustom;
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, a fixed rectangle stands in for the layout and centring.
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const int maxTextWidth = screenRect.width() / 2;
    const QString shown = WithBreaks(text, fm, maxTextWidth);
    // Measured on the text with breaks inserted, at most half the screen wide. The label draws
    // that same text with the same flags.
    const QRect textRect = fm.boundingRect(QRect(0, 0, maxTextWidth, 0), TextFlags, shown);
    const int textWidth = qMin(textRect.width(), maxTextWidth);
    const int textHeight = textRect.height();
    // A long list (the paths that could not be stored) scrolls inside a dialog that fits on
    // the screen with its buttons.
    const int maxTextHeight = qMax(IconSize, screenRect.height() * 3 / 5);
    // On a 1080-pixel-high screen maxTextHeight is 648. A taller text sits in a scroll area that
    // high, widened by the scroll bar.
    const bool scrolls = textHeight > maxTextHeight;
    const int scrollBar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 : 0;
    int h = scrolls ? maxTextHeight : textHeight;
    int clientWidth;
    if (custom) {
        // A custom dialog has no icon: its width is the text plus three margins.
        clientWidth = 3 * hMargin + textWidth + scrollBar;
    } else {
        clientWidth = textWidth + scrollBar + hSpacing + 2 * hMargin + IconSize;
        // A short text still leaves room for the whole icon.
        h = qMax(h, IconSize);
    }
    const int clientHeight = h + buttonHeight + vSpacing + 2 * vMargin;

    // A type below mtCustom indexes Titles and TypeKinds directly, so it must be one of their four
    // entries.
    setWindowTitle(custom ? ApplicationTitle() : Titles[type]);

    int textLeft = hMargin;
    if (!custom) {
        FIcon = new QLabel(this);
        FIcon->setObjectName(QStringLiteral("Image"));
        FIcon->setPixmap(style()->standardIcon(TypeKinds[type].Icon, nullptr, this).pixmap(IconSize, IconSize));
        FIcon->setGeometry(hMargin, vMargin, IconSize, IconSize);
        textLeft += hSpacing + IconSize;
    }
    QWidget* textParent = this;
    if (scrolls) {
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("MessageScroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setGeometry(textLeft, vMargin, textWidth + scrollBar, h);
        textParent = area;
    }
    // text() keeps the message as given; only the painted text carries the breaks.
    FMessage = new TWrapLabel(text, shown, textParent);
    FMessage->setObjectName(QStringLiteral("Message"));
    FMessage->setTextFormat(Qt::PlainText);
    if (auto* area = qobject_cast<QScrollArea*>(textParent)) {
        // Inside the scroll area the label keeps its full measured height, so the area scrolls
        // over it.
        FMessage->setFixedSize(textWidth, textHeight);
        area->setWidget(FMessage);
    } else {
        FMessage->setGeometry(textLeft, vMargin, textWidth, textHeight);
    }

    // Buttons are made in bit order, so they stand left to right as in ButtonKinds, whatever the
    // caller's flags are.
    for (size_t bit = 0; bit < ButtonKinds.size(); ++bit) {
        if (!(buttons & (1u << bit)))
            continue;
        const TButtonKind& kind = ButtonKinds[bit];
        auto* b = new QPushButton(ButtonCaptions[bit], this);
        // Object names follow the keys: "DlgOK" becomes "btnOK".
        b->setObjectName(QString::fromLatin1(kind.Key).replace(QStringLiteral("Dlg"), QStringLiteral("btn")));
        b->setProperty("ModalResult", kind.Result);
        b->setAutoDefault(true);
        b->setDefault(kind.IsDefault);
        // The first cancel-kind button in bit order answers Esc: with both No and Cancel present,
        // it is No.
        if (kind.IsCancel && !FCancelButton)
            FCancelButton = b;
        const int result = kind.Result;
        connect(b, &QPushButton::clicked, this, [this, result] {
            // The help button's result is mrNone, so clicking it does not end the dialog.
            if (result != mrNone)
                done(result);
        });
        FButtons.append(b);
    }
    const int n = FButtons.size();
    const int rowWidth = n > 0 ? n * buttonWidth + (n - 1) * buttonSpacing : 0;
    // A button row wider than the text widens the dialog: three 75-pixel buttons with 6-pixel
    // spacing need 237 pixels between the margins.
    if (clientWidth - 2 * hMargin < rowWidth)
        clientWidth = 2 * hMargin + rowWidth;
    int left = (clientWidth - rowWidth) / 2;
    const int top = vMargin + h + vSpacing;
    for (QPushButton* b : FButtons) {
        b->setGeometry(left, top, buttonWidth, buttonHeight);
        left += buttonWidth + buttonSpacing;
    }
    QPushButton* focus = nullptr;
    // Focus goes to the first default button in bit order, else to the first button.
    for (QPushButton* b : FButtons)
        if (b->isDefault() && !focus)
            focus = b;
    if (!focus && !FButtons.isEmpty())
        focus = FButtons.first();
    if (focus)
        focus->setFocus();

    setFixedSize(clientWidth, clientHeight);
    // A negative coordinate centres the dialog on the primary screen.
    if (x < 0 || y < 0)
        move(screenRect.center() - QPoint(clientWidth / 2, clientHeight / 2));
    else
        move(x, y);
}

void TMsgDlgForm::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc is handled here; Esc with a modifier, like any other key, goes to QDialog.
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
    // Closing from the title bar while shown ends the dialog as mrCancel, even when it has no
    // Cancel button.
    if (isVisible())
        done(mrCancel);
    event->accept();
}

namespace {

int RunForm(TMsgDlgForm& form)
{
    // A set responder gets the form in place of exec, and its return value becomes the dialog
    // result; the form is then never shown.
    if (Responder())
        return Responder()(form);
    // Like a message box on Windows, a waiting message is a top-level window other processes
    // can find.
    TRegisteredWindow window(QStringLiteral("TMsgDlgForm"), form.windowTitle());
    // The registration lasts while exec runs and ends when window goes out of scope.
    return form.exec();
}

} // namespace

int MsgDlgShowAt(const QString& text, quint8 type, quint16 buttons, qint32 x, qint32 y, qint32 helpContext)
{
    // The constructor reads ButtonCaptions and Titles, so the texts must be loaded first.
    LoadDialogTexts();
    TMsgDlgForm form(text, type, buttons, x, y, helpContext);
    return RunForm(form);
}

void TMsgDlgForm::SetDefaultButton(int result)
{
    // Resets every button's default flag. The button whose ModalResult matches becomes default and
    // takes the focus. When none matches, no button stays default and the focus stays where the
    // constructor put it.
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
    // Coordinates of -1 centre the dialog.
    TMsgDlgForm form(text, type, buttons, -1, -1, -1);
    form.SetDefaultButton(defaultResult);
    return RunForm(form);
}

int MsgDlgShow(const QString& text, quint8 type, quint16 buttons, qint32 helpContext)
{
    return MsgDlgShowAt(text, type, buttons, -1, -1, helpContext);
}

void SetMsgDlgResponder(TMsgDlgResponder responder)
{
    // Setting an empty responder makes dialogs run with exec again.
    Responder() = std::move(responder);
}
