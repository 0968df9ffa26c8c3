/*
 * Guarded runs a callable and returns true when it finishes; when it throws, the test expects
 * false and a one-button dialog titled Chyba showing the exception's what() text, or a fixed Czech
 * message for any other thrown value.
 */
#include "lang/AppError.h"
#include "lang/Msgdlg.h"

#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <stdexcept>

namespace {

TEST(AppErrorTest, GuardedShowsTheTextAndTheProgramGoesOn)
{
    EnsureTestApp();
    QStringList texts;
    QStringList titles;
    // The responder answers each dialog at once, so nothing waits for a user.
    SetMsgDlgResponder([&](TMsgDlgForm& dlg) {
        texts << dlg.Message()->text();
        titles << dlg.windowTitle();
        EXPECT_EQ(dlg.Buttons().size(), 1);
        return 1;
    });
    int after = 0;
    EXPECT_TRUE(Guarded([&] { ++after; }));
    EXPECT_FALSE(Guarded([] { throw std::runtime_error("Dataset is closed"); }));
    EXPECT_FALSE(Guarded([] { throw 42; }));
    EXPECT_TRUE(Guarded([&] { ++after; }));
    SetMsgDlgResponder({});
    EXPECT_EQ(after, 2);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Dataset is closed"));
    EXPECT_EQ(texts[1], QStringLiteral("Neznámá chyba."));
    EXPECT_EQ(titles[0], QStringLiteral("Chyba"));
}

} // namespace
