// The disks overview, the duplicates and the exports over small catalogs made for each case.
#include "tests/support/CatalogFixture.h"

#include "catalog/CatalogExport.h"
#include "catalog/CatalogReports.h"
#include "catalog/TextFold.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Builds each catalog with direct SQL inserts. AddDisk also inserts a root folder with the disk's
// name and path and records its ID in FRoots. AddFolder sets only a parent and no disk, and
// AddFile fills the other text columns with fixed values.
class ReportsTest : public CatalogTest {
protected:
    int AddDisk(const QString& name, const QString& serial, const QString& path, const QVariant& scanned = {})
    {
        const int disk = InsertRow("insert into DISKS (NAME, SERIAL, PATH, SCANNED) values (?, ?, ?, ?)",
                                   QVariantList{name, serial, path, scanned});
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_GT(disk, 0);
        FRoots[disk] = InsertRow("insert into FOLDERS (IDDISK, NAME, PATH) values (?, ?, ?)", QVariantList{disk, name, path});
        return disk;
    }
    // Gives 0 for a disk not added through AddDisk.
    int Root(int disk) { return FRoots.value(disk); }
    int AddFolder(int parent, const QString& name, const QString& path)
    {
        return InsertRow("insert into FOLDERS (NAME, PATH, PARENTID) values (?, ?, ?)", QVariantList{name, path, parent});
    }
    int AddFile(int disk, int folder, const QString& name, const QString& artist, const QString& title, int duration,
                int size = 1000)
    {
        const int id = InsertRow("insert into FILES (IDDISK, IDFOLDER, PATH, ARTIST, TITLE, DURATION, FILESIZE, TRACK, "
                                 "ALBUM, GENRE, COMMENT) values (?, ?, ?, ?, ?, ?, ?, '0', '', '', '')",
                                 QVariantList{disk, folder, name, artist, title, duration, size});
        EXPECT_GT(id, 0);
        return id;
    }
    // Builds a path inside the fixture's temporary directory FDir.
    QString Temp(const QString& name) const { return FDir.path() + u'/' + name; }

    QHash<int, int> FRoots;
};

