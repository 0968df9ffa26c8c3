// The per-disk sums table: right after every kind of change, built where it is missing or not
// trusted, and the plain sums over FILES where it cannot be written.
#include "tests/support/CatalogFixture.h"

#include "catalog/DiskSums.h"
#include "catalog/FbBridge.h"

#include <map>
#include <tuple>

namespace {

using TSums = std::map<int, std::tuple<qint64, qint64, qint64>>;

TSums Plain(const QHash<int, TDiskSum>& sums)
{
    TSums out;
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it)
        out[it.key()] = {it->Files, it->Size, it->Duration};
    return out;
}

class DiskSumsTest : public CatalogTest {
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        FDiskA = InsertRow("insert into DISKS (NAME, PATH) values ('A', 'D:\\')", {});
        FDiskB = InsertRow("insert into DISKS (NAME, PATH) values ('B', 'E:\\')", {});
        ASSERT_GT(FDiskB, 0);
    }
    int AddFile(const QVariant& disk, const QVariant& size, const QVariant& duration)
    {
        const int id = InsertRow("insert into FILES (IDDISK, IDFOLDER, PATH, FILESIZE, DURATION) values (?, 1, 'x.mp3', ?, ?)",
                                 QVariantList{disk, size, duration});
        EXPECT_GT(id, 0);
        return id;
    }
    // What the catalog answers now, through the table (or its fallback).
    TSums Read()
    {
        QHash<int, TDiskSum> sums;
        QString error;
        EXPECT_TRUE(ReadDiskSums(DM, sums, error)) << error.toStdString();
        return Plain(sums);
    }
    int Rows() { return Value("select count(*) from DISK_SUMS").toInt(); }

    int FDiskA = 0, FDiskB = 0;
};

// Every change that moves a file's numbers, by this program or any other writer of FILES, shows
// in the next read; tag-free files count with no size and no length.
TEST_F(DiskSumsTest, SumsFollowEveryChangeOfTheFiles)
{
    EXPECT_EQ(Read(), TSums{});
    TDiskSumsTable table(DM);
    ASSERT_TRUE(table.Prepare()) << table.LastError().toStdString();
    const int x = AddFile(FDiskA, 1000, 60);
    const int y = AddFile(FDiskA, QVariant(), QVariant()); // nothing read from the file
    const int z = AddFile(FDiskB, 500, 30);
    AddFile(QVariant(), 7, 7); // a file of no disk counts nowhere
    EXPECT_EQ(Read(), (TSums{{FDiskA, {2, 1000, 60}}, {FDiskB, {1, 500, 30}}}));

    const struct {
        const char* sql;
        QVariant params;
        TSums expected;
    } steps[] = {
        {"update FILES set FILESIZE = 4000, DURATION = 240 where ID = ?", y, {{FDiskA, {2, 5000, 300}}, {FDiskB, {1, 500, 30}}}},
        {"update FILES set DURATION = null where ID = ?", x, {{FDiskA, {2, 5000, 240}}, {FDiskB, {1, 500, 30}}}},
        {"update FILES set IDDISK = ? where ID = ?", QVariantList{FDiskB, x}, {{FDiskA, {1, 4000, 240}}, {FDiskB, {2, 1500, 30}}}},
        {"update FILES set IDDISK = null where ID = ?", z, {{FDiskA, {1, 4000, 240}}, {FDiskB, {1, 1000, 0}}}},
        // Removing a disk's files (as the program does before removing the disk) leaves no sums.
        {"delete from FILES where IDDISK = ?", FDiskB, {{FDiskA, {1, 4000, 240}}}},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(ExecSQL(s.sql, s.params)) << s.sql;
        EXPECT_EQ(Read(), s.expected) << s.sql;
    }
    // A change of other columns writes nothing.
    const int rows = Rows();
    ASSERT_TRUE(ExecSQL("update FILES set TITLE = 'Largo', POPULARITY = 5 where ID = ?", y));
    EXPECT_EQ(Rows(), rows);
}

// A catalog whose files came before the table gets it built on first use; so does one whose
// table is of another version or whose trigger was switched off meanwhile.
TEST_F(DiskSumsTest, TableIsBuiltWhenMissingOrNotTrusted)
{
    AddFile(FDiskA, 100, 10);
    AddFile(FDiskB, 200, 20);
    EXPECT_EQ(Value("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'DISK_SUMS'").toInt(), 0);
    const TSums before{{FDiskA, {1, 100, 10}}, {FDiskB, {1, 200, 20}}};
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(Rows(), 2);

    ASSERT_TRUE(ExecSQL("update DISK_SUMS_INFO set VERSION = 0"));
    ASSERT_TRUE(ExecSQL("delete from DISK_SUMS"));
    EXPECT_EQ(Read(), before);

    ASSERT_TRUE(ExecSQL("alter trigger DISK_SUMS_FILES inactive"));
    AddFile(FDiskA, 300, 30);
    EXPECT_EQ(Read(), (TSums{{FDiskA, {2, 400, 40}}, {FDiskB, {1, 200, 20}}}));
    AddFile(FDiskA, 1, 1); // the trigger is on again
    EXPECT_EQ(Read(), (TSums{{FDiskA, {3, 401, 41}}, {FDiskB, {1, 200, 20}}}));
}

