/*
 * Checks the message dialog the way the program shows it. Each test registers an answer with
 * TDialogAnswers and then calls Show or MsgDlgShow. The answer runs inside the dialog's modal loop
 * once the TMsgDlgForm is up, and it either measures the layout or presses a button or key.
 * Expected geometry is rebuilt by TUnits from the dialog's font, so it is checked against dialog
 * units computed apart from the dialog's own code. SetUp must export a temporary runtime folder
 * before any dialog appears, and tests that change the language or the application title put them
 * back themselves.
 */
#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/AppDir.h"

#include "tests/support/DialogAnswers.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The pixel values of the layout constants for a font: dialog units are a quarter of the
// average width of the 52 Latin letters and an eighth of the line height, measured here apart
// from the dialog's own measuring.
struct TUnits {
    // The width is the truncated average advance of the 52 letters and the height is the full line
    // height; letters totalling 312 px give a width of 6.
    QSize averageChar;
    int hMargin, vMargin, hSpacing, vSpacing, buttonWidth, buttonHeight, buttonSpacing;
    explicit TUnits(const QFont& font)
    {
        const QFontMetrics fm(font);
        averageChar = QSize(fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52,
                            fm.height());
        // Horizontal units are quarters of the average width, rounded; with a width of 6, h(50) =
        // 75, h(8) = 12 and h(4) = 6.
        const auto h = [&](int v) { return qRound(v * averageChar.width() / 4.0); };
        // Vertical units are eighths of the line height; with a height of 16, v(14) = 28, v(6) =
        // 12 and v(8) = 16.
        const auto v = [&](int n) { return qRound(n * averageChar.height() / 8.0); };
        hMargin = h(8), vMargin = v(6), hSpacing = h(8), vSpacing = v(8);
        buttonWidth = h(50), buttonHeight = v(14), buttonSpacing = h(4);
    }
};

class MsgDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApp();
        // Stops the test if the temporary folder could not be made, so no invalid path is
        // exported.
        ASSERT_TRUE(FRuntime.isValid());
        FEnv.Set("ZARN_RUNTIME_DIR", FRuntime.path().toUtf8()); // a waiting message registers there
    }
    // Runs after every test body and fails it for any expected dialog that never appeared.
    void TearDown() override { FDialogs.Finish(); }

    // Shows the message as the program does and hands the dialog, once up, to check().
    template <typename F>
    int Show(const QString& text, quint8 type, quint16 buttons, F check, int x = -1, int y = -1)
    {
        // The answer must be registered first, because the show call blocks until the dialog
        // closes and the answer runs while it is modal.
        FDialogs.Expect<TMsgDlgForm>([&](TMsgDlgForm& dlg) {
            check(dlg);
            // Closes the dialog with result 0 after the checks, so the show call returns even when
            // check only measured.
            dlg.done(0);
        });
        // An x of -1 centres the dialog; PlacementCentredOrAtThePoint shows this holds even when y
        // is given.
        return MsgDlgShowAt(text, type, buttons, x, y, -1);
    }

    QTemporaryDir FRuntime;
    TEnvGuard FEnv;
    TDialogAnswers FDialogs;
};

// The answers themselves: a dialog that never came and one the answer left open each fail the
// test; the open one is closed so that the test goes on.
TEST_F(MsgDlgTest, AnswersFailForADialogThatNeverCameOrStayedOpen)
{
    // A local set of answers, so that its failures are caught by EXPECT_NONFATAL_FAILURE instead
    // of failing this test through the fixture's Finish.
    TDialogAnswers answers;
    answers.Expect<TMsgDlgForm>([](TMsgDlgForm& dlg) { dlg.done(mrOk); });
    // No dialog is shown, so Finish must report the expected one as missing.
    EXPECT_NONFATAL_FAILURE(answers.Finish(), "expected a TMsgDlgForm that never came");

    // An empty answer leaves the dialog open; the failure is reported, and the dialog is closed so
    // MsgDlgShow can return.
    answers.Expect<TMsgDlgForm>([](TMsgDlgForm&) {});
    EXPECT_NONFATAL_FAILURE(MsgDlgShow(QStringLiteral("?"), mtConfirmation, mbOK), "the answer left the TMsgDlgForm open");
    EXPECT_EQ(answers.Answered(), 1);
    answers.Finish();
}