// RFC 4180 read back: fields, quotes, doubled quotes and line breaks inside quotes.
QList<QStringList> ReadCsv(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // A two-state scan. Inside quotes, a doubled quote adds one quote, a single quote ends
    // quoting, and anything else is kept, even CR LF. Outside quotes, a comma ends a field and CR
    // LF ends a row. For example, "a""b",c followed by CR LF gives one row ["a\"b", "c"].
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += u'"', ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field, field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field, field.clear();
            rows << row, row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last line without CR LF leaves its text in row or field; it is dropped from the result and
    // the check fails.
    EXPECT_TRUE(row.isEmpty() && field.isEmpty()) << "the last line has no CR LF";
    return rows;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Folding lowercases, strips accents and maps letters with no accent-free form, such as ß to "ss",
// Ł to "l" and Ø to "o". Digits and punctuation are kept, and an empty text stays empty.
TEST(TextFoldTest, CaseAndAccentsDoNotCount)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Dvořák", "dvorak"},       {"DVOŘÁK", "dvorak"},     {"Antonín Dvořák", "antonin dvorak"},
        {"Žluťoučký kůň", "zlutoucky kun"}, {"Łódź", "lodz"}, {"Straße", "strasse"},
        {"Øresund", "oresund"},     {"Beyoncé", "beyonce"},   {"AC/DC 100%", "ac/dc 100%"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldText(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}

TEST(GroupDuplicatesTest, SameSongOnSeveralDiscsWithinTwoSecondsOfTheShortest)
{
    // FileID, DiskID, FolderID, Duration, Artist, Title, FileName
    const std::vector<TSongFile> songs = {
        {1, 1, 0, 200, "Dvořák", "Largo", ""},
        {2, 2, 0, 202, "DVORAK", " largo ", ""},   // same song: folded, spaces trimmed, +2 s
        {3, 3, 0, 203, "Dvorak", "Largo", ""},     // 3 s over the shortest: a group of its own ...
        {4, 1, 0, 204, "dvorák", "LARGO", ""},     // ... with this one, on another disc
        {5, 1, 0, 200, "Dvořák", "Humoreska", ""}, // same disc only: no group
        {6, 1, 0, 201, "Dvořák", "Humoreska", ""},
        {7, 1, 0, 180, "", "Intro", ""},           // no artist: never a duplicate
        {8, 2, 0, 180, "", "Intro", ""},
        {9, 2, 0, 150, "Queen", "", ""},           // no title
        {10, 3, 0, 150, "Queen", "", ""},
        {11, 2, 0, 100, "Beatles", "Help", ""},
        {12, 3, 0, 101, "beatles", "help", ""},
        {13, 4, 0, 99, "Beatles", "Help", ""},
    };
    // Songs match on folded, trimmed artist and title, both non-empty, when they lie within 2 s of
    // the group's shortest and on more than one disc. Beatles Help at 99, 100 and 101 s forms one
    // group of three. Largo at 200 and 202 s forms another, and 203 s is 3 s over 200, so it pairs
    // with 204. Both Humoreska copies are on disc 1, so they form no group.
    const std::vector<std::vector<int>> groups = GroupDuplicates(songs);
    std::vector<std::vector<int>> ids;
    // GroupDuplicates returns indices into songs; mapping them to FileIDs lets the expectation
    // name files.
    for (const auto& g : groups) {
        ids.emplace_back();
        for (int i : g)
            ids.back().push_back(songs[size_t(i)].FileID);
    }
    // Biggest first; equal sizes by folded artist and title; within a group by duration.
    const std::vector<std::vector<int>> expected = {{13, 11, 12}, {1, 2}, {3, 4}};
    EXPECT_EQ(ids, expected);
}

TEST_F(ReportsTest, DisksOverviewSumsEachDisk)
{
    QList<TDiskOverviewRow> rows;
    QString error;
    // An empty catalog gives success and no rows.
    ASSERT_TRUE(ReadDisksOverview(rows, error)) << error.toStdString();
    EXPECT_TRUE(rows.isEmpty());

    const QDateTime when(QDate(2026, 3, 1), QTime(10, 30));
    const int a = AddDisk("MP3_01", "1A2B3C4D", "D:\\", when);
    const int b = AddDisk("Prázdný", "00000000", "E:\\Music");
    const int sub = AddFolder(Root(a), "Rock", "D:\\Rock");
    AddFile(a, Root(a), "1.mp3", "X", "Y", 100, 5000);
    AddFile(a, sub, "2.mp3", "X", "Z", 50, 3000);
    // Disk 999 has no row, so this file's size 7 and duration 7 appear in no total.
    AddFile(999, sub, "lost.mp3", "X", "Z", 7, 7); // a file of no disk counts nowhere

    ASSERT_TRUE(ReadDisksOverview(rows, error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].DiskID, a);
    EXPECT_EQ(rows[0].RootFolderID, Root(a));
    EXPECT_EQ(rows[0].Name, "MP3_01");
    EXPECT_EQ(rows[0].Serial, "1A2B3C4D");
    EXPECT_EQ(rows[0].Path, "D:\\");
    EXPECT_EQ(rows[0].Scanned, when);
    EXPECT_EQ(rows[0].Files, 2);
    // Disk a's totals are 5000 + 3000 bytes and 100 + 50 seconds, including the file in the
    // subfolder "Rock".
    EXPECT_EQ(rows[0].Size, 8000);
    EXPECT_EQ(rows[0].Duration, 150);
    EXPECT_EQ(rows[1].DiskID, b);
    EXPECT_EQ(rows[1].Name, QString::fromUtf8("Prázdný"));
    // A disk with no SCANNED value gives an invalid QDateTime, and a disk with no files gives zero
    // counts.
    EXPECT_FALSE(rows[1].Scanned.isValid());
    EXPECT_EQ(rows[1].Files, 0);
    EXPECT_EQ(rows[1].Size, 0);
}

TEST_F(ReportsTest, DuplicatesNameTheirDiscsAndPaths)
{
    QList<TDuplicateGroup> groups;
    QString error;
    ASSERT_TRUE(FindDuplicates(groups, error)) << error.toStdString();
    EXPECT_TRUE(groups.isEmpty());

    const int a = AddDisk("Disk A", "11111111", "D:\\");
    const int b = AddDisk("Disk B", "22222222", "E:\\Hudba");
    const int rock = AddFolder(Root(b), "Rock", "E:\\Hudba\\Rock");
    const int x = AddFile(a, Root(a), "largo.mp3", QString::fromUtf8("Antonín Dvořák"), "Largo", 300);
    const int y = AddFile(b, rock, "09 Largo.mp3", "antonin dvorak", "LARGO", 301);
    AddFile(b, rock, "other.mp3", "antonin dvorak", "Humoreska", 100);
    // Only the two Largo files match: their folded artists are equal and their durations are 300
    // and 301 s. Humoreska has no partner.
    ASSERT_TRUE(FindDuplicates(groups, error)) << error.toStdString();
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups[0].size(), 2);
    EXPECT_EQ(groups[0][0].FileID, x);
    EXPECT_EQ(groups[0][0].DiskName, "Disk A");
    // Path() joins the folder path and the file name, so the root "D:\" gets no second backslash.
    EXPECT_EQ(groups[0][0].Path(), "D:\\largo.mp3");
    EXPECT_EQ(groups[0][0].Artist, QString::fromUtf8("Antonín Dvořák"));
    EXPECT_EQ(groups[0][1].FileID, y);
    EXPECT_EQ(groups[0][1].DiskName, "Disk B");
    EXPECT_EQ(groups[0][1].Path(), "E:\\Hudba\\Rock\\09 Largo.mp3");
}

TEST_F(ReportsTest, CsvHoldsEveryColumnAndReadsBackExactly)
{
    // An empty catalog: the header alone.
    const QString file = Temp("catalog.csv");
    TExportResult r = ExportCatalogCSV(file);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Rows, 0);
    QList<QStringList> rows = ReadCsv(ReadAll(file));
    ASSERT_EQ(rows.size(), 1);
    // The empty catalog writes the header line alone, and it lists exactly CsvColumns.
    EXPECT_EQ(rows[0], CsvColumns());

    const int a = AddDisk("Disk, \"A\"", "1A2B3C4D", "D:\\");
    const int b = AddDisk("B", "22222222", "E:\\");
    // The text holds a comma, quotes, CR LF, a semicolon, a percent sign, underscores, a backslash
    // and apostrophes; it must survive quoting and come back unchanged.
    const QString tricky = QString::fromUtf8("Dvořák, \"Largo\"\r\nII. část; 100% _x_ \\ 'a'");
    const int f1 = AddFile(a, Root(a), "01 Largo.mp3", tricky, "Largo", 301, 4000);
    ASSERT_TRUE(ExecSQL("update FILES set COMMENT = ?, NOTES = null, POPULARITY = 1 where ID = ?", QVariantList{tricky, f1}));
    const int f2 = AddFile(b, Root(b), "x.mp3", "Queen", "", 5);

    r = ExportCatalogCSV(file);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Rows, 2);
    rows = ReadCsv(ReadAll(file));
    ASSERT_EQ(rows.size(), 3);
    const QStringList header = rows[0];
    // Looks up fields by header name, so the test does not depend on column order. A missing
    // column gives an empty string, since value(-1) is out of range.
    const auto at = [&](const QStringList& row, const char* column) { return row.value(header.indexOf(column)); };
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), header.size());
    EXPECT_EQ(at(rows[1], "DISK_NAME"), "Disk, \"A\"");
    EXPECT_EQ(at(rows[1], "DISK_SERIAL"), "1A2B3C4D");
    EXPECT_EQ(at(rows[1], "FOLDER_PATH"), "D:\\");
    EXPECT_EQ(at(rows[1], "ID"), QString::number(f1));
    EXPECT_EQ(at(rows[1], "PATH"), "01 Largo.mp3");
    EXPECT_EQ(at(rows[1], "ARTIST"), tricky);
    EXPECT_EQ(at(rows[1], "COMMENT"), tricky);
    EXPECT_EQ(at(rows[1], "DURATION"), "301");
    EXPECT_EQ(at(rows[1], "FILESIZE"), "4000");
    EXPECT_EQ(at(rows[1], "POPULARITY"), "1");
    EXPECT_EQ(at(rows[1], "NOTES"), "");
    // A NULL column, like the NULL NOTES above, becomes an empty field.
    EXPECT_EQ(at(rows[1], "FILEORDER"), ""); // NULL
    EXPECT_EQ(at(rows[2], "ID"), QString::number(f2));
    EXPECT_EQ(at(rows[2], "DISK_NAME"), "B");

    // One disk only.
    r = ExportCatalogCSV(file, b);
    ASSERT_TRUE(r.Ok);
    rows = ReadCsv(ReadAll(file));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(at(rows[1], "ID"), QString::number(f2));
}

