#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

#include "catalog/DatMod.h"

// Parameters and results are QVariants: Null (an invalid QVariant or a null one), int,
// qint64, double, QString, QDateTime, or a QVariantList that binds its element i to the
// statement's i-th parameter. A single value other than Null binds the first parameter.
// Named parameters (:IDFOLDER) and "?" bind in order of appearance.

// Raised by TMyQuery when a closed query is walked; the application's error handler shows it.
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Groups the statements of a long run (adding or updating a disk) into few transactions: while
// it lives, every ExecSQL and TMyQuery of the program runs in the data module's work
// transaction, so every read sees the rows written before it, and a commit with forced writes
// costs a wait for the disk once per group instead of once per row. Wrote() commits after
// GroupRows rows or GroupMs milliseconds; destruction commits the rest. A kill loses at most
// the open group. Nested works join the outermost one.
class TCatalogWork {
public:
    static constexpr int GroupRows = 2000;
    static constexpr int GroupMs = 1000;

    explicit TCatalogWork(TDM* dm = nullptr);
    ~TCatalogWork();
    TCatalogWork(const TCatalogWork&) = delete;
    TCatalogWork& operator=(const TCatalogWork&) = delete;

    // Counts one written row and commits the group when it is due (outermost work only).
    void Wrote();
    // Commits what was written so far and goes on; false when the commit failed.
    bool Commit();
    // Undoes what was written since the last commit and ends the work (outermost work only:
    // false otherwise, and for a work that could not start its transaction).
    bool Rollback();
    // This work runs the transaction (it is the outermost one and could start it).
    bool Owner() const { return FOwner; }

private:
    TDM* FDM;
    bool FOwner = false;
    int FRows = 0;
    qint64 FSince = 0;
};

// A one-shot statement in its own "concurrency nowait" transaction (or in the open work
// transaction, see TCatalogWork).
class TMySQL {
public:
    explicit TMySQL(TDM* dm);
    // Runs `sql`; result is Null when no row came back, else the first column of the first
    // row; on failure result is the text "ERROR" and LastError the server's message.
    // Returns false on failure. Never throws.
    bool Exec(const QString& sql, const QVariant& params, QVariant& result);
    QString LastError;

private:
    bool Run(const QString& text, const QVariant& params, QVariant& result, bool& prepared);

    TDM* FDM;
};

// Runs one statement in its own committed transaction on the global DM (see TMySQL::Exec).
bool ExecSQL(const QString& sql, const QVariant& params, QVariant& result);
// The same, for statements whose result nobody reads.
bool ExecSQL(const QString& sql, const QVariant& params = QVariant());
// The text ExecSQL answers on failure, and a test for it.
inline const QString SQL_ERROR = QStringLiteral("ERROR");
bool IsSQLError(const QVariant& result);
// The message of the last failed ExecSQL, for the one place that reports it.
QString LastSQLError();

// Inserts one row ("insert into ... values (...)") and answers the identifier the table's
// trigger gave it, or -1 when the insert failed. Unlike ExecSQL followed by DM->LastID, a failed
// insert never yields the identifier of some other row.
int InsertRow(const QString& sql, const QVariant& params);

// Doubles the apostrophes of a literal that goes into SQL text.
QString QuotedSQL(const QString& text);

// A read-only result set walked row by row, in a transaction with the server's defaults.
class TMyQuery {
public:
    explicit TMyQuery(TDM* dm = nullptr);
    ~TMyQuery();
    TMyQuery(const TMyQuery&) = delete;
    TMyQuery& operator=(const TMyQuery&) = delete;

    // Opens `sql` and stands on its first row; on failure status is "ERROR", LastError the
    // message, and the query stays closed.
    void Open(const QString& sql, const QVariant& params, QString& status);
    void Open(const QString& sql, const QVariant& params = QVariant());
    // Commits the transaction if one is active; failures are swallowed.
    void Close();

    bool Active() const;
    // Walking a closed query raises EDatabaseError.
    void First();
    void Next();
    bool Eof() const;
    // The current row's value of a column; Null for SQL NULL. Unknown names raise.
    QVariant FieldByName(const QString& name) const;
    QVariant Field(int index) const;
    int FieldCount() const;

    QString LastError;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A forward-only reader for the loops that walk many rows (the tree, the file list, sums). The
// places and types of the columns are read once when the statement opens; each row is then read
// by column position straight from the fetch buffer, without QVariants and without name lookups.
// Runs in the same transaction as TMyQuery would. Never throws.
class TRowReader {
public:
    explicit TRowReader(TDM* dm = nullptr);
    ~TRowReader();
    TRowReader(const TRowReader&) = delete;
    TRowReader& operator=(const TRowReader&) = delete;

    // Opens `sql`; false (and LastError) when it cannot be opened. No row is current yet.
    bool Open(const QString& sql, const QVariant& params = QVariant());
    // Moves to the next row; false at the end and on failure (then LastError is set).
    bool Fetch();
    void Close();

    int FieldCount() const;
    // The position of a column by its alias, -1 when there is none (for use before the loop).
    int IndexOf(const QString& name) const;

    // The current row's value of column `col`; SQL NULL and an unknown column read as 0 or "".
    bool IsNull(int col) const;
    int Int(int col) const;
    qint64 Int64(int col) const;
    double Double(int col) const;
    QString Text(int col) const;
    // A text column's UTF-8 bytes as they lie in the fetch buffer (valid until the next Fetch),
    // for loops that only pass them on; empty for SQL NULL and for columns of other types.
    QByteArrayView Utf8(int col) const;
    // Any column as TMyQuery::Field would give it.
    QVariant Value(int col) const;

    QString LastError;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