TEST_F(MsgDlgTest, ShortQuestionIsAsWideAsItsButtonRow)
{
    Show(QStringLiteral("Ok?"), mtConfirmation, mbYesNo, [](TMsgDlgForm& dlg) {
        const TUnits u(dlg.font());
        EXPECT_EQ(dlg.AverageChar(), u.averageChar);
        // Two buttons with one gap between them; with the units above the row is 2*75 + 6 = 156
        // and the dialog is 12 + 156 + 12 = 180 wide.
        const int row = 2 * u.buttonWidth + u.buttonSpacing;
        EXPECT_EQ(dlg.width(), 2 * u.hMargin + row);
        ASSERT_EQ(dlg.Buttons().size(), 2);
        // The 32-pixel icon is taller than one short line, so the button row starts below the icon
        // plus one vertical spacing.
        EXPECT_EQ(dlg.Buttons()[0]->geometry(), QRect(u.hMargin, u.vMargin + 32 + u.vSpacing, u.buttonWidth, u.buttonHeight));
        EXPECT_EQ(dlg.Buttons()[1]->x(), u.hMargin + u.buttonWidth + u.buttonSpacing);
        EXPECT_EQ(dlg.height(), 32 + u.buttonHeight + u.vSpacing + 2 * u.vMargin);
        ASSERT_NE(dlg.Icon(), nullptr);
        EXPECT_EQ(dlg.Icon()->geometry(), QRect(u.hMargin, u.vMargin, 32, 32));
        EXPECT_EQ(dlg.Message()->x(), u.hMargin + u.hSpacing + 32);
        // No language file is loaded, so the title and captions are the built-in Czech texts.
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Potvrzení"));
        EXPECT_EQ(dlg.Buttons()[0]->text(), QStringLiteral("&Ano"));
        EXPECT_EQ(dlg.Buttons()[1]->text(), QStringLiteral("&Ne"));
        EXPECT_EQ(dlg.font().pointSize(), 8);
    });
}

TEST_F(MsgDlgTest, LongTextWrapsAtHalfTheScreen)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("slovo%1 ").arg(i);
    // Half the primary screen's width is the cap for the message width.
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    Show(text, mtInformation, mbOK, [&](TMsgDlgForm& dlg) {
        const TUnits u(dlg.font());
        const QFontMetrics fm(dlg.font());
        EXPECT_LE(dlg.Message()->width(), half);
        // The lower bound proves the wrapped text fills most of the allowed width instead of
        // breaking early.
        EXPECT_GT(dlg.Message()->width(), half / 2);
        EXPECT_GE(dlg.Message()->height(), 2 * fm.height());
        // The width is the message, the spacing, the 32-pixel icon and two margins.
        EXPECT_EQ(dlg.width(), dlg.Message()->width() + u.hSpacing + 2 * u.hMargin + 32);
        EXPECT_EQ(dlg.height(), dlg.Message()->height() + u.buttonHeight + u.vSpacing + 2 * u.vMargin);
    });
}

// Whatever the text, the dialog and its buttons stay on the screen: a path without spaces
// wraps inside itself, a long list scrolls. The message itself is kept as given.
TEST_F(MsgDlgTest, MessagesWithLongPathsAndListsStayOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QString path = QStringLiteral("/media");
    for (int i = 0; i < 60; ++i)
        path += QStringLiteral("/SlozkaCislo%1").arg(i);
    QString list;
    for (int i = 0; i < 400; ++i)
        list += QStringLiteral("D:\\Hudba\\Album %1\n").arg(i);
    struct Case {
        const char* what;
        QString text;
        bool scrolls;
    } cases[] = {
        {"a long path", QStringLiteral("Katalog \"%1.gdb\" se nepodařilo otevřít.").arg(path), false},
        {"a word longer than a line", QString(500, u'x'), false},
        {"a long list", QStringLiteral("Tyto disky se nepodařilo uložit:\n") + list, true},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case it came from.
        SCOPED_TRACE(c.what);
        Show(c.text, mtError, mbOK, [&](TMsgDlgForm& dlg) {
            const QFontMetrics fm(dlg.font());
            // The text is compared as given: wrapping must come from the layout, not from breaks
            // inserted into the string.
            EXPECT_EQ(dlg.Message()->text(), c.text);
            EXPECT_LE(dlg.width(), screen.width() * 3 / 4);
            EXPECT_LE(dlg.height(), screen.height());
            EXPECT_LE(dlg.Message()->width(), screen.width() / 2);
            EXPECT_GE(dlg.Message()->height(), 2 * fm.height()) << "wrapped";
            ASSERT_EQ(dlg.Buttons().size(), 1);
            // The single button must lie wholly inside the dialog, which means it is reachable
            // even for the long list.
            EXPECT_TRUE(dlg.rect().contains(dlg.Buttons()[0]->geometry()));
            // Only the long list should get a child named MessageScroll.
            EXPECT_EQ(dlg.findChild<QWidget*>("MessageScroll") != nullptr, c.scrolls);
        });
    }
}

