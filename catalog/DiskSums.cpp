#include "catalog/DiskSums.h"

#include "catalog/DatMod.h"
#include "catalog/SQL.h"

namespace {

// Raised whenever the layout or the meaning of the table changes: a catalog with another number
// gets it built afresh.
constexpr int SumsVersion = 1;

// Both give per disk: files, bytes, seconds, and how many rows were added up.
const QString FromFiles = QStringLiteral(
    "select IDDISK, count(*), sum(FILESIZE), sum(DURATION), count(*) from FILES where IDDISK is not null group by IDDISK");
const QString FromTable = QStringLiteral(
    "select IDDISK, sum(FILES), sum(FILESIZE), sum(DURATION), count(*) from DISK_SUMS group by IDDISK");

// Runs one of the queries above (in the open work transaction, if any). A disk whose sums are
// all zero (its files removed) is left out.
bool Sums(TDM* dm, const QString& sql, QHash<int, TDiskSum>& sums, qint64& rows, QString& error)
{
    sums.clear();
    rows = 0;
    TRowReader r(dm);
    if (!r.Open(sql)) {
        error = r.LastError;
        return false;
    }
    while (r.Fetch()) {
        const TDiskSum s{r.Int64(1), r.Int64(2), r.Int64(3)};
        rows += r.Int64(4);
        if (s.Files != 0 || s.Size != 0 || s.Duration != 0)
            sums.insert(r.Int(0), s);
    }
    if (!r.LastError.isEmpty()) {
        error = r.LastError;
        return false;
    }
    return true;
}

// Replaces every row of DISK_SUMS that the work transaction sees by one row per disk. Rows that
// other connections add meanwhile are not seen, so they stay and still count.
bool Rewrite(TDM* dm, const QHash<int, TDiskSum>& sums, QString& error)
{
    TMySQL sql(dm);
    QVariant ignored;
    if (!sql.Exec(QStringLiteral("delete from DISK_SUMS"), QVariant(), ignored)) {
        error = sql.LastError;
        return false;
    }
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
        if (!sql.Exec(QStringLiteral("insert into DISK_SUMS (IDDISK, FILES, FILESIZE, DURATION) values (?, ?, ?, ?)"),
                      QVariantList{it.key(), it->Files, it->Size, it->Duration}, ignored)) {
            error = sql.LastError;
            return false;
        }
    }
    return true;
}

} // namespace

TDiskSumsTable::TDiskSumsTable(TDM* dm) : FDM(dm) {}

