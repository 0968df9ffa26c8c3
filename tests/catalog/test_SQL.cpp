#include "tests/support/CatalogFixture.h"

#include "catalog/FbBridge.h"
#include "catalog/SQLScript.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <unistd.h>

TEST_F(CatalogTest, ExecSQLResults)
{
    QVariant r = 5;
    EXPECT_TRUE(ExecSQL("update files set TITLE = 'x' where ID = -1", {}, r));
    EXPECT_TRUE(r.isNull() || !r.isValid());
    r = 5;
    EXPECT_TRUE(ExecSQL("select TITLE from files", {}, r));
    EXPECT_FALSE(r.isValid());
    EXPECT_FALSE(ExecSQL("selec nothing", {}, r));
    EXPECT_EQ(r, QVariant(SQL_ERROR));
    EXPECT_TRUE(LastSQLError().contains("Token unknown")) << LastSQLError().toStdString();

    TMySQL direct(DM);
    EXPECT_FALSE(direct.Exec("select * from nosuchtable", {}, r));
    EXPECT_TRUE(direct.LastError.contains("NOSUCHTABLE")) << direct.LastError.toStdString();
    EXPECT_FALSE(direct.Exec("insert into files (DURATION) values (?)", "not a number", r));
    EXPECT_TRUE(IsSQLError(r));
}

TEST_F(CatalogTest, ParametersBindInOrderOfAppearance)
{
    const QString czech = QString::fromUtf8("Příliš žluťoučký kůň – 'úpěl'");
    ASSERT_TRUE(ExecSQL("insert into files (IDFOLDER, IDDISK, PATH, TITLE, TRACK, FILESIZE) "
                        "values (:IDFOLDER, :IDDISK, :PATH, :TITLE, :TRACK, :FILESIZE)",
                        QVariantList{7, 3, "a:b.mp3", czech, 12, QVariant()}));
    TMyQuery q;
    q.Open("select IDFOLDER, IDDISK, PATH, TITLE, TRACK, FILESIZE from files where TITLE = :T and PATH like '%:b%'", czech);
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("idfolder"), QVariant(7));
    EXPECT_EQ(q.FieldByName("IDDISK").toInt(), 3);
    EXPECT_EQ(q.FieldByName("PATH").toString(), "a:b.mp3");
    EXPECT_EQ(q.FieldByName("TITLE").toString(), czech);
    EXPECT_EQ(q.FieldByName("TRACK").toString(), "12"); // an integer sent to a text column
    EXPECT_TRUE(q.FieldByName("FILESIZE").isNull());
    q.Next();
    EXPECT_TRUE(q.Eof());

    // Counts and sums come back as 64-bit integers, timestamps as date-times.
    EXPECT_EQ(Value("select count(*) from files").typeId(), QMetaType::LongLong);
    EXPECT_EQ(Value("select sum(IDFOLDER) from files").toLongLong(), 7);
    const QDateTime when(QDate(2026, 12, 12), QTime(15, 4, 5));
    ASSERT_TRUE(ExecSQL("insert into disks (NAME, SCANNED) values ('d', ?)", when));
    EXPECT_EQ(Value("select SCANNED from disks").toDateTime(), when);
}

// Values of every kind the program binds come back as they went in, whatever the column type.
TEST_F(CatalogTest, ParameterTypesRoundTrip)
{
    ASSERT_TRUE(ExecSQL("create table KINDS (FLAG boolean, N integer, R double precision, D date, "
                        "T timestamp, BIG bigint, S varchar(20))")) << LastSQLError().toStdString();
    const QDateTime when(QDate(1999, 12, 31), QTime(23, 59, 58, 120));
    const qlonglong big = (qlonglong(1) << 40) + 3;
    ASSERT_TRUE(ExecSQL("insert into KINDS values (?, ?, ?, ?, ?, ?, ?)",
                        QVariantList{true, false, 2.5, QDate(2026, 1, 2), when, big, qlonglong(-7)}))
        << LastSQLError().toStdString();
    TMyQuery q;
    q.Open("select * from KINDS");
    ASSERT_FALSE(q.Eof()) << q.LastError.toStdString();
    EXPECT_EQ(q.FieldByName("FLAG"), QVariant(true));
    EXPECT_EQ(q.FieldByName("N").toInt(), 0); // a flag into a number
    EXPECT_EQ(q.FieldByName("R").toDouble(), 2.5);
    EXPECT_EQ(q.FieldByName("D").toDate(), QDate(2026, 1, 2));
    EXPECT_EQ(q.FieldByName("T").toDateTime(), when);
    EXPECT_EQ(q.FieldByName("BIG").toLongLong(), big);
    EXPECT_EQ(q.FieldByName("S").toString(), "-7");
    q.Close();

    EXPECT_EQ(Value("select count(*) from KINDS where FLAG = ? and BIG = ?", QVariantList{true, big}).toInt(), 1);
    EXPECT_EQ(Value("select count(*) from KINDS where FLAG = ?", false).toInt(), 0);
    // Past the signed 64-bit range a number is refused, not stored wrapped round.
    QVariant r;
    EXPECT_FALSE(ExecSQL("update KINDS set BIG = ?", quint64(1) << 63, r));
    EXPECT_EQ(Value("select BIG from KINDS").toLongLong(), big);
    EXPECT_TRUE(ExecSQL("update KINDS set BIG = ?", quint64(5)));
    EXPECT_EQ(Value("select BIG from KINDS").toLongLong(), 5);
}

