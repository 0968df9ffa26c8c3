/*
 * Sets up main-window tests over a real catalog and real files. SetUp makes the folder layout,
 * copies one test MP3 to every file, and writes the catalog through a short-lived TDM. It then
 * names that catalog in the ini file and creates the main window, which opens it at startup. Every
 * message dialog goes through a responder that records its text and answers it. The helpers find
 * tree nodes and list rows by their text, select rows, read the playlist relative to the program
 * folder, and pump the event loop. InsertFarDisc rewrites the drive table so that E: appears.
 */
#pragma once

// The main window over a real catalog whose disk "Rock CD" (scanned as D:\, serial 1A2B3C4D)
// lies on drive D: (a folder of the program folder) with real MP3 files:
//   D:\Music\Rock       a.mp3 (popularity 2), b.mp3 (3), c.mp3 (4)
//   D:\Music\Rock\Live  live1.mp3, live2.mp3
//   D:\Music\Empty      no files
// and the disk "Far CD" (scanned as E:\, serial 0BADF00D, no drive E: yet) with
//   E:\Songs            x.mp3, y.mp3  (the files are kept in "far" of the program folder)
// Messages are recorded in FMessages and answered by FAnswer (default: the default button).
#include "app/Main.h"
#include "app/SetupObj.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "lang/Msgdlg.h"
#include "player/Player.h"
#include "player/Playlist.h"

#include "tests/support/MainWindowFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <functional>

// These let gtest print QString and QStringList values as readable text in failure messages; a
// list is shown with its items joined by " | ".
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" | ").toStdString() << ']'; }

// A player that only records what it is told.
class TRecordingPlayer : public TCustomPlayer {
public:
    // FLog is kept by reference, so the caller's list must outlive the player; volume is only what
    // GetVolume reports (-1 by default). The base class's timer is stopped so it does not tick
    // during a test.
    explicit TRecordingPlayer(QStringList& log, int volume = -1) : FLog(log), FVolume(volume)
    {
        FPlaylist = std::make_unique<TPlaylist>(QString());
        FTimer->stop();
    }
    // These succeed without doing anything and log nothing; only the transport commands,
    // SetPosition, PlayIndex, SetVolume and Refresh leave entries in the log.
    void SetActive(bool) override {}
    void UpdateStatus(bool) override {}
    bool PlayFile(const QString&) override { return true; }
    bool PlayList(QStringList&) override { return true; }
    bool AddFile(const QString&) override { return true; }
    bool AddList(QStringList&) override { return true; }
    void Play() override { FLog << "Play"; }
    void Stop() override { FLog << "Stop"; }
    void Pause() override { FLog << "Pause"; }
    void Next() override { FLog << "Next"; }
    void Previous() override { FLog << "Previous"; }
    // Entries carry their argument as text, e.g. SetPosition(30) logs "SetPosition 30", so tests
    // compare plain strings.
    void SetPosition(int seconds) override { FLog << QString("SetPosition %1").arg(seconds); }
    void PlayIndex(int index) override { FLog << QString("PlayIndex %1").arg(index); }
    void SetVolume(int volume) override { FLog << QString("SetVolume %1").arg(volume); }
    int GetVolume() override { return FVolume; }
    void Refresh() override { FLog << "Refresh"; }
    void MoveEntry(int, int) override {}
    void DeleteEntry(int) override {}
    void ClearList() override {}

private:
    QStringList& FLog;
    int FVolume;
};

class PlayTest : public MainWindowTest {
protected:
    // The base fixture gets the Rock CD's serial, the same value the DISKS row below is given.
    PlayTest() : MainWindowTest(QStringLiteral("1A2B3C4D")) {}

    void SetUp() override
    {
        // If the base SetUp failed fatally, going on would work in an unprepared folder.
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The answer is chosen in this order: FAnswer when it is set, then the ModalResult
        // property of the button marked default, and mrCancel when no button is default.
        SetMsgDlgResponder([this](TMsgDlgForm& dlg) {
            FMessages << dlg.Message()->text();
            if (FAnswer)
                return FAnswer(dlg.Message()->text());
            for (QPushButton* b : dlg.Buttons())
                if (b->isDefault())
                    return b->property("ModalResult").toInt();
            return mrCancel;
        });
        // mkpath also makes the parents, so "disk/Music/Rock/Live" gives disk, disk/Music and
        // disk/Music/Rock; a failed ASSERT ends SetUp.
        for (const char* dir : {"disk/Music/Rock/Live", "disk/Music/Empty", "far/Songs"})
            ASSERT_TRUE(QDir(FAppDir.path()).mkpath(dir));
        // QFile::copy fails when the target exists, so this relies on a fresh program folder; the
        // failing name is streamed with the assertion.
        for (const char* f : {"disk/Music/Rock/a.mp3", "disk/Music/Rock/b.mp3", "disk/Music/Rock/c.mp3",
                              "disk/Music/Rock/Live/live1.mp3", "disk/Music/Rock/Live/live2.mp3", "far/Songs/x.mp3",
                              "far/Songs/y.mp3"})
            ASSERT_TRUE(QFile::copy(ZARN_TEST_DATA "/cbr128.mp3", FAppDir.filePath(f))) << f;
        // The catalog and the ini naming it must exist before Start, whose startup open reads
        // them.
        MakeCatalog();
        Start();
    }