// Rows pile up with every change; a read folds them into one per disk without changing a sum.
TEST_F(DiskSumsTest, ManyChangesAreFoldedIntoOneRowPerDisk)
{
    EXPECT_EQ(Read(), TSums{});
    ASSERT_TRUE(ExecSQL("create table NUMS (R integer not null)"));
    for (int i = 1; i <= 40; ++i)
        ASSERT_TRUE(ExecSQL("insert into NUMS (R) values (?)", i));
    ASSERT_TRUE(ExecSQL("insert into FILES (IDDISK, IDFOLDER, PATH, FILESIZE, DURATION) "
                        "select iif(mod(a.R, 2) = 0, ?, ?), 1, 'x.mp3', a.R, b.R from NUMS a cross join NUMS b",
                        QVariantList{FDiskA, FDiskB}));
    ASSERT_GT(Rows(), TDiskSumsTable::FoldAfter);
    // 20 values of R per disk, each with 40 durations: sizes 40 * sum(R), lengths 20 * 820.
    const TSums expected{{FDiskA, {800, 40 * 420, 20 * 820}}, {FDiskB, {800, 40 * 400, 20 * 820}}};
    EXPECT_EQ(Read(), expected);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Read(), expected);
}

// Folding replaces only the rows its own snapshot sees: a change another connection has not yet
// committed meanwhile still counts once it is.
TEST_F(DiskSumsTest, FoldingKeepsAnotherConnectionsOpenChange)
{
    EXPECT_EQ(Read(), TSums{});
    const int files = TDiskSumsTable::FoldAfter + 10;
    ASSERT_TRUE(ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin "
                                       "while (i < %1) do begin "
                                       "  insert into FILES (IDDISK, PATH, FILESIZE, DURATION) values (%2, 'x.mp3', 2, 1); "
                                       "  i = i + 1; "
                                       "end end")
                            .arg(files)
                            .arg(FDiskA)))
        << LastSQLError().toStdString();
    TDM other;
    ASSERT_TRUE(other.OpenCatalog(FPath)) << other.LastError().toStdString();
    ASSERT_TRUE(other.BeginWork());
    QVariant ignored;
    TMySQL insert(&other);
    ASSERT_TRUE(insert.Exec("insert into FILES (IDDISK, PATH, FILESIZE, DURATION) values (?, 'y.mp3', 5, 5)", FDiskB, ignored))
        << insert.LastError.toStdString();

    const TSums folded{{FDiskA, {files, 2 * files, files}}};
    EXPECT_EQ(Read(), folded);
    EXPECT_EQ(Rows(), 1);
    ASSERT_TRUE(other.CommitWork(false));
    EXPECT_EQ(Read(), (TSums{{FDiskA, {files, 2 * files, files}}, {FDiskB, {1, 5, 5}}}));
}

// Attaches once with the read-only flag set, as a catalog burnt on a disc or shared read-only is.
void MarkReadOnly(const QString& path)
{
    using namespace fb;
    OwnedStatus st;
    Ref<Firebird::IXpbBuilder> dpb(Master()->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
    dpb->insertString(&st, isc_dpb_user_name, "sysdba");
    dpb->insertString(&st, isc_dpb_password, "tarnwoven");
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    dpb->insertInt(&st, isc_dpb_set_db_readonly, 1);
    Ref<Firebird::IProvider> provider(Master()->getDispatcher());
    Firebird::IAttachment* att =
        provider->attachDatabase(&st, path.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    ASSERT_FALSE(st.getState() & Firebird::IStatus::STATE_ERRORS) << StatusText(&st).toStdString();
    att->detach(&st);
}

// Where the table cannot be built, the sums come from the files; where it was built before the
// catalog became read-only, it is read as it is, unfolded rows and all.
class DiskSumsReadOnlyTest : public DiskSumsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DiskSumsReadOnlyTest, StillGivesTheSums)
{
    const bool built = GetParam();
    if (built) {
        EXPECT_EQ(Read(), TSums{});
    }
    const int files = TDiskSumsTable::FoldAfter + 10;
    // Each file in a statement of its own, as the program adds them. (": i" with a space: the
    // program reads ":NAME" as a parameter.)
    ASSERT_TRUE(ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin "
                                       "while (i < %1) do begin "
                                       "  insert into FILES (IDDISK, PATH, FILESIZE, DURATION) values (iif(mod(: i, 2) = 1, %2, %3), 'x.mp3', 10, 1); "
                                       "  i = i + 1; "
                                       "end end")
                            .arg(files)
                            .arg(FDiskA)
                            .arg(FDiskB)))
        << LastSQLError().toStdString();
    const int rows = built ? Rows() : 0;
    DM->CloseCatalog();
    MarkReadOnly(FPath);
    ASSERT_TRUE(DM->OpenCatalog(FPath)) << DM->LastError().toStdString();

    TDiskSumsTable table(DM);
    EXPECT_EQ(table.Prepare(), built);
    const qint64 half = files / 2;
    EXPECT_EQ(Read(), (TSums{{FDiskA, {half, 10 * half, half}}, {FDiskB, {half, 10 * half, half}}}));
    EXPECT_EQ(Value("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'DISK_SUMS'").toInt(), built ? 1 : 0);
    if (built) {
        EXPECT_EQ(Rows(), rows);
    }
}

INSTANTIATE_TEST_SUITE_P(TableBuiltBefore, DiskSumsReadOnlyTest, ::testing::Bool());

} // namespace