TEST_F(MsgDlgTest, LineBreaksGiveLinesAndTheIconKeepsTheMinimumHeight)
{
    Show(QStringLiteral("první řádek\r\ndruhý"), mtError, mbOK, [](TMsgDlgForm& dlg) {
        const QFontMetrics fm(dlg.font());
        // A CR LF pair becomes a single line break.
        EXPECT_EQ(dlg.Message()->text(), QStringLiteral("první řádek\ndruhý"));
        // Exactly two lines, measured with the same wrap flag the label uses.
        EXPECT_EQ(dlg.Message()->height(), fm.boundingRect(QRect(0, 0, 10000, 0), Qt::TextWordWrap, QStringLiteral("a\nb")).height());
        const TUnits u(dlg.font());
        // The icon's 32 pixels are the minimum height of the message area.
        EXPECT_EQ(dlg.height(), qMax(dlg.Message()->height(), 32) + u.buttonHeight + u.vSpacing + 2 * u.vMargin);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Chyba"));
    });
}

TEST_F(MsgDlgTest, CustomTypeHasNoIconAndTheApplicationTitle)
{
    // The title is global and is reset to the program's own title at the end of the test.
    SetApplicationTitle(QStringLiteral("Zarn | Artist - Song"));
    const QString text = QStringLiteral("A message long enough to be wider than one button");
    Show(text, mtCustom, mbOK, [](TMsgDlgForm& dlg) {
        const TUnits u(dlg.font());
        EXPECT_EQ(dlg.Icon(), nullptr);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zarn | Artist - Song"));
        // Without an icon, the message starts at the left margin.
        EXPECT_EQ(dlg.Message()->x(), u.hMargin);
        EXPECT_EQ(dlg.width(), 3 * u.hMargin + dlg.Message()->width());
        // Without the icon's 32-pixel minimum, a one-line message leaves the dialog shorter.
        EXPECT_LT(dlg.height(), 32 + u.buttonHeight + u.vSpacing + 2 * u.vMargin);
    });
    SetApplicationTitle(QStringLiteral("Zarn"));
}

TEST_F(MsgDlgTest, PlacementCentredOrAtThePoint)
{
    // An explicit point places the dialog's top-left corner there.
    Show(QStringLiteral("x"), mtWarning, mbOK, [](TMsgDlgForm& dlg) { EXPECT_EQ(dlg.pos(), QPoint(30, 40)); }, 30, 40);
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Centred as placed, before the window system adds its frame.
    Show(QStringLiteral("x"), mtWarning, mbOK, [&](TMsgDlgForm& dlg) {
        // The frame offset is the gap between the client area and the frame; centring happens
        // before the frame exists, so the allowed error is that offset plus one pixel.
        const QPoint frame = dlg.geometry().topLeft() - dlg.frameGeometry().topLeft();
        EXPECT_LE(qAbs(dlg.geometry().center().x() - centre.x()), frame.x() + 1);
        EXPECT_LE(qAbs(dlg.geometry().center().y() - centre.y()), frame.y() + 1);
    }, -1, 40);
}