bool TDiskSumsTable::Prepare()
{
    if (FPrepared)
        return FUsable;
    FPrepared = true;
    FUsable = false;
    if (!FDM || !FDM->Connected())
        return false;
    {
        // Trusted when it was built by this layout and its trigger has been on since: the
        // trigger can only be switched off by hand, and then the sums are built again.
        TRowReader r(FDM);
        if (r.Open(QStringLiteral("select i.VERSION, t.RDB$TRIGGER_INACTIVE from DISK_SUMS_INFO i "
                                  "left join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = 'DISK_SUMS_FILES'")) &&
            r.Fetch() && r.Int(0) == SumsVersion && !r.IsNull(1) && r.Int(1) == 0) {
            FUsable = true;
            return true;
        }
    }
    if (FDM->WorkTransaction()) {
        FError = QStringLiteral("The catalog is busy.");
        return false;
    }

    TMySQL sql(FDM);
    const auto exists = [&sql](const char* table) {
        QVariant n;
        return sql.Exec(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?"),
                        QString::fromLatin1(table), n)
               && n.toInt() > 0;
    };
    // The version row goes first and comes back last, so that a build cut short anywhere is
    // started over on the next use. The trigger is on (and committed) before the files are
    // added up, and the adding up replaces whatever rows the same snapshot sees: a change
    // committed before it is counted once, by FILES; one committed after it, once, by its row.
    QStringList steps;
    if (exists("DISK_SUMS_INFO"))
        steps << QStringLiteral("delete from DISK_SUMS_INFO");
    else
        steps << QStringLiteral("create table DISK_SUMS_INFO (VERSION integer not null)");
    if (!exists("DISK_SUMS"))
        steps << QStringLiteral("create table DISK_SUMS (IDDISK integer not null, FILES bigint not null, "
                                "FILESIZE bigint not null, DURATION bigint not null)");
    steps << QStringLiteral(
        "create or alter trigger DISK_SUMS_FILES for FILES active after insert or update or delete "
        "position 32001 as begin "
        "  if (not inserting and old.IDDISK is not null and (deleting or new.IDDISK is distinct from old.IDDISK "
        "      or new.FILESIZE is distinct from old.FILESIZE or new.DURATION is distinct from old.DURATION)) then "
        "    insert into DISK_SUMS (IDDISK, FILES, FILESIZE, DURATION) "
        "    values (old.IDDISK, -1, -coalesce(old.FILESIZE, 0), -coalesce(old.DURATION, 0)); "
        "  if (not deleting and new.IDDISK is not null and (inserting or new.IDDISK is distinct from old.IDDISK "
        "      or new.FILESIZE is distinct from old.FILESIZE or new.DURATION is distinct from old.DURATION)) then "
        "    insert into DISK_SUMS (IDDISK, FILES, FILESIZE, DURATION) "
        "    values (new.IDDISK, 1, coalesce(new.FILESIZE, 0), coalesce(new.DURATION, 0)); "
        "end");
    QVariant ignored;
    for (const QString& step : std::as_const(steps)) {
        if (!sql.Exec(step, QVariant(), ignored)) {
            FError = sql.LastError;
            return false;
        }
    }
    // On a server, other users who may write FILES need the trigger to write its rows, and
    // readers the tables; where the grants are refused, those users' reads fall back to FILES.
    sql.Exec(QStringLiteral("grant insert on DISK_SUMS to trigger DISK_SUMS_FILES"), QVariant(), ignored);
    sql.Exec(QStringLiteral("grant select on DISK_SUMS to public"), QVariant(), ignored);
    sql.Exec(QStringLiteral("grant select on DISK_SUMS_INFO to public"), QVariant(), ignored);

    if (!FDM->BeginWork()) {
        FError = QStringLiteral("The catalog is busy.");
        return false;
    }
    QHash<int, TDiskSum> sums;
    qint64 rows = 0;
    if (!Sums(FDM, FromFiles, sums, rows, FError) || !Rewrite(FDM, sums, FError) ||
        !sql.Exec(QStringLiteral("insert into DISK_SUMS_INFO (VERSION) values (?)"), SumsVersion, ignored)) {
        if (FError.isEmpty())
            FError = sql.LastError;
        FDM->RollbackWork();
        return false;
    }
    if (!FDM->CommitWork(false)) {
        FError = QStringLiteral("The disk sums could not be written.");
        return false;
    }
    FUsable = true;
    return true;
}

bool TDiskSumsTable::ReadTable(QHash<int, TDiskSum>& sums)
{
    qint64 rows = 0;
    if (!Sums(FDM, FromTable, sums, rows, FError))
        return false;
    if (rows - sums.size() <= FoldAfter || FDM->WorkTransaction() || !FDM->BeginWork())
        return true;
    // Folded in a snapshot of its own, read again there. Where it cannot be written (a
    // read-only catalog, another connection folding at the same time) the rows stay: the
    // sums read above are right either way.
    QHash<int, TDiskSum> again;
    QString error;
    if (Sums(FDM, FromTable, again, rows, error) && Rewrite(FDM, again, error))
        FDM->CommitWork(false);
    else
        FDM->RollbackWork();
    return true;
}

bool TDiskSumsTable::Read(QHash<int, TDiskSum>& sums, QString& error)
{
    if (Prepare()) {
        if (ReadTable(sums))
            return true;
        FUsable = false;
    }
    qint64 rows = 0;
    return Sums(FDM, FromFiles, sums, rows, error);
}

bool ReadDiskSums(TDM* dm, QHash<int, TDiskSum>& sums, QString& error)
{
    TDiskSumsTable table(dm);
    return table.Read(sums, error);
}
