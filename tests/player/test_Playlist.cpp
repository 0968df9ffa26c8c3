/*
 * Checks TPlaylist: how Move and Delete keep the current mark on its song, the rules for the
 * current index, loading m3u text with an optional "#POS:" line, saving with CRLF line ends, and
 * failed saves. The PlaylistFile fixture gives each test its own temporary folder. Write puts raw
 * bytes into list.m3u there, and Read returns a file's bytes, so tests can compare exact file
 * contents.
 */
#include "player/Playlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds n distinct paths named from the letter 'a' on; for example, Names(3) gives "/m/a.mp3",
// "/m/b.mp3" and "/m/c.mp3".
QStringList Names(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("/m/%1.mp3").arg(char('a' + i));
    return list;
}

class PlaylistFile : public ::testing::Test {
protected:
    // Write and Read depend on the folder, so a failed temporary folder stops the test here.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    // Always the same name, truncated on open, so each call replaces the previous content; f
    // closes when it goes out of scope, before the caller opens the file.
    QString Write(const QByteArray& bytes)
    {
        const QString name = FDir.filePath("list.m3u");
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return name;
    }
    QByteArray Read(const QString& name)
    {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir FDir;
};

} // namespace

// The mark stays on the song that was current; the stored index follows it.
TEST(Playlist, MoveAndDeleteKeepTheCurrentSong)
{
    enum Op { Move, Delete };
    struct Case {
        const char* name;
        int count;
        int current; // stored index before (-1: none)
        Op op;
        // For Move, a is the source and b the target; Delete uses only a.
        int a, b;
        int expected; // stored index after
    };
    // Worked rows: in "move later entry before current", a,b,c,d with mark 1 (b) and a move of 3
    // to 0 gives d,a,b,c, so b and the mark end at 2; in "delete current: next becomes current",
    // deleting 1 of four leaves index 1 on the former entry 2.
    const Case cases[] = {
        {"move current forward", 4, 0, Move, 0, 2, 2},
        {"move current back", 4, 3, Move, 3, 1, 1},
        {"move earlier entry past current", 4, 1, Move, 0, 2, 0},
        {"move later entry before current", 4, 1, Move, 3, 0, 2},
        {"move onto current from before", 4, 2, Move, 0, 2, 1},
        {"move onto current from after", 4, 2, Move, 3, 2, 3},
        {"move around current, not crossing", 4, 0, Move, 1, 3, 0},
        {"move with no mark marks the first song's new place", 3, -1, Move, 0, 2, 2},
        {"move from outside ignored", 3, 1, Move, 5, 0, 1},
        {"move to outside ignored", 3, 1, Move, 0, -1, 1},
        {"move onto itself", 3, 1, Move, 1, 1, 1},
        {"delete current: next becomes current", 4, 1, Delete, 1, 0, 1},
        {"delete current last: first becomes current", 3, 2, Delete, 2, 0, 0},
        {"delete earlier entry", 3, 2, Delete, 0, 0, 1},
        {"delete later entry", 3, 0, Delete, 2, 0, 0},
        {"delete last remaining entry", 1, 0, Delete, 0, 0, -1},
        {"delete with no mark", 3, -1, Delete, 0, 0, 0},
        {"delete outside ignored", 3, 1, Delete, 3, 0, 1},
        {"delete negative ignored", 3, 1, Delete, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlaylist list(QString{});
        const QStringList names = Names(c.count);
        list.Assign(names);
        list.SetCurrent(c.current);
        // With no mark GetCurrent falls back to entry 0, so the "no mark" rows track the first
        // song.
        const QString currentSong = list.GetEntry(list.GetCurrent());
        if (c.op == Move)
            list.Move(c.a, c.b);
        else
            list.Delete(c.a);
        // CurrentField is the stored mark and may be -1; GetCurrent is the fallback view.
        EXPECT_EQ(list.CurrentField(), c.expected);
        // The song at GetCurrent (the mark, or entry 0 without one) is gone after its own delete,
        // so the name check is skipped; "delete with no mark" deletes 0 and lands here.
        const bool currentDeleted = c.op == Delete && c.a == (c.current < 0 ? 0 : c.current);
        if (!currentDeleted) {
            EXPECT_EQ(list.GetEntry(list.GetCurrent()), currentSong);
        }
    }
}

TEST(Playlist, CurrentIndexRules)
{
    TPlaylist list(QString{});
    EXPECT_EQ(list.GetCurrent(), -1);
    list.Add("a");
    list.Add("b");
    list.Add("c");
    EXPECT_EQ(list.CurrentField(), -1);
    EXPECT_EQ(list.GetCurrent(), 0); // entries but no mark: the first counts
    // Out of range for three entries, so the mark stays unset.
    list.SetCurrent(5);
    EXPECT_EQ(list.CurrentField(), -1);
    list.SetCurrent(2);
    EXPECT_EQ(list.GetCurrent(), 2);
    // -1 does not clear the mark; it stays on 2.
    list.SetCurrent(-1);
    EXPECT_EQ(list.GetCurrent(), 2);
    list.Add("d"); // adding leaves the mark
    EXPECT_EQ(list.GetCurrent(), 2);
    // Indexes outside the list give an empty string, not an error.
    EXPECT_EQ(list.GetEntry(4), QString());
    EXPECT_EQ(list.GetEntry(-1), QString());
    list.Clear();
    EXPECT_EQ(list.GetCurrent(), -1);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PlaylistFile, LoadsWhatItReads)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool readPosition;
        QStringList entries;
        int current;
    };
    // The position counts only when asked for and inside the list: "#POS:2" with two entries,
    // negative, non-numeric or overflowing values all leave -1.
    const Case cases[] = {
        {"position only", "#POS:3\r\n", true, {}, -1},
        {"position and three paths", "#POS:1\r\n/a.mp3\r\n/b.mp3\r\n/c.mp3\r\n", true, {"/a.mp3", "/b.mp3", "/c.mp3"}, 1},
        {"position ignored when not asked", "#POS:1\r\n/a.mp3\r\n/b.mp3\r\n", false, {"/a.mp3", "/b.mp3"}, -1},
        {"position past the end", "#POS:2\r\n/a.mp3\r\n/b.mp3\r\n", true, {"/a.mp3", "/b.mp3"}, -1},
        {"negative position", "#POS:-7\n/a.mp3\n", true, {"/a.mp3"}, -1},
        {"position not a number", "#POS:x1\n/a.mp3\n/b.mp3\n", true, {"/a.mp3", "/b.mp3"}, -1},
        {"huge position", "#POS:99999999999999999999\n/a.mp3\n", true, {"/a.mp3"}, -1},
        {"first line is a path", "/a.mp3\n/b.mp3\n", true, {"/a.mp3", "/b.mp3"}, -1},
        {"mixed line ends, no final end", "/a\r/b\n/c\r\n/d", false, {"/a", "/b", "/c", "/d"}, -1},
        {"blanks kept, empty line is an entry", " /a.mp3 \r\n\r\n/b.mp3\r\n", false, {" /a.mp3 ", "", "/b.mp3"}, -1},
        {"comments with blanks and tabs dropped", "#EXTM3U\n  #EXTINF:1,x\n\t#c\n/a.mp3\n", false, {"/a.mp3"}, -1},
        {"utf-8 names and a byte order mark", "\xef\xbb\xbf#POS:0\n/Dvo\xc5\x99\xc3\xa1k.mp3\n", true, {QString::fromUtf8("/Dvo\xc5\x99\xc3\xa1k.mp3")}, 0},
        {"junk bytes", QByteArray("\x00\x01#\xff\n\xff\xfe\n/a\n", 11), true, {QString(2, QChar(0xFFFD)), "/a"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlaylist list(Write(c.bytes));
        list.SetCurrent(0);
        // Load returns the position it applied, and that must match the stored mark.
        EXPECT_EQ(list.Load(c.readPosition), c.current);
        EXPECT_EQ(list.Items(), c.entries);
        EXPECT_EQ(list.CurrentField(), c.current);
    }
}

TEST_F(PlaylistFile, MissingFileKeepsEntries)
{
    // The file does not exist, so Load reports -1 and leaves the assigned entries as they were.
    TPlaylist list(FDir.filePath("none.m3u"));
    list.Assign({"/a", "/b"});
    list.SetCurrent(1);
    EXPECT_EQ(list.Load(true), -1);
    EXPECT_EQ(list.Items(), QStringList({"/a", "/b"}));
}

TEST_F(PlaylistFile, SaveWritesPositionAndCrLfAndReadsBack)
{
    // LF input with a leading blank and a final empty entry; Save must keep both and rewrite every
    // line with CRLF.
    const QString name = Write("#POS:1\n/a.mp3\n /b.mp3\n\n");
    TPlaylist list(name);
    list.Load(true);
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(Read(name), QByteArray("#POS:1\r\n/a.mp3\r\n /b.mp3\r\n\r\n"));

    // An empty list still writes the position line, with -1.
    TPlaylist empty(FDir.filePath("other.m3u"));
    ASSERT_TRUE(empty.Save());
    EXPECT_EQ(Read(FDir.filePath("other.m3u")), QByteArray("#POS:-1\r\n"));

    // Saving under another name leaves list's own file alone; loading the copy gives back position
    // 1 and the same entries.
    list.Save(FDir.filePath("copy.m3u"));
    TPlaylist copy(FDir.filePath("copy.m3u"));
    EXPECT_EQ(copy.Load(true), 1);
    EXPECT_EQ(copy.Items(), list.Items());
}

// A failed save leaves the previous file whole and says so instead of throwing.
TEST_F(PlaylistFile, FailedSaveKeepsTheOldFile)
{
    const QString name = Write("#POS:0\r\n/old.mp3\r\n");
    TPlaylist list(name);
    list.Assign({"/new.mp3"});
    // The temporary file cannot be renamed onto a folder.
    QDir(FDir.path()).mkdir("folder.m3u");
    // The target name is taken by a folder, so the save must fail and report false.
    EXPECT_FALSE(list.Save(FDir.filePath("folder.m3u")));
    EXPECT_TRUE(QFileInfo(FDir.filePath("folder.m3u")).isDir());
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList({"list.m3u"})); // no temporary left
    EXPECT_EQ(Read(name), QByteArray("#POS:0\r\n/old.mp3\r\n"));
    // Missing parent folders also make Save return false.
    TPlaylist nowhere(FDir.filePath("no/such/folder/list.m3u"));
    EXPECT_FALSE(nowhere.Save());
}
