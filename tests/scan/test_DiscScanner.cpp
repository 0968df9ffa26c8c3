// The scanning dialog over a real run: Stop and the title bar's close box in both phases.
#include "ScanUiSupport.h"

#include "scan/DiscScanner.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The dialog with hooks at the moments a user could act: a hit while walking, a written file.
class TTestDialog : public TfDiscScanner {
public:
    using TfDiscScanner::TfDiscScanner;
    // OnWalkHit fires once: std::exchange clears it before the call, so re-entering ScanFolder
    // does not fire it again.
    std::function<void()> OnWalkHit, OnWritten;
    QString SeenCaption;
    int MaxSeen = -1;
    void ScanFolder(const QString& folder) override
    {
        TfDiscScanner::ScanFolder(folder);
        // The caption is recorded after the base class has handled the folder.
        SeenCaption = windowTitle();
        if (Run().Phase() == TDiscScanRun::TPhase::Walking && OnWalkHit)
            std::exchange(OnWalkHit, nullptr)();
    }
    void ScanProgressMax(int max) override
    {
        TfDiscScanner::ScanProgressMax(max);
        // MaxSeen stays at -1 until the base reports a maximum.
        MaxSeen = max;
    }
    void ProcessMessages() override
    {
        TfDiscScanner::ProcessMessages();
        // OnWritten runs after each pass of message processing, which tests count as written
        // files.
        if (OnWritten)
            OnWritten();
    }
};

class DialogTest : public ScanCatalogTest {
protected:
    void SetUp() override
    {
        ScanCatalogTest::SetUp();
        // The responder records each question's text and answers with Answer, so a test can script
        // Yes or No.
        SetMsgDlgResponder([this](TMsgDlgForm& dlg) {
            Questions << dlg.Message()->text();
            return Answer;
        });
    }
    void TearDown() override
    {
        // The responder is cleared because its lambda captures this fixture.
        SetMsgDlgResponder({});
        ScanCatalogTest::TearDown();
    }
    std::unique_ptr<TDiscScanRun> NewRun(const QStringList& paths)
    {
        TScanJob job;
        job.Mask = "*.mp3";
        job.Paths = paths;
        return std::make_unique<TDiscScanRun>(*FTree, job);
    }
    int Answer = mrYes;
    QStringList Questions;
};

TEST_F(DialogTest, StopWhileWalkingKeepsTheDialogOpenUntilClosed)
{
    for (int i = 0; i < 5; ++i)
        Put(QString("M/%1.mp3").arg(i));
    auto run = NewRun({"D:\\M"});
    auto dlg = std::make_unique<TTestDialog>(*run);
    // Stop is clicked on the first walk hit, and the default answer Yes confirms it.
    dlg->OnWalkHit = [&] { dlg->btnStop->click(); };
    dlg->show();
    ASSERT_TRUE(SpinUntil([&] { return run->WalkStopped(); }));
    Drain();
    EXPECT_EQ(Questions, QStringList{"Opravdu chcete předčasně ukončit načítání disku?"});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->btnStop->isEnabled());
    EXPECT_EQ(dlg->SeenCaption, "Načítám disk D:\\M");
    EXPECT_EQ(run->Phase(), TDiscScanRun::TPhase::Walking);
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    dlg.reset();
    run.reset();
    Drain();
    // After a stop while walking and the dialog closed, neither a disk nor a file row is written.
    EXPECT_EQ(Count("disks"), 0);
    EXPECT_EQ(Count("files"), 0);
}

TEST_F(DialogTest, ClosingFromTheTitleBarWhileWalkingEndsTheSearchSafely)
{
    for (int i = 0; i < 30; ++i)
        Put(QString("M/%1/%2.mp3").arg(i % 5).arg(i));
    auto run = NewRun({"D:\\M"});
    auto dlg = std::make_unique<TTestDialog>(*run);
    // Closing from the title bar while walking asks no question.
    dlg->OnWalkHit = [&] { dlg->close(); };
    dlg->exec();
    EXPECT_TRUE(Questions.isEmpty());
    // The dialog and the run go while the worker may still be inside the tree.
    dlg.reset();
    run.reset();
    Drain();
    EXPECT_EQ(Count("disks"), 0);
}

