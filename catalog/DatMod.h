#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace Firebird {
class IAttachment;
class IStatement;
class ITransaction;
}

// The tables whose identifiers the program reads back after an insert.
enum class TDataset { Disks, Files, Folders };

// The data module: the one connection to the open catalog. Every statement of the program runs
// on this attachment through ExecSQL or TMyQuery (SQL.h). Exactly one instance exists while the
// program runs (the global DM); tests make their own.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // Opens the catalog `path` (a file path, or host:path on a Firebird server) after closing
    // the current one, and proves that the tables DISKS, FILES and FOLDERS can be read.
    // On failure nothing stays attached, OpenFailed() is emitted and the result is false.
    bool OpenCatalog(const QString& path);
    // Detaches; harmless when nothing is open.
    void CloseCatalog();
    bool Connected() const;
    // The name the open catalog was opened with (empty when none is open).
    QString DatabaseName() const;

    // Identifier of the row most recently inserted into the table, read from the table's
    // GET_..._ID procedure in a transaction of its own; -1 when the procedure cannot be run.
    // It cannot tell whether the insert before it succeeded: use InsertRow (SQL.h) for that.
    int LastID(TDataset dataset);

    // The attachment for the statement classes of SQL.h; null when no catalog is open.
    Firebird::IAttachment* Attachment() const;
    // A prepared statement for `sql` (with positional parameters), kept while the catalog is
    // open: the scanner runs one insert thousands of times, and preparing it anew each time
    // costs as much as running it. Owned by the data module; null on failure, with `error`.
    Firebird::IStatement* CachedStatement(Firebird::ITransaction* transaction, const QString& sql, QString& error);
    // Drops a cached statement that failed, so that the next use prepares it afresh (a statement
    // can go stale when the catalog's metadata changes under it).
    void ForgetStatement(const QString& sql);
    // Drops every cached statement: a prepared statement keeps its tables in use, and a change
    // of metadata on this attachment (drop, alter) would fail because of it.
    void ForgetStatements();
    // How many prepared statements the cache holds.
    int CachedStatementCount() const;

    // The open work transaction that every statement of SQL.h joins (see TCatalogWork), or null.
    Firebird::ITransaction* WorkTransaction() const;
    // Starts the work transaction; false when one is open already or none could be started.
    bool BeginWork();
    // Commits the work transaction; goOn starts the next one at once. False when the commit
    // failed (its changes are then rolled back) or none was open.
    bool CommitWork(bool goOn);
    // Undoes everything the work transaction wrote and ends it; false when none was open.
    bool RollbackWork();
    // Whether the open catalog's file has forced writes on (false also when it cannot be asked).
    bool ForcedWrites() const;

    // Message of the last failure of OpenCatalog or LastID.
    QString LastError() const;

signals:
    // Raised when OpenCatalog fails; the application frame shows "DBOpenFailed" and closes.
    void OpenFailed();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The program's data module; set by the start-up code (and by tests).
extern TDM* DM;