TEST_F(ReportsTest, ExportThatCannotWriteSaysWhyAndKeepsTheOldFile)
{
    const int a = AddDisk("A", "1", "D:\\");
    AddFile(a, Root(a), "1.mp3", "X", "Y", 1);
    // A folder that is not there, and a folder in the place of the file.
    for (const QString& target : {Temp("no/such/folder/x.csv"), FDir.path()}) {
        const TExportResult r = ExportCatalogCSV(target);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Error.isEmpty());
        // The error starts with the target path in native separators.
        EXPECT_TRUE(r.Error.startsWith(QDir::toNativeSeparators(target))) << r.Error.toStdString();
    }

    // Stopped half-way: the file that was there stays as it was.
    const QString file = Temp("old.csv");
    QString error;
    ASSERT_TRUE(WriteWholeFile(file, "old", error)) << error.toStdString();
    for (int i = 0; i < 4500; ++i)
        AddFile(a, Root(a), QString::number(i), "X", "Y", 1);
    qint64 seenTotal = 0;
    // The callback receives rows done and the total, and returning false stops the export. The
    // total is 4501, the first file plus 4500 more, and the callback returns false once done
    // reaches 2000.
    const TExportResult r = ExportCatalogCSV(file, 0, [&](qint64 done, qint64 total) {
        seenTotal = total;
        return done < 2000;
    });
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(seenTotal, 4501);
    // The cancelled export leaves the earlier file content "old" unchanged.
    EXPECT_EQ(ReadAll(file), "old");
}