TEST_F(DialogTest, StopWhileInsertingEndsAfterTheCurrentFile)
{
    for (int i = 0; i < 8; ++i)
        Put(QString("M/%1.mp3").arg(i));
    auto run = NewRun({"D:\\M"});
    TTestDialog dlg(*run);
    int written = 0;
    dlg.OnWritten = [&] {
        if (++written == 3)
            dlg.btnStop->click();
    };
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.MaxSeen, 7);
    EXPECT_EQ(Questions.size(), 1);
    // Three files are written before the confirmed stop ends the run.
    EXPECT_EQ(Count("files"), 3);
    // The disk's scanned column is set even for a stopped run.
    EXPECT_FALSE(Value("select scanned from disks").isNull());

    // Closing from the title bar while writing stops the same way, without a question.
    Questions.clear();
    // A lowercase drive letter names the same disk; 3 earlier rows plus 2 written make 5.
    auto second = NewRun({"d:\\M"});
    TTestDialog dlg2(*second);
    written = 0;
    dlg2.OnWritten = [&] {
        if (++written == 2)
            dlg2.close();
    };
    EXPECT_EQ(dlg2.exec(), QDialog::Accepted);
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Count("files"), 5);
}

TEST_F(DialogTest, NoAnswerToStopGoesOn)
{
    for (int i = 0; i < 4; ++i)
        Put(QString("M/%1.mp3").arg(i));
    Answer = mrNo;
    auto run = NewRun({"D:\\M"});
    TTestDialog dlg(*run);
    dlg.OnWritten = [&] {
        // Stop is clicked only while no question has been asked yet; answering No lets all four
        // files be written.
        if (Questions.isEmpty())
            dlg.btnStop->click();
    };
    dlg.exec();
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(Count("files"), 4);
}

// The whole road through the dialog host: existing disk question, unstored paths told once.
TEST_F(DialogTest, DialogRoadAsksAndReports)
{
    Put("M/a.mp3");
    Put(QString(120, 'y') + "/b.mp3");
    AddDisks(*FTree, {"D:\\M"}, "*.mp3");
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Count("files"), 1);
    Answer = mrNo;
    AddDisks(*FTree, {"D:\\M"}, "*.mp3");
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith("Tento disk se již v databázi nachází."));
    EXPECT_EQ(Count("disks"), 1);

    Questions.clear();
    // Only the folder named by the 120 y's produces a question naming it, and both paths end as
    // disks.
    AddDisks(*FTree, {"D:\\" + QString(120, 'y'), "D:\\M"}, "*.mp3");
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].contains("D:\\" + QString(120, 'y')));
    EXPECT_EQ(Count("disks"), 2);
}

// Questions look like questions, and one whose Yes deletes rows waits for a deliberate Yes.
TEST_F(DialogTest, QuestionsShowTheQuestionIconAndDeletingOnesDefaultToNo)
{
    Put("M/a.mp3");
    AddDisks(*FTree, {"D:\\M"}, "*.mp3");
    ASSERT_EQ(Count("files"), 1);
    QStringList titles;
    QList<int> defaults;
    SetMsgDlgResponder([&](TMsgDlgForm& dlg) {
        titles << dlg.windowTitle();
        // A default button's ModalResult property is recorded, and 0 stays when no button is the
        // default.
        int def = 0;
        for (QPushButton* b : dlg.Buttons())
            if (b->isDefault())
                def = b->property("ModalResult").toInt();
        defaults << def;
        return mrNo;
    });
    AddDisks(*FTree, {"D:\\M"}, "*.mp3"); // the disk is there: update instead?
    Remove("M/a.mp3");
    ASSERT_EQ(FView->topLevelItemCount(), 1);
    UpdateDisk(*FTree, FView->topLevelItem(0), "*.mp3"); // no file found: remove them all?
    EXPECT_EQ(titles, (QStringList{QString::fromUtf8("Potvrzení"), QString::fromUtf8("Potvrzení")}));
    // The update question defaults to Yes; the one whose Yes deletes rows defaults to No, and No
    // keeps the file row.
    EXPECT_EQ(defaults, (QList<int>{mrYes, mrNo}));
    EXPECT_EQ(Count("files"), 1);
}

} // namespace
