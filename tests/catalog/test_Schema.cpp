#include "tests/support/CatalogFixture.h"

#include <QFile>
#include <QFileInfo>

// The catalog's shape as the system tables describe it: one line per column with its type code,
// length in characters, character set, nullability and default.
TEST_F(CatalogTest, CreatedCatalogHasExactlyTheSchema)
{
    TMyQuery q;
    q.Open("select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name) || ' ' || f.rdb$field_type"
           " || ' ' || coalesce(f.rdb$character_length, 0) || ' ' || coalesce(f.rdb$character_set_id, 0)"
           " || ' ' || coalesce(rf.rdb$null_flag, 0) || coalesce(' ' || trim(cast(rf.rdb$default_source as varchar(50))), '')"
           " from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
           " join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name"
           " where coalesce(r.rdb$system_flag, 0) = 0 order by rf.rdb$relation_name, rf.rdb$field_position");
    QStringList columns;
    for (q.First(); !q.Eof(); q.Next())
        columns << q.Field(0).toString();
    // type 8 = INTEGER, 37 = VARCHAR, 35 = TIMESTAMP; character set 3 = UNICODE_FSS
    const QStringList expected = {
        "DISKS.ID 8 0 0 1", "DISKS.SERIAL 37 50 3 0", "DISKS.NAME 37 100 3 0", "DISKS.PATH 37 100 3 0",
        "DISKS.NOTES 37 1000 3 0", "DISKS.SCANNED 35 0 0 0",
        "FILES.ID 8 0 0 1", "FILES.IDFOLDER 8 0 0 0", "FILES.IDDISK 8 0 0 0", "FILES.FILEORDER 8 0 0 0",
        "FILES.PATH 37 256 3 0", "FILES.DURATION 8 0 0 0", "FILES.FILESIZE 8 0 0 0", "FILES.BITRATE 8 0 0 0",
        "FILES.CHANMODE 37 50 3 0", "FILES.SAMPLERATE 8 0 0 0", "FILES.VOLUME 37 20 3 0",
        "FILES.POPULARITY 8 0 0 0 DEFAULT 3", "FILES.TRACK 37 10 3 0", "FILES.ALBUM 37 100 3 0",
        "FILES.TITLE 37 100 3 0", "FILES.ARTIST 37 100 3 0", "FILES.LYRICS 37 1000 3 0", "FILES.GENRE 37 30 3 0",
        "FILES.RELEASED 37 10 3 0", "FILES.COMMENT 37 1000 3 0", "FILES.NOTES 37 1000 3 0",
        "FOLDERS.ID 8 0 0 1", "FOLDERS.IDDISK 8 0 0 0", "FOLDERS.NAME 37 100 3 1", "FOLDERS.PATH 37 1000 3 0",
        "FOLDERS.PARENTID 8 0 0 0", "FOLDERS.NOTES 37 1000 3 0",
        "PLAYLISTS.ID 8 0 0 1", "PLAYLISTS.NAME 37 100 3 0",
        "PLAYLISTS_ID.ID 8 0 0 1", "PLAYLISTS_ID.IDLIST 8 0 0 1", "PLAYLISTS_ID.IDFILE 8 0 0 1",
    };
    EXPECT_EQ(columns, expected);

    auto names = [&](const QString& sql) {
        TMyQuery n;
        n.Open(sql);
        QStringList list;
        for (n.First(); !n.Eof(); n.Next())
            list << n.Field(0).toString().trimmed();
        return list.join(' ');
    };
    EXPECT_EQ(names("select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1"),
              "DISKS_ID_GEN FILES_ID_GEN FOLDERS_ID_GEN PLAYLISTS_ID_GEN PLAYLISTS_ID_ID_GEN");
    EXPECT_EQ(names("select trim(rdb$constraint_name) || ':' || trim(rdb$relation_name) from rdb$relation_constraints"
                    " where rdb$constraint_type = 'PRIMARY KEY' order by 1"),
              "PK_DISKS:DISKS PK_FILES:FILES PK_FOLDERS:FOLDERS PK_PLAYLISTS:PLAYLISTS PK_PLAYLISTS_ID:PLAYLISTS_ID");
    EXPECT_EQ(names("select trim(rdb$index_name) || ':' || trim(rdb$relation_name) from rdb$indices"
                    " where coalesce(rdb$system_flag, 0) = 0 and rdb$index_name not starting 'RDB$' order by 1"),
              "IDX_FILES_IDFOLDER:FILES PK_DISKS:DISKS PK_FILES:FILES PK_FOLDERS:FOLDERS PK_PLAYLISTS:PLAYLISTS "
              "PK_PLAYLISTS_ID:PLAYLISTS_ID");
    EXPECT_EQ(names("select rdb$procedure_name from rdb$procedures where coalesce(rdb$system_flag, 0) = 0 order by 1"),
              "GET_DISKS_ID GET_FILES_ID GET_FOLDERS_ID GET_PLAYLISTS_ID GET_PLAYLISTS_ID_ID");
    // type 1 = before insert
    EXPECT_EQ(names("select trim(rdb$trigger_name) || ':' || trim(rdb$relation_name) || ':' || rdb$trigger_type"
                    " || ':' || rdb$trigger_sequence || ':' || rdb$trigger_inactive from rdb$triggers"
                    " where coalesce(rdb$system_flag, 0) = 0 order by 1"),
              "DISKS_BI:DISKS:1:0:0 FILES_BI:FILES:1:0:0 FOLDERS_BI:FOLDERS:1:0:0 "
              "PLAYLISTS_BI:PLAYLISTS:1:0:0 PLAYLISTS_ID_BI:PLAYLISTS_ID:1:0:0");
    EXPECT_EQ(Value("select mon$sql_dialect from mon$database").toInt(), 3);
    EXPECT_EQ(Value("select mon$forced_writes from mon$database").toInt(), 1);
    EXPECT_EQ(Value("select trim(rdb$character_set_name) from rdb$database").toString(), "UNICODE_FSS");
}

