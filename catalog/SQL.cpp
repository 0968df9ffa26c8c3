/*
 * Runs catalog SQL over the attachment that TDM holds, in three forms. TMySQL and ExecSQL execute
 * a statement and return the first column of its first row. TMyQuery is a dataset-style cursor
 * addressed by field index or name. TRowReader reads forward only, with typed accessors over
 * cached column offsets. Each of them uses the DM's work transaction when one is open, and
 * otherwise starts and ends its own; TCatalogWork opens that work transaction and commits it in
 * groups. Inside, errors are FbError; at the edge they become the SQL_ERROR sentinel with
 * LastError, EDatabaseError exceptions, or false returns.
 */
#include "catalog/SQL.h"

#include "catalog/FbBridge.h"

#include <QDateTime>
#include <cstring>
#include <ibase.h>

using namespace fb;
using Firebird::IStatement;
using Firebird::IStatus;
using Firebird::ITransaction;

namespace {

// The message of the last failed ExecSQL. A call that succeeds leaves it unchanged.
QString GLastSQLError;

const QString NO_CATALOG = QStringLiteral("No catalog is open.");

Firebird::IAttachment* AttachmentOf(TDM* dm)
{
    return dm ? dm->Attachment() : nullptr;
}

// Starts a transaction; an empty parameter list gives the server's defaults.
ITransaction* StartTransaction(CheckStatusWrapper& st, Firebird::IAttachment* att, std::initializer_list<unsigned char> tags)
{
    // No TPB at all: the server applies its default transaction parameters.
    if (tags.size() == 0) {
        ITransaction* tra = att->startTransaction(&st, 0, nullptr);
        Check(st);
        return tra;
    }
    Ref<Firebird::IXpbBuilder> tpb(Master()->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::TPB, nullptr, 0));
    Check(st);
    // Each tag is added bare. For example, {isc_tpb_concurrency, isc_tpb_nowait} gives snapshot
    // isolation that fails at once on a lock conflict instead of waiting.
    for (unsigned char tag : tags)
        tpb->insertTag(&st, tag);
    ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    Check(st);
    return tra;
}

void Rollback(CheckStatusWrapper& st, ITransaction*& tra)
{
    if (!tra)
        return;
    // The wrapper may still hold the error that led here, so it is cleared first, leaving the
    // check below to see only the rollback's own result.
    st.init();
    tra->rollback(&st);
    // A rollback that succeeds ends the interface, as close() does for the cursor in Run.
    // release() is called here only when the rollback fails.
    if (st.getState() & IStatus::STATE_ERRORS)
        tra->release();
    // Nulled either way, so the caller's pointer cannot be used again.
    tra = nullptr;
}

// Closes a result set and releases its metadata and statement; each may be null.
void ReleaseResult(Firebird::IResultSet*& cursor, Firebird::IMessageMetadata*& meta, IStatement*& stmt)
{
    // A status of its own, so this runs from destructors and catch blocks without touching a
    // caller's wrapper.
    OwnedStatus st;
    if (cursor) {
        cursor->close(&st);
        if (st.getState() & IStatus::STATE_ERRORS)
            cursor->release(); // a cursor that failed to close is still ours to free
        cursor = nullptr;
    }
    // The cursor is closed before its metadata and statement are released.
    if (meta) {
        meta->release();
        meta = nullptr;
    }
    if (stmt) {
        stmt->release();
        stmt = nullptr;
    }
}

bool IsSelect(CheckStatusWrapper& st, IStatement* stmt)
{
    const unsigned type = stmt->getType(&st);
    Check(st);
    // Only select statements get a cursor. Others with output, such as insert ... returning,
    // execute straight into one row.
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

} // namespace

// --- TMySQL ---------------------------------------------------------------------------------

TMySQL::TMySQL(TDM* dm) : FDM(dm) {}