TEST_F(MsgDlgTest, EveryButtonAnswersItsModalResult)
{
    // Each single button must close the dialog with its own modal result, for example mbYes with 6
    // and mbCancel with 2.
    struct Row {
        quint16 bit;
        const char* caption;
        int result;
    } rows[] = {
        {mbYes, "&Ano", 6}, {mbNo, "&Ne", 7}, {mbOK, "&OK", 1}, {mbCancel, "&Storno", 2},
        {mbAbort, "&Konec", 3}, {mbRetry, "Znov&u", 4}, {mbIgnore, "&Ignorovat", 5}, {mbAll, "&Vše", 8},
    };
    for (const Row& r : rows) {
        FDialogs.Expect<TMsgDlgForm>([&](TMsgDlgForm& dlg) {
            ASSERT_EQ(dlg.Buttons().size(), 1);
            EXPECT_EQ(dlg.Buttons()[0]->text(), QString::fromUtf8(r.caption));
            dlg.Buttons()[0]->click();
        });
        EXPECT_EQ(MsgDlgShow(QStringLiteral("?"), mtConfirmation, r.bit), r.result) << r.caption;
    }
    // All nine in bit order; bits above 8 make nothing.
    Show(QStringLiteral("?"), mtWarning, 0xFFFF, [](TMsgDlgForm& dlg) {
        // A mask of 0xFFFF yields nine buttons; the higher bits add none.
        ASSERT_EQ(dlg.Buttons().size(), 9);
        EXPECT_EQ(dlg.Buttons()[0]->text(), QStringLiteral("&Ano"));
        EXPECT_EQ(dlg.Buttons()[8]->text(), QStringLiteral("&Nápověda"));
        dlg.Buttons()[8]->click(); // help does not close the dialog
        EXPECT_TRUE(dlg.isVisible());
    });
}

// Enter, Esc and the close box, as the user would use them.
TEST_F(MsgDlgTest, KeysAndCloseBox)
{
    struct Row {
        const char* name;
        quint16 buttons;
        int key; // 0: the close box
        int result; // 0: the dialog stays open
    } rows[] = {
        {"OK/Cancel Enter", mbOKCancel, Qt::Key_Return, mrOk},
        {"OK/Cancel Esc", mbOKCancel, Qt::Key_Escape, mrCancel},
        {"Yes/No Enter", mbYesNo, Qt::Key_Return, mrYes},
        {"Yes/No Esc", mbYesNo, Qt::Key_Escape, mrNo},
        {"Yes/No/Cancel Esc", mbYesNoCancel, Qt::Key_Escape, mrNo},
        {"OK Esc does nothing", mbOK, Qt::Key_Escape, 0},
        {"close box", mbYesNo, 0, mrCancel},
    };
    for (const Row& r : rows) {
        FDialogs.Expect<TMsgDlgForm>([&](TMsgDlgForm& dlg) {
            if (r.key)
                QTest::keyClick(&dlg, Qt::Key(r.key));
            else
                dlg.close();
            // The dialog may stay open only in rows whose result is 0.
            EXPECT_EQ(dlg.isVisible(), r.result == 0) << r.name;
            // Clicks the first button so the modal call returns; for mbOK that gives mrOk, which
            // is why the check below expects mrOk when the row's result is 0.
            if (dlg.isVisible())
                dlg.Buttons()[0]->click();
        });
        const int result = MsgDlgShow(QStringLiteral("?"), mtConfirmation, r.buttons);
        EXPECT_EQ(result, r.result ? r.result : int(mrOk)) << r.name;
    }
}

TEST_F(MsgDlgTest, CaptionsAndTitlesComeFromTheLanguage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("english.lng"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file defines only two keys, so every other text must fall back to the built-in Czech
    // one.
    f.write("[Strings]\nDlgYes=&Yes\nDlgConfirm=Confirm\n");
    f.close();
    TLang english(path);
    TLang* saved = Lang;
    // Lang is a global; it is restored before the last Show, which checks that the Czech caption
    // comes back.
    Lang = &english;
    Show(QStringLiteral("?"), mtConfirmation, mbYesNo, [](TMsgDlgForm& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Confirm"));
        EXPECT_EQ(dlg.Buttons()[0]->text(), QStringLiteral("&Yes"));
        // Ne is missing from the file and falls back to Czech.
        EXPECT_EQ(dlg.Buttons()[1]->text(), QStringLiteral("&Ne"));
    });
    Lang = saved;
    Show(QStringLiteral("?"), mtConfirmation, mbYesNo, [](TMsgDlgForm& dlg) {
        EXPECT_EQ(dlg.Buttons()[0]->text(), QStringLiteral("&Ano"));
    });
}

} // namespace