TEST_F(CatalogTest, IdentifiersComeFromTheGenerators)
{
    EXPECT_EQ(DM->LastID(TDataset::Disks), 0);
    EXPECT_EQ(DM->LastID(TDataset::Folders), 0);
    ASSERT_TRUE(ExecSQL("insert into disks (ID, NAME) values (77, 'a')")) << LastSQLError().toStdString();
    EXPECT_EQ(DM->LastID(TDataset::Disks), 1);
    EXPECT_EQ(Value("select ID from disks").toInt(), 1);
    EXPECT_EQ(InsertRow("insert into folders (NAME, PATH) values ('Rock', 'D:\\Rock')", {}), 1);
    EXPECT_EQ(InsertRow("insert into folders (NAME, PATH) values ('Live', 'D:\\Rock\\Live')", {}), 2);
    EXPECT_EQ(DM->LastID(TDataset::Folders), 2);
    EXPECT_EQ(DM->LastID(TDataset::Files), 0);
}

TEST_F(CatalogTest, ColumnRulesAreEnforced)
{
    // A folder needs a name; a failed insert leaves nothing and yields no identifier.
    EXPECT_EQ(InsertRow("insert into folders (NAME) values (?)", QVariantList{QVariant()}), -1);
    EXPECT_EQ(Value("select count(*) from folders").toLongLong(), 0);
    // After a successful insert a failed one must not report the earlier row's identifier.
    // (The failed insert above still drew a generator value: identifiers have gaps.)
    EXPECT_EQ(InsertRow("insert into folders (NAME) values ('A')", {}), 2);
    // UNICODE_FSS columns hold three bytes per character: the server refuses only texts whose
    // UTF-8 form is longer than that.
    EXPECT_EQ(InsertRow("insert into folders (NAME) values (?)", QString(301, 'x')), -1);

    ASSERT_TRUE(ExecSQL("insert into files (IDFOLDER, PATH) values (1, 'a.mp3')"));
    EXPECT_EQ(Value("select POPULARITY from files").toInt(), 3);

    QVariant r;
    EXPECT_FALSE(ExecSQL("insert into files (TITLE) values (?)", QString(101, u'\u20ac'), r));
    EXPECT_TRUE(IsSQLError(r));
    EXPECT_FALSE(LastSQLError().isEmpty());
    EXPECT_TRUE(ExecSQL("insert into files (TITLE) values (?)", QString(100, u'\u20ac'), r));
}

