/*
 * Keeps the one attachment to the open catalog, an optional work transaction and a cache of
 * prepared statements keyed by their SQL text, all in Impl. OpenCatalog attaches, proves the three
 * tables in a short read-committed transaction, and reattaches a local file with forced writes on.
 * CloseCatalog commits pending work, frees the cached statements, then detaches. Work runs in one
 * concurrency transaction at a time, through BeginWork, CommitWork and RollbackWork. Failures are
 * kept in lastError and a false or -1 result rather than thrown to callers.
 */
#include "catalog/DatMod.h"

#include "catalog/FbBridge.h"

#include <QFileInfo>
#include <QHash>
#include <ibase.h>

TDM* DM = nullptr;

using namespace fb;
using Firebird::IAttachment;
using Firebird::IXpbBuilder;

// attachment and work are null when no catalog is open or no work transaction runs; statements are
// owned here and freed only by FreeStatements or ForgetStatement.
struct TDM::Impl {
    IAttachment* attachment = nullptr;
    Firebird::ITransaction* work = nullptr;
    QString name;
    QString lastError;
    QHash<QString, Firebird::IStatement*> statements;

    // Frees every cached statement; after it, any pointer CachedStatement handed out earlier is
    // dead.
    void FreeStatements()
    {
        OwnedStatus st;
        for (Firebird::IStatement* stmt : std::as_const(statements)) {
            stmt->free(&st);
            // A free that fails is followed by release so the reference is still dropped, and the
            // status is reset so the next statement's check does not see this error.
            if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
                stmt->release();
                st.init();
            }
        }
        statements.clear();
    }
};

namespace {

// Enough for every statement text the program runs repeatedly; texts with literal values
// (lists of identifiers) would otherwise grow the cache without bound.
constexpr qsizetype MAX_CACHED_STATEMENTS = 64;

// The forced-writes flag of an attachment's database: 1 on, 0 off, -1 unknown.
int ForcedWritesOf(IAttachment* att)
{
    OwnedStatus st;
    // The reply is the item tag, a 2-byte little-endian length, then the value:
    // {isc_info_forced_writes, 4, 0, 1, 0, 0, 0} gives length 4 and value 1, so 1.
    const unsigned char items[] = {isc_info_forced_writes, isc_info_end};
    unsigned char buffer[32] = {};
    att->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
    if ((st.getState() & Firebird::IStatus::STATE_ERRORS) || buffer[0] != isc_info_forced_writes)
        return -1;
    const short length = short(isc_portable_integer(buffer + 1, 2));
    // A length outside 1..8 cannot be a flag that fits the 32-byte buffer as an integer, so the
    // answer is unknown.
    if (length <= 0 || length > 8)
        return -1;
    return isc_portable_integer(buffer + 3, length) != 0 ? 1 : 0;
}

// A catalog file on this machine (a server catalog's setting is the server's business).
bool IsLocalFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

} // namespace

