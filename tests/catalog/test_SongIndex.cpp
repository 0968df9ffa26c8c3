#include "tests/support/CatalogFixture.h"

#include "catalog/SongIndex.h"

#include <set>

namespace {

std::set<QString> Titles(const QList<TSongHit>& hits)
{
    std::set<QString> titles;
    for (const TSongHit& h : hits)
        titles.insert(h.Title);
    return titles;
}

class SongIndexTest : public CatalogTest {
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        FDisk = InsertRow("insert into DISKS (NAME, SERIAL, PATH) values ('Klasika 1', '1234ABCD', 'E:\\')", {});
        FFolder = InsertRow("insert into FOLDERS (NAME, PATH, IDDISK) values ('E:\\', 'E:\\', ?)", FDisk);
        FSub = InsertRow("insert into FOLDERS (NAME, PATH, PARENTID) values ('Dvořák', 'E:\\Dvořák', ?)", FFolder);
        ASSERT_GT(FSub, 0);
    }
    int AddFile(const QString& title, const QString& artist, const QString& album, const QString& name, int folder = 0)
    {
        return InsertRow("insert into FILES (IDFOLDER, IDDISK, PATH, TITLE, ARTIST, ALBUM, DURATION) "
                         "values (?, ?, ?, ?, ?, ?, 125)",
                         QVariantList{folder ? folder : FSub, FDisk, name, title, artist, album});
    }
    // The titles found with the word table and by reading every file; both must agree.
    std::set<QString> Find(const QString& text)
    {
        const std::set<QString> indexed = Titles(FindSongs(DM, text));
        QList<TSongHit> hits;
        TSongSearch scan(DM, text, false);
        while (scan.Fetch(hits, 1000)) {
        }
        EXPECT_TRUE(scan.LastError.isEmpty()) << scan.LastError.toStdString();
        EXPECT_EQ(Titles(hits), indexed) << "scan and index differ for " << text.toStdString();
        return indexed;
    }
    int FDisk = 0, FFolder = 0, FSub = 0;
};