TEST_F(CatalogTest, QueryWalksAndFailsClosed)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ExecSQL("insert into folders (NAME) values (?)", QString("F%1").arg(i)));
    TMyQuery q;
    q.Open("select NAME from folders order by ID");
    QStringList names;
    for (q.First(); !q.Eof(); q.Next())
        names << q.FieldByName("NAME").toString();
    EXPECT_EQ(names, QStringList({"F0", "F1", "F2"}));
    EXPECT_THROW(q.FieldByName("NOPE"), EDatabaseError);
    q.Close();

    QString status;
    q.Open("select * from missing_table", {}, status);
    EXPECT_EQ(status, SQL_ERROR);
    EXPECT_FALSE(q.LastError.isEmpty());
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.First(), EDatabaseError);
    EXPECT_THROW(q.Eof(), EDatabaseError);
}

TEST_F(CatalogTest, LastIDFailsWithoutItsProcedure)
{
    ASSERT_TRUE(ExecSQL("drop procedure GET_FOLDERS_ID")) << LastSQLError().toStdString();
    EXPECT_EQ(DM->LastID(TDataset::Folders), -1);
    EXPECT_EQ(DM->LastID(TDataset::Disks), 0);
}

TEST_F(CatalogTest, OpenFailuresLeaveNothingAttached)
{
    QSignalSpy failed(DM, &TDM::OpenFailed);
    EXPECT_FALSE(DM->OpenCatalog(FDir.filePath("missing.gdb")));
    EXPECT_FALSE(DM->Connected());

    QFile junk(FDir.filePath("junk.gdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    EXPECT_FALSE(DM->OpenCatalog(junk.fileName()));

    ASSERT_TRUE(DM->OpenCatalog(FPath));
    ASSERT_TRUE(ExecSQL("drop table files"));
    EXPECT_FALSE(DM->OpenCatalog(FPath));
    EXPECT_FALSE(DM->Connected());
    EXPECT_EQ(failed.count(), 3);

    QVariant r;
    EXPECT_FALSE(ExecSQL("select 1 from rdb$database", {}, r)); // no catalog: an error, no crash
    DM->CloseCatalog();                                           // harmless when closed
}

// The prepared statements of texts with parameters: one per text while it works, a fresh one
// after a failure, and none kept past a full cache, a switch of catalogs or a change of metadata.
TEST_F(CatalogTest, PreparedStatementsAreReusedUntilTheyCannotBe)
{
    const QString insert = "insert into folders (NAME) values (?)";
    const QString byName = "select count(*) from folders where NAME = ?";
    ASSERT_EQ(DM->CachedStatementCount(), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ExecSQL(insert, QString("F%1").arg(i))) << LastSQLError().toStdString();
    EXPECT_EQ(DM->CachedStatementCount(), 1);
    EXPECT_EQ(Value(byName, "F2").toInt(), 1);
    EXPECT_EQ(DM->CachedStatementCount(), 2);

    // A failed run forgets its statement; the next run of the text prepares it again.
    EXPECT_FALSE(ExecSQL("insert into files (DURATION) values (?)", "not a number"));
    EXPECT_EQ(DM->CachedStatementCount(), 2);
    ASSERT_TRUE(ExecSQL("insert into files (DURATION) values (?)", 7));
    EXPECT_EQ(DM->CachedStatementCount(), 3);
    EXPECT_EQ(Value("select DURATION from files").toInt(), 7);

    // Past its size the cache starts afresh, and every text still runs.
    QStringList texts;
    for (int i = 0; i < 70; ++i)
        texts << QString("select count(*) + %1 from folders where NAME = ?").arg(i);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < texts.size(); ++i)
            ASSERT_EQ(Value(texts[i], "F1").toInt(), i + 1) << i;
    EXPECT_GT(DM->CachedStatementCount(), 0);
    EXPECT_LE(DM->CachedStatementCount(), 64);

    // Catalogs A, B, A: the same text runs on the catalog that is open, never on a statement
    // of the one before.
    QString other;
    ASSERT_TRUE(CreateCatalog(other));
    ASSERT_TRUE(DM->OpenCatalog(other));
    EXPECT_EQ(DM->CachedStatementCount(), 0);
    EXPECT_EQ(Value(byName, "F2").toInt(), 0);
    ASSERT_TRUE(ExecSQL(insert, QString("only in B")));
    ASSERT_TRUE(DM->OpenCatalog(FPath));
    EXPECT_EQ(Value(byName, "F2").toInt(), 1);
    EXPECT_EQ(Value(byName, "only in B").toInt(), 0);

    // A statement keeps its table in use: changing the table on this connection drops the
    // cache first, and the same text then follows the new table.
    ASSERT_TRUE(ExecSQL("create table T (A integer)")) << LastSQLError().toStdString();
    ASSERT_TRUE(ExecSQL("insert into T (A) values (?)", 1)) << LastSQLError().toStdString();
    ASSERT_TRUE(ExecSQL("drop table T")) << LastSQLError().toStdString();
    ASSERT_TRUE(ExecSQL("create table T (B integer, A varchar(10))")) << LastSQLError().toStdString();
    ASSERT_TRUE(ExecSQL("insert into T (A) values (?)", "text")) << LastSQLError().toStdString();
    EXPECT_EQ(Value("select A from T").toString(), "text");
}

// Named parameters become "?" in order of appearance; quoted texts and names are left alone.
TEST(PositionalSQL, NamedParametersOutsideQuotes)
{
    const struct {
        const char* sql;
        const char* positional;
    } cases[] = {
        {"values (:IDFOLDER, :IDDISK,:PATH)", "values (?, ?,?)"},
        {"where A = :_x and B = :a$1 and C = :b2", "where A = ? and B = ? and C = ?"},
        {"where PATH = ':not' and T = '12:30'", "where PATH = ':not' and T = '12:30'"},
        {"where P = 'it''s :in' and Q = :out", "where P = 'it''s :in' and Q = ?"},
        {"select \"a:b\" from T where X = :x", "select \"a:b\" from T where X = ?"},
        {"where N = :1 or M = : x", "where N = :1 or M = : x"}, // no name follows
        {"where A = ?", "where A = ?"},
        {"where A = 'open :x", "where A = 'open :x"},            // an unclosed quote runs to the end
        {"where NAME = :jméno", "where NAME = ?"},
        {":a:b", "??"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fb::PositionalSQL(QString::fromUtf8(c.sql)), QString::fromUtf8(c.positional)) << c.sql;
}

TEST(SplitScript, Statements)
{
    struct Case {
        const char* script;
        QStringList statements;
    } cases[] = {
        {"SET SQL DIALECT 3;\nCREATE TABLE T (A INTEGER);", {"#3", "CREATE TABLE T (A INTEGER)"}},
        {"/* a; comment */ SELECT 1 FROM X; /* end", {"SELECT 1 FROM X"}},
        {"INSERT INTO T VALUES ('a;b');", {"INSERT INTO T VALUES ('a;b')"}},
        {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nDROP TABLE T;",
         {"CREATE PROCEDURE P AS BEGIN EXIT; END", "DROP TABLE T"}},
        {"set term !! ;\nA; B!!\nset term ; !!", {"A; B"}},
        {"  ;;  ", {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const TScriptStatement& s : SplitScript(QString::fromUtf8(c.script)))
            got << (s.kind == TScriptStatement::SetDialect ? QString("#%1").arg(s.dialect) : s.text);
        EXPECT_EQ(got, c.statements) << c.script;
    }
}

TEST_F(CatalogTest, AWorkGroupsStatementsIntoOneTransaction)
{
    // A second attachment sees only what a work has committed.
    TDM other;
    ASSERT_TRUE(other.OpenCatalog(FPath)) << other.LastError().toStdString();
    const auto seen = [&] {
        QVariant r;
        TMySQL q(&other);
        q.Exec("select count(*) from disks", QVariant(), r);
        return r.toInt();
    };
    {
        TCatalogWork work;
        ASSERT_NE(DM->WorkTransaction(), nullptr);
        ASSERT_GT(InsertRow("insert into disks (name, serial, path) values ('a', '00000000', 'D:\\a')", QVariant()), 0);
        // Reads inside the work see its rows, with a one-shot statement and with a query.
        EXPECT_EQ(Value("select count(*) from disks").toInt(), 1);
        TMyQuery q;
        q.Open("select name from disks");
        ASSERT_TRUE(q.Active());
        EXPECT_EQ(q.Field(0), "a");
        q.Close();
        // A failed statement leaves the work usable.
        EXPECT_FALSE(ExecSQL("insert into nowhere values (1)"));
        {
            TCatalogWork nested; // joins, commits nothing of its own
            ExecSQL("insert into disks (name, serial, path) values ('b', '00000000', 'D:\\b')");
        }
        EXPECT_EQ(seen(), 0);
        ASSERT_TRUE(work.Commit());
        EXPECT_EQ(seen(), 2);
        ExecSQL("insert into disks (name, serial, path) values ('c', '00000000', 'D:\\c')");
        EXPECT_EQ(seen(), 2);
    }
    EXPECT_EQ(DM->WorkTransaction(), nullptr);
    EXPECT_EQ(seen(), 3);
}

TEST_F(CatalogTest, CatalogsHaveForcedWritesOn)
{
    EXPECT_TRUE(DM->ForcedWrites());
    // A catalog that has them off gets them back when it is opened.
    DM->CloseCatalog();
    {
        fb::CheckStatusWrapper st(fb::Master()->getStatus());
        Firebird::IAttachment* att = fb::AttachCatalog(st, FPath, 0);
        ASSERT_NE(att, nullptr);
        att->detach(&st);
    }
    ASSERT_TRUE(DM->OpenCatalog(FPath));
    EXPECT_TRUE(DM->ForcedWrites());
}

TEST_F(CatalogTest, RowReaderReadsWhatTheQueryReads)
{
    ASSERT_TRUE(ExecSQL("create table MIXED (ID integer, SMALL smallint, BIG bigint, R double precision, "
                        "M numeric(9,2), S varchar(30), C char(6), T timestamp, FLAG boolean)"))
        << LastSQLError().toStdString();
    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6));
    ASSERT_TRUE(ExecSQL("insert into MIXED values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        QVariantList{7, -3, (qlonglong(1) << 40) + 1, 2.25, 12.5, QString::fromUtf8("Píseň č. 1"),
                                     "ab", when, true}));
    ASSERT_TRUE(ExecSQL("insert into MIXED (ID) values (8)")); // the rest NULL
    TMyQuery q;
    q.Open("select * from MIXED order by ID");
    TRowReader r;
    ASSERT_TRUE(r.Open("select * from MIXED order by ID")) << r.LastError.toStdString();
    ASSERT_EQ(r.FieldCount(), q.FieldCount());
    EXPECT_EQ(r.IndexOf("s"), 5);
    EXPECT_EQ(r.IndexOf("NOPE"), -1);
    int rows = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ASSERT_TRUE(r.Fetch());
        ++rows;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const QVariant v = q.Field(i);
            SCOPED_TRACE(testing::Message() << "row " << rows << " column " << i);
            EXPECT_EQ(r.Value(i), v);
            EXPECT_EQ(r.IsNull(i), v.isNull());
            EXPECT_EQ(r.Text(i), v.isNull() ? QString() : v.toString());
            if (v.typeId() != QMetaType::QDateTime && v.typeId() != QMetaType::QString) {
                EXPECT_EQ(r.Int64(i), v.toLongLong());
                EXPECT_EQ(r.Int(i), v.toInt());
                EXPECT_EQ(r.Double(i), v.toDouble());
            }
        }
    }
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(r.Fetch());
    EXPECT_TRUE(r.LastError.isEmpty());
    // Past the end, and for a column that is not there, every read is empty.
    EXPECT_EQ(r.Int(0), 0);
    EXPECT_TRUE(r.Text(99).isEmpty());
    r.Close();
    EXPECT_FALSE(r.Fetch());

    EXPECT_FALSE(r.Open("select * from missing_table"));
    EXPECT_FALSE(r.LastError.isEmpty());
    EXPECT_FALSE(r.Fetch());
}

namespace {

// The resident memory of this process in kB.
long ResidentKB()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

} // namespace

// Each call into the engine reports through a status object of its own; walking many rows must
// give every one of them back.
TEST_F(CatalogTest, WalkingManyRowsGivesBackWhatItTook)
{
    const QString rows = "select first 20000 a.RDB$FIELD_NAME from RDB$FIELDS a cross join RDB$FIELDS b";
    const auto walk = [&] {
        TRowReader r;
        ASSERT_TRUE(r.Open(rows)) << r.LastError.toStdString();
        int n = 0;
        while (r.Fetch())
            ++n;
        ASSERT_EQ(n, 20000);
        TMyQuery q;
        q.Open(rows);
        for (q.First(); !q.Eof(); q.Next())
            q.FieldByName("RDB$FIELD_NAME");
    };
    walk(); // the engine's caches fill on the first walk
    const long before = ResidentKB();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 3; ++i)
        walk();
    EXPECT_LT(ResidentKB() - before, 4096);
}