TDM::TDM(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

TDM::~TDM()
{
    CloseCatalog();
}

bool TDM::OpenCatalog(const QString& path)
{
    CloseCatalog();
    OwnedStatus st;
    IAttachment* att = nullptr;
    try {
        // The engine takes a name with a ":" for a server name unless a "/" comes first: a local
        // file is handed over by its absolute path.
        const QString engineName = IsLocalFile(path) ? QFileInfo(path).absoluteFilePath() : path;
        att = AttachCatalog(st, engineName);

        // Preparing a select on each table proves that the file is a catalog.
        Ref<IXpbBuilder> tpb(Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
        Check(st);
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        tpb->insertTag(&st, isc_tpb_nowait);
        Firebird::ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        Check(st);
        // Each text is prepared and freed at once; a prepare that fails returns null and leaves
        // its error in the status.
        for (const char* sql : {"select * from disks", "select * from files", "select * from folders"}) {
            Firebird::IStatement* stmt = att->prepare(&st, tra, 0, sql, 3, 0);
            if (stmt)
                stmt->free(&st);
            if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
                // The message is copied before init clears the status, and the rollback ends the
                // transaction before the error leaves for the outer catch.
                FbError e{StatusText(&st)};
                st.init();
                tra->rollback(&st);
                throw e;
            }
        }
        tra->commit(&st);
        Check(st);
        // Without forced writes a crash of the system can leave the file corrupt, not only
        // short of its last changes: a local catalog gets them back on. The setting is stored in
        // the file and takes effect for a fresh attachment.
        if (IsLocalFile(path) && ForcedWritesOf(att) == 0) {
            att->detach(&st);
            Check(st);
            // Nulled so that a failed reattach does not make the catch detach an attachment that
            // is already gone.
            att = nullptr;
            try {
                att = AttachCatalog(st, engineName, 1);
            } catch (const FbError&) {
                // A second failure here propagates to the outer catch with att still null.
                st.init(); // a file we may not change: open it as it is
                att = AttachCatalog(st, engineName);
            }
        }
    } catch (const FbError& e) {
        // Whatever was attached is let go, so that a failed open leaves nothing attached.
        d->lastError = e.message;
        if (att) {
            st.init();
            att->detach(&st);
            if (st.getState() & Firebird::IStatus::STATE_ERRORS)
                att->release();
        }
        emit OpenFailed();
        return false;
    }
    d->attachment = att;
    d->name = path;
    d->lastError.clear();
    return true;
}

void TDM::CloseCatalog()
{
    if (!d->attachment)
        return;
    // Pending work is committed, not dropped, and statements are freed before the detach that
    // would otherwise leave them dangling.
    CommitWork(false);
    d->FreeStatements();
    OwnedStatus st;
    d->attachment->detach(&st);
    // A detach that fails (a lost server) still frees our side of the attachment.
    if (st.getState() & Firebird::IStatus::STATE_ERRORS)
        d->attachment->release();
    d->attachment = nullptr;
    d->name.clear();
}

bool TDM::Connected() const
{
    return d->attachment != nullptr;
}

QString TDM::DatabaseName() const
{
    return d->name;
}

IAttachment* TDM::Attachment() const
{
    return d->attachment;
}

Firebird::ITransaction* TDM::WorkTransaction() const
{
    return d->work;
}

bool TDM::BeginWork()
{
    // False when no catalog is open or a work transaction already runs; the open one is never
    // replaced.
    if (!d->attachment || d->work)
        return false;
    OwnedStatus st;
    try {
        Ref<IXpbBuilder> tpb(Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
        Check(st);
        // A snapshot transaction that fails at once on a lock conflict instead of waiting for the
        // other writer.
        tpb->insertTag(&st, isc_tpb_concurrency);
        tpb->insertTag(&st, isc_tpb_nowait);
        Check(st);
        d->work = d->attachment->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        Check(st);
        return true;
    } catch (const FbError& e) {
        d->lastError = e.message;
        d->work = nullptr;
        return false;
    }
}

bool TDM::CommitWork(bool goOn)
{
    if (!d->work)
        return false;
    OwnedStatus st;
    d->work->commit(&st);
    const bool ok = !(st.getState() & Firebird::IStatus::STATE_ERRORS);
    // A failed commit is rolled back so its changes are undone and the transaction does not
    // linger.
    if (!ok) {
        d->lastError = StatusText(&st);
        st.init();
        d->work->rollback(&st);
        if (st.getState() & Firebird::IStatus::STATE_ERRORS)
            d->work->release();
    }
    // Cleared on success and failure alike; with goOn the next transaction starts even after a
    // failed commit, and WorkTransaction() shows whether it did.
    d->work = nullptr;
    if (goOn)
        BeginWork();
    return ok;
}

bool TDM::RollbackWork()
{
    if (!d->work)
        return false;
    OwnedStatus st;
    d->work->rollback(&st);
    if (st.getState() & Firebird::IStatus::STATE_ERRORS)
        d->work->release();
    d->work = nullptr;
    return true;
}

bool TDM::ForcedWrites() const
{
    return d->attachment && ForcedWritesOf(d->attachment) == 1;
}

Firebird::IStatement* TDM::CachedStatement(Firebird::ITransaction* transaction, const QString& sql, QString& error)
{
    if (!d->attachment) {
        error = QStringLiteral("No catalog is open.");
        return nullptr;
    }
    // A hit is returned as prepared, whatever transaction is passed now; the transaction is used
    // only to prepare.
    if (Firebird::IStatement* stmt = d->statements.value(sql))
        return stmt;
    OwnedStatus st;
    Firebird::IStatement* stmt = d->attachment->prepare(&st, transaction, 0, sql.toUtf8().constData(), 3,
                                                        Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
        error = StatusText(&st);
        return nullptr;
    }
    // At 64 statements the whole cache is emptied rather than one entry evicted, so a pointer from
    // an earlier call must not be kept across this one.
    if (d->statements.size() >= MAX_CACHED_STATEMENTS)
        d->FreeStatements();
    d->statements.insert(sql, stmt);
    return stmt;
}

void TDM::ForgetStatement(const QString& sql)
{
    // take removes the entry, so a later CachedStatement for the same text prepares it afresh.
    Firebird::IStatement* stmt = d->statements.take(sql);
    if (!stmt)
        return;
    OwnedStatus st;
    stmt->free(&st);
    if (st.getState() & Firebird::IStatus::STATE_ERRORS)
        stmt->release();
}

void TDM::ForgetStatements()
{
    d->FreeStatements();
}

int TDM::CachedStatementCount() const
{
    return int(d->statements.size());
}

QString TDM::LastError() const
{
    return d->lastError;
}

int TDM::LastID(TDataset dataset)
{
    if (!d->attachment)
        return -1;
    // Any dataset other than Disks or Files reads the folders procedure.
    const char* sql = dataset == TDataset::Disks   ? "select ID from GET_DISKS_ID"
                      : dataset == TDataset::Files ? "select ID from GET_FILES_ID"
                                                   : "select ID from GET_FOLDERS_ID";
    OwnedStatus st;
    Firebird::ITransaction* tra = nullptr;
    try {
        tra = d->attachment->startTransaction(&st, 0, nullptr);
        Check(st);
        Ref<Firebird::IStatement> stmt(d->attachment->prepare(&st, tra, 0, sql, 3, 0));
        Check(st);
        Ref<Firebird::IMessageMetadata> out(stmt->getOutputMetadata(&st));
        Check(st);
        // The row buffer is sized to the procedure's output message, so ReadColumn can decode
        // column 0 from it.
        std::vector<unsigned char> row(out->getMessageLength(&st));
        Ref<Firebird::IResultSet> cursor(stmt->openCursor(&st, tra, nullptr, nullptr, out.get(), 0));
        Check(st);
        int id = -1;
        // No row, or a null ID, gives -1, the same answer as a failure.
        if (cursor->fetchNext(&st, row.data()) == Firebird::IStatus::RESULT_OK) {
            const QVariant v = ReadColumn(st, out.get(), 0, row.data());
            id = v.isNull() ? -1 : v.toInt();
        }
        Check(st);
        cursor->close(&st);
        Check(st);
        cursor.release();
        tra->commit(&st);
        Check(st);
        return id;
    } catch (const FbError& e) {
        d->lastError = e.message;
        // The transaction of its own is rolled back on any failure, so nothing stays open on the
        // attachment.
        if (tra) {
            st.init();
            tra->rollback(&st);
        }
        return -1;
    }
}