TEST_F(CatalogTest, CreatingNeverReusesAName)
{
    QString second;
    ASSERT_TRUE(CreateCatalog(second));
    EXPECT_EQ(QFileInfo(FPath).fileName(), "untitled.gdb");
    EXPECT_EQ(QFileInfo(second).fileName(), "untitled1.gdb");
    ASSERT_TRUE(QFile(FDir.filePath("Catalogs/untitled2.gdb")).open(QIODevice::WriteOnly));
    EXPECT_EQ(QFileInfo(DefaultCatalogName()).fileName(), "untitled3.gdb");
}

TEST(CreateCatalog, FailureLeavesPathAndNoFile)
{
    QTemporaryDir dir;
    const TEnvGuard env("ZARN_APPDIR", dir.filePath("missing").toUtf8()); // no Catalogs folder
    QString path = "unchanged";
    EXPECT_FALSE(CreateCatalog(path));
    EXPECT_EQ(path, "unchanged");
    // Nothing was made, not even the missing folders.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A script that fails after the file is made: the half-made catalog is removed, so the next
// default name is the same again.
TEST_F(CatalogTest, CreationFailingHalfWayLeavesNoFile)
{
    const QString script = "CREATE TABLE A (X INTEGER);\nCREATE GENERATOR G;\nCREATE TABLE A (Y INTEGER);\n";
    const QString next = DefaultCatalogName();
    ASSERT_FALSE(QFile::exists(next));
    QString path = "unchanged", error;
    EXPECT_FALSE(CreateCatalogFromScript(script, path, &error));
    EXPECT_EQ(path, "unchanged");
    EXPECT_TRUE(error.contains("already exists")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(next));
    EXPECT_EQ(DefaultCatalogName(), next);
    // The catalog that was open is not disturbed.
    EXPECT_TRUE(DM->Connected());
    EXPECT_EQ(Value("select count(*) from disks").toInt(), 0);
}

TEST(CreateCatalog, ApostropheInTheProgramFolder)
{
    QTemporaryDir dir;
    const QString app = dir.filePath("Rock'n'Roll \u010c");
    ASSERT_TRUE(QDir().mkpath(app + "/Catalogs"));
    const TEnvGuard env("ZARN_APPDIR", app.toUtf8());
    QString path;
    ASSERT_TRUE(CreateCatalog(path));
    TDM dm;
    EXPECT_TRUE(dm.OpenCatalog(path));
}

// Only the engine's own server forms go to a server; everything else is a local file, also a
// name with a ":" in it.
TEST(CatalogNameTest, ServerNamesAreTheEnginesFormsOnly)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    QDir().mkpath(dir + "/music");
    QFile(dir + "/a:b.gdb").open(QIODevice::WriteOnly);
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir);
    const struct {
        const char* name;
        bool server;
    } cases[] = {
        {"localhost:/srv/zarn.gdb", true},
        {"host/3051:/srv/zarn.gdb", true},
        {"inet://host/srv/zarn.gdb", true},
        {"a:b.gdb", false},          // an existing file
        {"./x:y.gdb", false},        // a relative local path
        {"../x:y.gdb", false},
        {"music/x:y.gdb", false},    // below an existing local folder
        {"/tmp/x:y.gdb", false},
        {"zarn.gdb", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsServerCatalogName(QString::fromUtf8(c.name)), c.server) << c.name;
    QDir::setCurrent(old);
}