    void MakeCatalog()
    {
        QString path;
        ASSERT_TRUE(CreateCatalog(path));
        // DM points at this local module only while the rows are inserted, and is reset to null
        // before the local is destroyed.
        TDM dm;
        DM = &dm;
        ASSERT_TRUE(dm.OpenCatalog(path));
        RockDisk = InsertRow("insert into DISKS (NAME, SERIAL, PATH) values ('Rock CD', '1A2B3C4D', 'D:\\')", {});
        const int root = Folder("Rock CD", "D:\\", 0, RockDisk);
        const int music = Folder("Music", "D:\\Music", root, 0);
        // Live is catalogued before Rock: a lower folder id than its parent.
        Live = Folder("Live", "D:\\Music\\Rock\\Live", 0, 0);
        Rock = Folder("Rock", "D:\\Music\\Rock", music, 0);
        // Binds PARENTID=Rock and ID=Live; Rock's id is known only after its insert, which comes
        // after Live's.
        ExecSQL("update FOLDERS set PARENTID=? where ID=?", QVariantList{Rock, Live});
        Empty = Folder("Empty", "D:\\Music\\Empty", music, 0);
        // The files go in out of name order (c before b, live2 before live1), so insertion order
        // and name order differ.
        FileA = File(Rock, RockDisk, "a.mp3", 2);
        File(Rock, RockDisk, "c.mp3", 4);
        File(Rock, RockDisk, "b.mp3", 3);
        File(Live, RockDisk, "live2.mp3", 3);
        File(Live, RockDisk, "live1.mp3", 3);
        // No drive E: exists until InsertFarDisc writes one.
        FarDisk = InsertRow("insert into DISKS (NAME, SERIAL, PATH) values ('Far CD', '0BADF00D', 'E:\\')", {});
        const int farRoot = Folder("Far CD", "E:\\", 0, FarDisk);
        Songs = Folder("Songs", "E:\\Songs", farRoot, 0);
        File(Songs, FarDisk, "x.mp3", 3);
        File(Songs, FarDisk, "y.mp3", 3);
        dm.CloseCatalog();
        DM = nullptr;
        // RecentCatalog names the new file; Start then asserts that the opened catalog left DM
        // connected.
        QFile ini(FAppDir.filePath("Zarn.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Setup]\nRecentCatalog=" + path.toUtf8() + "\n");
    }
    // A nonzero disk makes a disk's root folder (IDDISK, no PARENTID); otherwise the folder hangs
    // below parent.
    int Folder(const char* name, const char* path, int parent, int disk)
    {
        if (disk)
            return InsertRow("insert into FOLDERS (NAME, PATH, IDDISK) values (?, ?, ?)",
                             QVariantList{QString::fromUtf8(name), QString::fromUtf8(path), disk});
        return InsertRow("insert into FOLDERS (NAME, PATH, PARENTID) values (?, ?, ?)",
                         QVariantList{QString::fromUtf8(name), QString::fromUtf8(path), parent});
    }
    // Every file gets DURATION 2; PATH is the bare name, relative to its folder.
    int File(int folder, int disk, const QString& name, int popularity)
    {
        return InsertRow("insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, POPULARITY) values (?, ?, ?, 2, ?)",
                         QVariantList{folder, disk, name, popularity});
    }
    void Start()
    {
        // The window is not kept here; the lines after it reach it only through fMain.
        new TfMain;
        DM = new TDM;
        fMain->OpenStartupCatalog();
        ASSERT_TRUE(DM->Connected());
        ASSERT_NE(fMain->Player(), nullptr);
    }

    // The drive table with E: holding the far disc (the disc "arrives").
    void InsertFarDisc(const QString& serial = QStringLiteral("0BADF00D"))
    {
        // D: and E: point into the program folder with the serials given; a serial other than the
        // default makes E: hold a different disc than the catalog expects. The Type values are
        // passed as they stand.
        WriteDrivesIni(FAppDir.filePath("drives.ini"),
                       "[C]\nRoot=/\n[D]\nRoot=" + FAppDir.filePath("disk") + "\nType=2\nSerial=1A2B3C4D\n[E]\nRoot="
                           + FAppDir.filePath("far") + "\nType=5\nSerial=" + serial + "\n");
    }

    // Searches the whole tree for an exact text; the first match wins, and null means none.
    QTreeWidgetItem* Node(const QString& text) const
    {
        const auto found = fMain->TreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Only top-level rows are checked, by their exact file name; null when none matches.
    QTreeWidgetItem* Row(const QString& name) const
    {
        for (int i = 0; i < fMain->ListView->topLevelItemCount(); ++i)
            if (RowItem(fMain->ListView->topLevelItem(i))->FileName == name)
                return fMain->ListView->topLevelItem(i);
        return nullptr;
    }
    // Selects these rows of the list for the node, the list having the focus.
    void SelectRows(const QString& node, const QStringList& names)
    {
        fMain->TreeView->setCurrentItem(Node(node));
        fMain->ListView->clearSelection();
        for (const QString& n : names) {
            QTreeWidgetItem* r = Row(n);
            // A failing ASSERT here only leaves this helper, so the caller carries on unless it
            // checks HasFatalFailure.
            ASSERT_NE(r, nullptr) << n.toStdString();
            r->setSelected(true);
        }
        fMain->ListView->setFocus();
    }
    // The player's list as names relative to the program folder.
    QStringList Played() const
    {
        // An item at <program folder>/disk/Music/Rock/a.mp3 becomes "disk/Music/Rock/a.mp3".
        QStringList names;
        for (const QString& p : fMain->Player()->Playlist().Items())
            names << QDir(FAppDir.path()).relativeFilePath(p);
        return names;
    }
    // Polls every 5 ms while processing events; a timeout is not a failure, so the caller must
    // check the condition itself.
    static void WaitFor(const std::function<bool()>& done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    // FMessages collects every message text in order; a null FAnswer leaves the answer to the
    // default button.
    QStringList FMessages;
    std::function<int(const QString&)> FAnswer;
    // The ids are 0 until MakeCatalog sets them.
    int RockDisk = 0, FarDisk = 0, Rock = 0, Live = 0, Empty = 0, Songs = 0, FileA = 0;
};