TEST(SongWordsTest, FoldingDropsCaseAndAccents)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Dvořák", "dvorak"},          {"ŽLUŤOUČKÝ KŮŇ", "zlutoucky kun"}, {"Łódź", "lodz"},
        {"Straße", "strasse"},         {"Ångström", "angstrom"},           {"ﬁn", "fin"},
        {"tab\tand\nline", "tab and line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldForSearch(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}

// Each typed word must begin a word of one of the four texts; a typed word with other characters
// than letters and digits must begin a space-separated word as written.
TEST(SongWordsTest, TypedWordsBeginWordsOfTheFile)
{
    const QString title = QString::fromUtf8("Symfonie č. 9 „Z Nového světa“");
    const QString artist = QString::fromUtf8("Antonín Dvořák");
    const QString album = QString::fromUtf8("Rock'n'Roll 100% _live_ back\\slash");
    const QString file = QStringLiteral("01_Largo.mp3");
    const struct {
        const char* typed;
        bool found;
    } cases[] = {
        {"dvorak", true},        {"DVOŘÁK", true},      {"dvo", true},          {"vorak", false},
        {"dvorak largo", true},  {"dvorak bach", false}, {"novy", false},       {"noveho svet", true},
        {"100%", true},          {"100", true},          {"%", false},          {"100%%", false},
        {"_live_", true},        {"live", true},         {"_", true},           {"rock'n'roll", true},
        {"n'roll", false},       {"'", false},           {"back\\slash", true}, {"\\slash", false},
        {"slash", true},         {"01_largo", true},     {"largo", true},       {"mp3", true},
        {"a' or '1'='1", false}, {"select", false},      {"„z", true},          {"9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesTypedWords(TypedWords(QString::fromUtf8(c.typed)), title, artist, album, file), c.found)
            << c.typed;
}

TEST_F(SongIndexTest, FindsByAnyOfTheFourTextsWithDiscAndPath)
{
    AddFile("Largo", QString::fromUtf8("Antonín Dvořák"), QString::fromUtf8("Z Nového světa"), "02 Largo.mp3");
    AddFile("Humoreska", QString::fromUtf8("Antonín Dvořák"), "Klavír", "humoreska.mp3");
    AddFile("Vltava", QString::fromUtf8("Bedřich Smetana"), QString::fromUtf8("Má vlast"), "vltava.mp3", FFolder);
    EXPECT_EQ(Find("dvorak"), (std::set<QString>{"Largo", "Humoreska"}));
    EXPECT_EQ(Find("Dvořák vlt"), std::set<QString>{});
    EXPECT_EQ(Find("ma vlast"), std::set<QString>{"Vltava"});
    EXPECT_EQ(Find("humo.mp3"), std::set<QString>{});
    EXPECT_EQ(Find("humoreska.mp3"), std::set<QString>{"Humoreska"});
    EXPECT_EQ(Find("   "), std::set<QString>{});

    const QList<TSongHit> hits = FindSongs(DM, QStringLiteral("vltava"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].DiskName, "Klasika 1");
    EXPECT_EQ(hits[0].DiskID, FDisk);
    EXPECT_EQ(hits[0].Path, "E:\\vltava.mp3");
    EXPECT_EQ(hits[0].Duration, 125);
    EXPECT_EQ(FindSongs(DM, QStringLiteral("largo")).value(0).Path, QString::fromUtf8("E:\\Dvořák\\02 Largo.mp3"));
}

// Quotes, percent signs, underscores, backslashes and SQL words are searched for as typed.
TEST_F(SongIndexTest, SpecialCharactersFindExactlyWhatWasTyped)
{
    for (const char* title : {"50% off", "50 percent", "a_b", "ab", "back\\slash", "back", "it's", "it is",
                              "select * from files", "x' or '1'='1", "drop table FILES;"})
        AddFile(QString::fromUtf8(title), "", "", "x.mp3");
    const struct {
        const char* typed;
        std::set<QString> titles;
    } cases[] = {
        {"50%", {"50% off"}},
        {"%", {}},
        {"a_b", {"a_b"}},
        {"_", {}},
        {"back\\", {"back\\slash"}},
        {"\\", {}},
        {"it's", {"it's"}},
        {"'", {"x' or '1'='1"}}, // its word "'1'='1" begins with one
        {"select *", {"select * from files"}},
        {"x' or '1'='1", {"x' or '1'='1"}},
        {"drop table files;", {"drop table FILES;"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(QString::fromUtf8(c.typed)), c.titles) << c.typed;
    // The tables are still there.
    EXPECT_EQ(Value("select count(*) from FILES").toInt(), 11);
}

// Whatever writes the files (this program, an older one, another connection), the next search
// sees the change.
TEST_F(SongIndexTest, IndexFollowsAddUpdateRenameAndRemove)
{
    const int id = AddFile("Largo", "Dvořák", "", "largo.mp3");
    EXPECT_EQ(Find("largo"), std::set<QString>{"Largo"});
    AddFile("Rondo", "Mozart", "", "rondo.mp3");
    EXPECT_EQ(Find("rondo"), std::set<QString>{"Rondo"});
    ASSERT_TRUE(ExecSQL("update FILES set TITLE = 'Lento', ARTIST = 'Janáček' where ID = ?", id));
    EXPECT_EQ(Find("largo"), std::set<QString>{"Lento"}); // by its file name
    EXPECT_EQ(Find("dvorak"), std::set<QString>{});
    EXPECT_EQ(Find("janacek"), std::set<QString>{"Lento"});
    ASSERT_TRUE(ExecSQL("update FILES set PATH = 'pomalu.mp3' where ID = ?", id));
    EXPECT_EQ(Find("largo"), std::set<QString>{});
    EXPECT_EQ(Find("pomalu"), std::set<QString>{"Lento"});
    ASSERT_TRUE(ExecSQL("update FILES set POPULARITY = 5 where ID = ?", id));
    EXPECT_EQ(Value("select count(*) from FIND_CHANGED").toInt(), 0); // no note for other columns
    ASSERT_TRUE(ExecSQL("delete from FILES where ID = ?", id));
    EXPECT_EQ(Find("pomalu"), std::set<QString>{});
    EXPECT_EQ(Value("select count(*) from FIND_WORDS where IDFILE = ?", id).toInt(), 0);
}

// A catalog that had files before it had a word table (or one of another layout) gets the table
// built on its first search.
TEST_F(SongIndexTest, OlderCatalogIsIndexedOnFirstUse)
{
    AddFile("Largo", "Dvořák", "", "largo.mp3");
    EXPECT_EQ(Find("largo"), std::set<QString>{"Largo"});
    // An index of another version: made afresh.
    ASSERT_TRUE(ExecSQL("update FIND_INFO set VERSION = 0"));
    ASSERT_TRUE(ExecSQL("delete from FIND_WORDS"));
    AddFile("Rondo", "Mozart", "", "rondo.mp3");
    TSongIndex index(DM);
    EXPECT_TRUE(index.Prepare()) << index.LastError().toStdString();
    EXPECT_EQ(index.Pending(), 2);
    EXPECT_EQ(Find("l r"), std::set<QString>{});
    EXPECT_EQ(Find("largo"), std::set<QString>{"Largo"});
    EXPECT_EQ(Find("mozart"), std::set<QString>{"Rondo"});
    // Every file's words are there once.
    EXPECT_EQ(Value("select count(*) from FIND_WORDS where WORD = ?", "largo").toInt(), 1);
}

// A word table of the earlier layout (longer words, written by a procedure) is made afresh. A
// big catalog gets it built in slices: a file changed or removed while that runs, and a build
// cut short, leave no stale word behind.
TEST_F(SongIndexTest, EarlierLayoutIsBuiltAfreshAndChangesDuringTheBuildAreKept)
{
    for (const char* step :
         {"create table FIND_INFO (VERSION integer not null)", "insert into FIND_INFO (VERSION) values (1)",
          "create table FIND_CHANGED (IDFILE integer not null)",
          "create table FIND_WORDS (IDFILE integer not null, WORD varchar(40) character set UTF8 not null)",
          "create index FIND_WORDS_WORD on FIND_WORDS (WORD)",
          "create procedure FIND_PUT (ID integer, WORDS varchar(8000) character set UTF8) as "
          "begin delete from FIND_WORDS where IDFILE = : ID; end",
          "insert into FIND_WORDS (IDFILE, WORD) values (1, 'stale')", "create table NUMS (R integer not null)"})
        ASSERT_TRUE(ExecSQL(step)) << step << ": " << LastSQLError().toStdString();
    for (int i = 1; i <= 50; ++i)
        ASSERT_TRUE(ExecSQL("insert into NUMS (R) values (?)", i));
    ASSERT_TRUE(ExecSQL("insert into FILES (IDFOLDER, IDDISK, PATH, TITLE, ARTIST, ALBUM) "
                        "select ?, ?, a.R || '-' || b.R || '.mp3', 'Song ' || a.R, 'Band ' || b.R, "
                        "'(Live) Supercalifragilisticexpialidocious' from NUMS a cross join NUMS b",
                        QVariantList{FSub, FDisk}));
    const int first = Value("select min(ID) from FILES").toInt(), last = Value("select max(ID) from FILES").toInt();
    const auto inactive = [this] {
        return Value("select count(*) from RDB$INDICES where RDB$RELATION_NAME = 'FIND_WORDS' and RDB$INDEX_INACTIVE = 1")
            .toInt();
    };

    TSongIndex index(DM);
    ASSERT_TRUE(index.Prepare()) << index.LastError().toStdString();
    EXPECT_TRUE(index.Building());
    EXPECT_EQ(index.Pending(), 2500);
    EXPECT_FALSE(index.Refresh(0)); // the first slice
    ASSERT_TRUE(ExecSQL("update FILES set TITLE = 'Renamed' where ID = ?", first));
    ASSERT_TRUE(ExecSQL("delete from FILES where ID = ?", last));
    // Slice by slice, as the window works, until every file is written: the caller gets its
    // turn before the long step that makes the indexes.
    while (!index.Finishing()) {
        ASSERT_TRUE(index.Usable()) << index.LastError().toStdString();
        EXPECT_FALSE(index.Refresh(0));
    }
    EXPECT_EQ(inactive(), 2);
    EXPECT_TRUE(index.Refresh(INT_MAX)) << index.LastError().toStdString();
    EXPECT_FALSE(index.Building());
    EXPECT_FALSE(index.Finishing());
    EXPECT_EQ(inactive(), 0);
    const auto check = [&] {
        EXPECT_EQ(FindSongs(DM, QStringLiteral("song")).size(), 2498);
        EXPECT_EQ(FindSongs(DM, QStringLiteral("supercalifragilisticexpialidocious band 50")).size(), 98);
        EXPECT_EQ(FindSongs(DM, QStringLiteral("supercalifragilisticexpialidociou")).size(), 2499);
        EXPECT_EQ(FindSongs(DM, QStringLiteral("supercalifragilisticexpialidociousx")).size(), 0);
        EXPECT_EQ(FindSongs(DM, QStringLiteral("(live) 1-1.mp3")).size(), 1);
        EXPECT_EQ(Find("renamed"), std::set<QString>{"Renamed"});
        EXPECT_EQ(Find("stale"), std::set<QString>{});
        EXPECT_EQ(Value("select count(*) from FIND_WORDS where WORD = ?", "renamed").toInt(), 1);
        EXPECT_EQ(Value("select count(*) from FIND_WORDS where IDFILE = ?", last).toInt(), 0);
    };
    check();

    // A build dropped halfway (the program closed) starts over at the next search.
    ASSERT_TRUE(ExecSQL("update FIND_INFO set VERSION = 0"));
    {
        TSongIndex cut(DM);
        ASSERT_TRUE(cut.Prepare()) << cut.LastError().toStdString();
        EXPECT_TRUE(cut.Building());
        EXPECT_FALSE(cut.Refresh(0));
    }
    EXPECT_EQ(inactive(), 2);
    check();
    EXPECT_EQ(inactive(), 0);
}

TEST_F(SongIndexTest, EmptyCatalogGivesNoHits)
{
    EXPECT_EQ(Find("dvorak"), std::set<QString>{});
    QString error;
    EXPECT_TRUE(FindSongs(DM, QStringLiteral("x"), &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
}

// Many files: the refresh works in batches, and a search that is cut into slices gives every
// hit once.
TEST_F(SongIndexTest, ManyFilesInBatchesAndSlices)
{
    ASSERT_TRUE(ExecSQL("create table NUMS (R integer not null)"));
    for (int i = 1; i <= 40; ++i)
        ASSERT_TRUE(ExecSQL("insert into NUMS (R) values (?)", i));
    ASSERT_TRUE(ExecSQL("insert into FILES (IDFOLDER, IDDISK, PATH, TITLE, ARTIST) "
                        "select ?, ?, a.R || '-' || b.R || '.mp3', 'Song ' || a.R, 'Band ' || b.R "
                        "from NUMS a cross join NUMS b",
                        QVariantList{FSub, FDisk}));
    TSongIndex index(DM);
    ASSERT_TRUE(index.Prepare()) << index.LastError().toStdString();
    EXPECT_EQ(index.Pending(), 1600);
    EXPECT_FALSE(index.Refresh(0)); // one batch, and more to do
    EXPECT_TRUE(index.Usable()) << index.LastError().toStdString();
    EXPECT_TRUE(index.Refresh(INT_MAX)) << index.LastError().toStdString();
    EXPECT_EQ(index.Pending(), 0);
    EXPECT_EQ(FindSongs(DM, QStringLiteral("song")).size(), 1600);
    // "4" begins the song number, the band number or the file name of 2 * 40 + 2 * 40 - 4 files.
    EXPECT_EQ(FindSongs(DM, QStringLiteral("band 4")).size(), 156);
    TSongSearch search(DM, QStringLiteral("song"), true);
    QList<TSongHit> hits;
    int slices = 0;
    while (search.Fetch(hits, 0))
        ++slices;
    EXPECT_GT(slices, 1);
    EXPECT_EQ(hits.size(), 1600);
}

} // namespace
