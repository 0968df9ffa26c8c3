#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>

// Answers the modal dialogs a test expects, in the order it expects them, as each comes up, and
// counts the answers. Finish() fails the test for every expected dialog that never came, so a
// check written inside an answer cannot pass by not running. An answer that leaves its dialog
// open fails the test and the dialog is closed, so no test waits for ever. Other modal windows
// (a progress dialog that closes by itself) are left alone.
//
// Make it a member of the fixture and call Finish() in TearDown (the destructor does it too):
// its timer ends with the test and cannot answer the next test's dialog.
class TDialogAnswers {
public:
    TDialogAnswers()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    }
    ~TDialogAnswers() { Finish(); }
    TDialogAnswers(const TDialogAnswers&) = delete;
    TDialogAnswers& operator=(const TDialogAnswers&) = delete;

    // The next dialog to come up is a D; `answer` checks it and closes it (accept, reject, a
    // button's click).
    template <typename D>
    void Expect(std::function<void(D&)> answer)
    {
        FPending.push_back({D::staticMetaObject.className(), [answer](QWidget* w) {
                                auto* d = qobject_cast<D*>(w);
                                if (d)
                                    answer(*d);
                                return d != nullptr;
                            }});
        FTimer.start();
    }
    // How many dialogs have been answered so far.
    int Answered() const { return FAnswered; }
    // Fails the test for each expected dialog that never came, and stops answering.
    void Finish()
    {
        FTimer.stop();
        for (const TPending& p : FPending)
            ADD_FAILURE() << "expected a " << p.Type << " that never came";
        FPending.clear();
    }

private:
    struct TPending {
        std::string Type;
        std::function<bool(QWidget*)> Answer;
    };

    static void Close(QWidget* w)
    {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || FPending.empty())
            return;
        const std::string type = w->metaObject()->className();
        if (!FPending.front().Answer(w))
            return;
        FPending.pop_front();
        if (FPending.empty())
            FTimer.stop();
        ++FAnswered;
        if (QApplication::activeModalWidget() == w && w->isVisible()) {
            ADD_FAILURE() << "the answer left the " << type << " open";
            Close(w);
        }
    }

    QTimer FTimer;
    std::deque<TPending> FPending;
    int FAnswered = 0;
};