// Returns true with result set to the first column of the first row, or to an invalid QVariant
// when there is no output or no row. Returns false with result set to SQL_ERROR and the message in
// LastError.
bool TMySQL::Exec(const QString& sql, const QVariant& params, QVariant& result)
{
    if (!AttachmentOf(FDM)) {
        result = SQL_ERROR;
        LastError = NO_CATALOG;
        return false;
    }
    // Converted once, so the cache key in Run and the text passed to ForgetStatement are the same
    // string.
    const QString text = PositionalSQL(sql);
    bool prepared = false;
    if (Run(text, params, result, prepared))
        return true;
    // Whatever went wrong, the next run of this text starts from a fresh statement, so that a
    // statement gone stale cannot fail for ever. (No retry here: a failed insert has already
    // drawn a generator value, and running it twice would only widen the gap.)
    if (prepared)
        FDM->ForgetStatement(text);
    return false;
}

// prepared is set only when a cached statement was handed out, so Exec forgets only texts that are
// in the cache.
bool TMySQL::Run(const QString& text, const QVariant& params, QVariant& result, bool& prepared)
{
    Firebird::IAttachment* att = FDM->Attachment();
    OwnedStatus st;
    ITransaction* const work = FDM->WorkTransaction();
    ITransaction* tra = nullptr;
    try {
        // A transaction of its own is committed at the end of this call. nowait makes a lock
        // conflict fail at once rather than block.
        tra = work ? work : StartTransaction(st, att, {isc_tpb_concurrency, isc_tpb_nowait});
        // Statements with parameters are the ones run again and again; texts with literal values
        // in them (identifier lists) are seldom seen twice and would only crowd the cache.
        Ref<IStatement> ownStatement;
        IStatement* stmt = nullptr;
        // This tests the converted text, so a ? inside a string literal also sends the statement
        // through the cache.
        if (text.contains(u'?')) {
            QString error;
            // The cached statement stays with the DM, so it is not placed in a Ref.
            stmt = FDM->CachedStatement(tra, text, error);
            if (!stmt)
                throw FbError{error};
            prepared = true;
        } else {
            // Dialect 3, as in AttachCatalog. The output metadata is fetched along with the
            // prepare.
            ownStatement.reset(att->prepare(&st, tra, 0, text.toUtf8().constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
            Check(st);
            stmt = ownStatement.get();
            const unsigned type = stmt->getType(&st);
            Check(st);
            // DDL can change the tables that cached statements were prepared against, so the whole
            // cache is dropped.
            if (type == isc_info_sql_stmt_ddl)
                FDM->ForgetStatements();
        }
        Ref<Firebird::IMessageMetadata> inMeta(stmt->getInputMetadata(&st));
        Check(st);
        // The message must outlive execute and openCursor, which read its buffer; both run inside
        // this scope.
        InputMessage in(st, inMeta.get(), ParamList(params));
        Ref<Firebird::IMessageMetadata> outMeta(stmt->getOutputMetadata(&st));
        Check(st);
        const unsigned columns = outMeta->getCount(&st);
        Check(st);

        result = QVariant();
        if (columns == 0) {
            stmt->execute(&st, tra, in.Metadata(), in.Buffer(), nullptr, nullptr);
            Check(st);
        } else {
            std::vector<unsigned char> row(outMeta->getMessageLength(&st));
            Check(st);
            if (IsSelect(st, stmt)) {
                Ref<Firebird::IResultSet> cursor(stmt->openCursor(&st, tra, in.Metadata(), in.Buffer(), outMeta.get(), 0));
                Check(st);
                // Only the first row is read. An empty result leaves result as an invalid
                // QVariant.
                if (cursor->fetchNext(&st, row.data()) == IStatus::RESULT_OK)
                    result = ReadColumn(st, outMeta.get(), 0, row.data());
                Check(st);
                cursor->close(&st);
                Check(st);
                (void)cursor.release(); // close() has released it
            } else {
                // insert ... returning, execute procedure: one row of output
                stmt->execute(&st, tra, in.Metadata(), in.Buffer(), outMeta.get(), row.data());
                Check(st);
                result = ReadColumn(st, outMeta.get(), 0, row.data());
            }
        }
        // The work transaction is left open for its owner to commit.
        if (!work) {
            tra->commit(&st);
            Check(st);
        }
        return true;
    } catch (const FbError& e) {
        // A failed statement leaves nothing behind, also inside the work transaction, which
        // therefore goes on.
        if (!work)
            Rollback(st, tra);
        result = SQL_ERROR;
        LastError = e.message;
        return false;
    }
}

bool ExecSQL(const QString& sql, const QVariant& params, QVariant& result)
{
    // Uses the global DM, with a fresh TMySQL for each call.
    TMySQL q(DM);
    const bool ok = q.Exec(sql, params, result);
    if (!ok)
        GLastSQLError = q.LastError;
    return ok;
}

bool ExecSQL(const QString& sql, const QVariant& params)
{
    QVariant ignored;
    return ExecSQL(sql, params, ignored);
}

bool IsSQLError(const QVariant& result)
{
    // The type is checked first, so a numeric result never matches the sentinel text.
    return result.typeId() == QMetaType::QString && result.toString() == SQL_ERROR;
}

QString LastSQLError()
{
    return GLastSQLError;
}

// Appends " returning ID", so sql must be an insert into a table with an ID column, with no
// returning clause of its own. For example, "insert into T(N) values(?)" runs as "insert into T(N)
// values(?) returning ID". Gives -1 on failure or a null ID.
int InsertRow(const QString& sql, const QVariant& params)
{
    QVariant id;
    if (!ExecSQL(sql + QStringLiteral(" returning ID"), params, id) || id.isNull())
        return -1;
    return id.toInt();
}

QString QuotedSQL(const QString& text)
{
    QString s = text;
    // Doubles each single quote, e.g. it's becomes it''s. The surrounding quotes are left to the
    // caller.
    return s.replace(u'\'', QStringLiteral("''"));
}

// --- TCatalogWork ----------------------------------------------------------------------------

TCatalogWork::TCatalogWork(TDM* dm) : FDM(dm ? dm : DM)
{
    // Only the instance for which BeginWork returned true owns the work. For any other instance,
    // Wrote does nothing, Commit returns true and Rollback returns false.
    FOwner = FDM && FDM->BeginWork();
    FSince = QDateTime::currentMSecsSinceEpoch();
}

TCatalogWork::~TCatalogWork()
{
    // An owner that has not rolled back ends the work when it goes out of scope.
    if (FOwner && FDM)
        FDM->CommitWork(false);
}

void TCatalogWork::Wrote()
{
    if (!FOwner)
        return;
    ++FRows;
    // Commits once GroupRows rows have been counted, or GroupMs milliseconds have passed since the
    // last commit. The time is checked only on a write, so after a quiet pause the next write
    // commits.
    if (FRows >= GroupRows || QDateTime::currentMSecsSinceEpoch() - FSince >= GroupMs)
        Commit();
}

bool TCatalogWork::Commit()
{
    if (!FOwner || !FDM)
        return true;
    // The counters restart before the commit, whatever its outcome.
    FRows = 0;
    FSince = QDateTime::currentMSecsSinceEpoch();
    return FDM->CommitWork(true);
}

bool TCatalogWork::Rollback()
{
    if (!FOwner || !FDM)
        return false;
    FOwner = false; // nothing left to commit at the end
    return FDM->RollbackWork();
}

// --- TMyQuery -------------------------------------------------------------------------------

struct TMyQuery::Impl {
    TDM* dm = nullptr;
    ITransaction* transaction = nullptr;
    bool ownTransaction = true; // false: the work transaction, which the work commits
    IStatement* statement = nullptr;
    Firebird::IResultSet* cursor = nullptr;
    Firebird::IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> row;
    QHash<QString, int> fieldIndex; // upper-case column alias -> index (the first of equal ones)
    int columnCount = 0;
    // True while no cursor is open, so Eof and Next behave as at the end.
    bool eof = true;

    void ReleaseCursor()
    {
        // The transaction is left to the caller: Close commits it, Open's catch rolls it back.
        ReleaseResult(cursor, outMeta, statement);
        fieldIndex.clear();
        columnCount = 0;
        eof = true;
    }

    void RequireOpen() const
    {
        if (!cursor)
            throw EDatabaseError("Cannot perform this operation on a closed dataset");
    }
};

TMyQuery::TMyQuery(TDM* dm) : d(std::make_unique<Impl>())
{
    // A null dm falls back to the global DM.
    d->dm = dm ? dm : DM;
}

TMyQuery::~TMyQuery()
{
    Close();
}

void TMyQuery::Open(const QString& sql, const QVariant& params)
{
    QString ignored;
    Open(sql, params, ignored);
}

void TMyQuery::Open(const QString& sql, const QVariant& params, QString& status)
{
    status.clear();
    // Ends any previous cursor, and any transaction of its own, before opening anew.
    Close();
    Firebird::IAttachment* att = AttachmentOf(d->dm);
    if (!att) {
        status = SQL_ERROR;
        LastError = NO_CATALOG;
        return;
    }
    OwnedStatus st;
    try {
        d->ownTransaction = d->dm->WorkTransaction() == nullptr;
        // With no work transaction open, the query runs in a transaction of its own with the
        // server's defaults, committed by Close.
        d->transaction = d->ownTransaction ? StartTransaction(st, att, {}) : d->dm->WorkTransaction();
        d->statement = att->prepare(&st, d->transaction, 0, PositionalSQL(sql).toUtf8().constData(), 3,
                                    IStatement::PREPARE_PREFETCH_METADATA);
        Check(st);
        Ref<Firebird::IMessageMetadata> inMeta(d->statement->getInputMetadata(&st));
        Check(st);
        InputMessage in(st, inMeta.get(), fb::ParamList(params));
        d->outMeta = d->statement->getOutputMetadata(&st);
        Check(st);
        const unsigned columns = d->outMeta->getCount(&st);
        d->columnCount = int(columns);
        for (unsigned i = 0; i < columns; ++i) {
            const QString alias = QString::fromUtf8(d->outMeta->getAlias(&st, i)).toUpper();
            if (!d->fieldIndex.contains(alias))
                d->fieldIndex.insert(alias, int(i));
        }
        d->row.assign(d->outMeta->getMessageLength(&st), 0);
        // This one check also covers getCount, the aliases and getMessageLength above.
        Check(st);
        d->cursor = d->statement->openCursor(&st, d->transaction, in.Metadata(), in.Buffer(), d->outMeta, 0);
        Check(st);
        // The first row is fetched at once, so Eof right after Open tells whether there was any
        // row.
        d->eof = d->cursor->fetchNext(&st, d->row.data()) != IStatus::RESULT_OK;
        Check(st);
    } catch (const FbError& e) {
        d->ReleaseCursor();
        if (d->ownTransaction)
            Rollback(st, d->transaction);
        // The work transaction is only forgotten, not rolled back: the failed statement leaves it
        // usable.
        d->transaction = nullptr;
        status = SQL_ERROR;
        LastError = e.message;
    }
}

void TMyQuery::Close()
{
    d->ReleaseCursor();
    // The work transaction is not committed here; the work's owner does that.
    if (d->transaction && !d->ownTransaction)
        d->transaction = nullptr;
    if (d->transaction) {
        OwnedStatus st;
        d->transaction->commit(&st);
        // A commit that fails is followed by a rollback, so the transaction does not stay open.
        if (st.getState() & IStatus::STATE_ERRORS)
            Rollback(st, d->transaction);
        d->transaction = nullptr;
    }
}

bool TMyQuery::Active() const
{
    return d->cursor != nullptr;
}

void TMyQuery::First()
{
    // The cursor stands on the first row after Open; walking back is not needed by any caller.
    d->RequireOpen();
}

void TMyQuery::Next()
{
    d->RequireOpen();
    // At the end no fetch is attempted, and Next returns quietly.
    if (d->eof)
        return;
    OwnedStatus st;
    d->eof = d->cursor->fetchNext(&st, d->row.data()) != IStatus::RESULT_OK;
    if (st.getState() & IStatus::STATE_ERRORS) {
        // An error also ends the walk, so a loop on Eof() stops even if the caller catches the
        // exception.
        d->eof = true;
        throw EDatabaseError(StatusText(&st).toStdString());
    }
}

bool TMyQuery::Eof() const
{
    d->RequireOpen();
    return d->eof;
}

int TMyQuery::FieldCount() const
{
    return d->columnCount;
}

QVariant TMyQuery::Field(int index) const
{
    d->RequireOpen();
    if (d->eof)
        throw EDatabaseError("No current record");
    if (index < 0 || index >= d->columnCount)
        throw EDatabaseError("Field index out of range");
    OwnedStatus st;
    try {
        // The value is copied out of the row buffer, so it stays valid after Next.
        return ReadColumn(st, d->outMeta, unsigned(index), d->row.data());
    } catch (const FbError& e) {
        throw EDatabaseError(e.message.toStdString());
    }
}

QVariant TMyQuery::FieldByName(const QString& name) const
{
    d->RequireOpen();
    // Case-insensitive, because both the stored aliases and the name are upper-cased.
    const auto it = d->fieldIndex.constFind(name.toUpper());
    if (it == d->fieldIndex.constEnd())
        throw EDatabaseError(("Field '" + name + "' not found").toStdString());
    return Field(*it);
}

// --- TRowReader -----------------------------------------------------------------------------

namespace {

template <class T>
T LoadAt(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

struct TRowReader::Impl {
    struct Column {
        unsigned offset = 0;
        unsigned nullOffset = 0;
        unsigned type = 0;
        int scale = 0;
        unsigned length = 0;
        QString alias;
    };
    TDM* dm = nullptr;
    ITransaction* transaction = nullptr;
    bool ownTransaction = true;
    IStatement* statement = nullptr;
    Firebird::IResultSet* cursor = nullptr;
    Firebird::IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> row;
    // Per-column metadata is read once in Open, so the typed getters make no interface calls per
    // value.
    std::vector<Column> columns;
    bool onRow = false;
    OwnedStatus fetchStatus; // one for every row, not one made per row

    // Returns null when not on a row, when col is out of range, or when the value is NULL. type
    // and scale are set only when the pointer is not null.
    const unsigned char* At(int col, unsigned& type, int& scale) const
    {
        if (!onRow || col < 0 || col >= int(columns.size()))
            return nullptr;
        const Column& c = columns[size_t(col)];
        if (LoadAt<short>(row.data() + c.nullOffset))
            return nullptr;
        type = c.type;
        scale = c.scale;
        return row.data() + c.offset;
    }

    void Release()
    {
        // The cursor goes first, then a transaction of its own is committed. The work transaction
        // is only forgotten.
        ReleaseResult(cursor, outMeta, statement);
        OwnedStatus st;
        columns.clear();
        onRow = false;
        if (transaction && ownTransaction) {
            st.init();
            transaction->commit(&st);
            if (st.getState() & IStatus::STATE_ERRORS)
                Rollback(st, transaction);
        }
        transaction = nullptr;
    }
};

TRowReader::TRowReader(TDM* dm) : d(std::make_unique<Impl>())
{
    d->dm = dm ? dm : DM;
}

TRowReader::~TRowReader()
{
    Close();
}

// Unlike TMyQuery::Open, no row is fetched here; the caller must call Fetch before reading. On
// failure it returns false with LastError set.
bool TRowReader::Open(const QString& sql, const QVariant& params)
{
    Close();
    LastError.clear();
    Firebird::IAttachment* att = AttachmentOf(d->dm);
    if (!att) {
        LastError = NO_CATALOG;
        return false;
    }
    OwnedStatus st;
    try {
        d->ownTransaction = d->dm->WorkTransaction() == nullptr;
        d->transaction = d->ownTransaction ? StartTransaction(st, att, {}) : d->dm->WorkTransaction();
        d->statement = att->prepare(&st, d->transaction, 0, PositionalSQL(sql).toUtf8().constData(), 3,
                                    IStatement::PREPARE_PREFETCH_METADATA);
        Check(st);
        Ref<Firebird::IMessageMetadata> inMeta(d->statement->getInputMetadata(&st));
        Check(st);
        InputMessage in(st, inMeta.get(), ParamList(params));
        d->outMeta = d->statement->getOutputMetadata(&st);
        Check(st);
        const unsigned count = d->outMeta->getCount(&st);
        Check(st);
        d->columns.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            Impl::Column& c = d->columns[i];
            c.offset = d->outMeta->getOffset(&st, i);
            c.nullOffset = d->outMeta->getNullOffset(&st, i);
            // The low bit is masked off, so the getters' switches compare plain type codes.
            c.type = d->outMeta->getType(&st, i) & ~1u;
            c.scale = d->outMeta->getScale(&st, i);
            c.length = d->outMeta->getLength(&st, i);
            c.alias = QString::fromUtf8(d->outMeta->getAlias(&st, i)).toUpper();
            Check(st);
        }
        d->row.assign(d->outMeta->getMessageLength(&st), 0);
        Check(st);
        d->cursor = d->statement->openCursor(&st, d->transaction, in.Metadata(), in.Buffer(), d->outMeta, 0);
        Check(st);
        return true;
    } catch (const FbError& e) {
        // Rolled back before Release, and the pointer nulled, so that Release commits neither a
        // failed transaction of its own nor the work transaction.
        if (d->ownTransaction)
            Rollback(st, d->transaction);
        d->transaction = nullptr;
        d->Release();
        LastError = e.message;
        return false;
    }
}

// Returns false at the end and on an error. Only an error sets LastError, which Open cleared.
bool TRowReader::Fetch()
{
    d->onRow = false;
    if (!d->cursor)
        return false;
    CheckStatusWrapper& st = d->fetchStatus;
    // The one fetch status is reset before each row rather than a new one being made.
    st.init();
    d->onRow = d->cursor->fetchNext(&st, d->row.data()) == IStatus::RESULT_OK;
    if (st.getState() & IStatus::STATE_ERRORS) {
        d->onRow = false;
        LastError = StatusText(&st);
    }
    return d->onRow;
}

void TRowReader::Close()
{
    d->Release();
}

int TRowReader::FieldCount() const
{
    return int(d->columns.size());
}

int TRowReader::IndexOf(const QString& name) const
{
    const QString upper = name.toUpper();
    // A linear scan that returns the first matching alias, or -1. Callers can look a name up once
    // and read by index after that.
    for (size_t i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].alias == upper)
            return int(i);
    return -1;
}

bool TRowReader::IsNull(int col) const
{
    unsigned type;
    int scale;
    // Also true when off a row or when col is out of range.
    return d->At(col, type, scale) == nullptr;
}

qint64 TRowReader::Int64(int col) const
{
    unsigned type;
    int scale;
    const unsigned char* p = d->At(col, type, scale);
    // NULL, and a column that cannot be read, both give 0.
    if (!p)
        return 0;
    // Unscaled integers are read straight from the buffer; everything else goes through
    // ReadColumn.
    if (scale == 0) {
        switch (type) {
        case SQL_SHORT:
            return LoadAt<int16_t>(p);
        case SQL_LONG:
            return LoadAt<int32_t>(p);
        case SQL_INT64:
            return LoadAt<int64_t>(p);
        default:
            break;
        }
    }
    return Value(col).toLongLong();
}

int TRowReader::Int(int col) const
{
    return int(Int64(col));
}

double TRowReader::Double(int col) const
{
    unsigned type;
    int scale;
    const unsigned char* p = d->At(col, type, scale);
    if (!p)
        return 0;
    // DOUBLE is read directly. Others go through ReadColumn, e.g. a scaled 12345 with scale -2
    // gives 123.45.
    if (type == SQL_DOUBLE)
        return LoadAt<double>(p);
    return Value(col).toDouble();
}

QString TRowReader::Text(int col) const
{
    unsigned type;
    int scale;
    const unsigned char* p = d->At(col, type, scale);
    if (!p)
        return QString();
    // VARYING is decoded in place. CHAR comes through ReadColumn with its padding trimmed, and
    // numbers as their text.
    if (type == SQL_VARYING)
        return QString::fromUtf8(reinterpret_cast<const char*>(p + 2), LoadAt<uint16_t>(p));
    return Value(col).toString();
}

QByteArrayView TRowReader::Utf8(int col) const
{
    unsigned type;
    int scale;
    const unsigned char* p = d->At(col, type, scale);
    // A view into the row buffer, valid only until the next Fetch or Close. It is empty for NULL
    // and for any type but VARYING.
    if (!p || type != SQL_VARYING)
        return QByteArrayView();
    return QByteArrayView(reinterpret_cast<const char*>(p + 2), LoadAt<uint16_t>(p));
}

QVariant TRowReader::Value(int col) const
{
    if (!d->onRow || col < 0 || col >= int(d->columns.size()))
        return QVariant();
    OwnedStatus st;
    try {
        return ReadColumn(st, d->outMeta, unsigned(col), d->row.data());
    } catch (const FbError&) {
        // A failed read gives the same invalid QVariant as NULL.
        return QVariant();
    }
}
