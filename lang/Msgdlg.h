#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>

class QFontMetrics;
class QLabel;
class QPushButton;

// Message types.
constexpr quint8 mtWarning = 0;
constexpr quint8 mtError = 1;
constexpr quint8 mtInformation = 2;
constexpr quint8 mtConfirmation = 3;
constexpr quint8 mtCustom = 4;

// Button bits; buttons appear in bit order, left to right.
constexpr quint16 mbYes = 1 << 0;
constexpr quint16 mbNo = 1 << 1;
constexpr quint16 mbOK = 1 << 2;
constexpr quint16 mbCancel = 1 << 3;
constexpr quint16 mbAbort = 1 << 4;
constexpr quint16 mbRetry = 1 << 5;
constexpr quint16 mbIgnore = 1 << 6;
constexpr quint16 mbAll = 1 << 7;
constexpr quint16 mbHelp = 1 << 8;
constexpr quint16 mbYesNo = mbYes | mbNo;                  // 3
constexpr quint16 mbYesNoCancel = mbYes | mbNo | mbCancel; // 11
constexpr quint16 mbOKCancel = mbOK | mbCancel;            // 12

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;

// The program's message dialog, built in code for one message. The buttons carry their modal
// result; Enter presses the default button (Yes or OK) or the focused one, Esc the first button
// with the cancel role (No or Cancel), the close box answers 2.
class TMsgDlgForm : public QDialog {
    Q_OBJECT
public:
    TMsgDlgForm(const QString& text, quint8 type, quint16 buttons, int x, int y, qint32 helpContext);

    QLabel* Message() const { return FMessage; }
    QLabel* Icon() const { return FIcon; } // null for the custom type
    const QList<QPushButton*>& Buttons() const { return FButtons; }
    qint32 HelpContext() const { return FHelpContext; }
    // Makes the button with this modal result the default and focused one (Enter presses it).
    void SetDefaultButton(int result);
    // The average character size the layout was computed from.
    QSize AverageChar() const { return FAverageChar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* FMessage = nullptr;
    QLabel* FIcon = nullptr;
    QList<QPushButton*> FButtons;
    QPushButton* FCancelButton = nullptr;
    qint32 FHelpContext = -1;
    QSize FAverageChar;
};

// Shows the message centred on the screen and answers the modal result of the pressed button.
int MsgDlgShow(const QString& text, quint8 type, quint16 buttons, qint32 helpContext = -1);
// The same with the dialog's top left corner at (x, y); centred when either is negative.
int MsgDlgShowAt(const QString& text, quint8 type, quint16 buttons, qint32 x, qint32 y, qint32 helpContext = -1);

// MsgDlgShow with another default button than Yes or OK, for questions whose safe answer is No.
int MsgDlgShowDefault(const QString& text, quint8 type, quint16 buttons, int defaultResult);

// Reads the eight button captions and the four titles from the language (done by every show).
void LoadDialogTexts();
// Average width of the letters A-Z a-z (integer division) and the text height, in pixels.
QSize MeasureAverageChar(const QFontMetrics& metrics);
// The dialog's font: the platform's default font at 8 points.
QFont MsgDlgFont();

// A test's stand-in for the user: it gets the built dialog instead of it being shown and
// answers the modal result (it may press keys or buttons on the dialog and return its
// result()). Pass an empty function to remove it.
using TMsgDlgResponder = std::function<int(TMsgDlgForm& dialog)>;
void SetMsgDlgResponder(TMsgDlgResponder responder);