TEST_F(ReportsTest, M3UNamesCatalogPathsInTheGivenOrder)
{
    const int a = AddDisk("A", "1", "D:\\");
    const int rock = AddFolder(Root(a), "Rock", "D:\\Rock");
    const int f1 = AddFile(a, rock, "01 Largo.mp3", QString::fromUtf8("Dvořák"), "Largo", 301);
    const int f2 = AddFile(a, Root(a), "02.mp3", "", "", 0);
    QList<TM3UEntry> entries;
    QString error;
    // The unknown ID 12345 is dropped, and the entries follow the order of the given IDs.
    ASSERT_TRUE(M3UEntries({f2, 12345, f1}, entries, error)) << error.toStdString();
    ASSERT_EQ(entries.size(), 2);
    // Each entry is written as "#EXTINF:" with the duration and "artist - title", or the file name
    // when both are empty. A duration of 0 is written as -1, the line after it holds the full
    // path, and every line ends in CR LF.
    EXPECT_EQ(QString::fromUtf8(M3UText(entries)),
              QString::fromUtf8("#EXTM3U\r\n#EXTINF:-1,02.mp3\r\nD:\\02.mp3\r\n"
                                "#EXTINF:301,Dvořák - Largo\r\nD:\\Rock\\01 Largo.mp3\r\n"));
}
