#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Taking the catalog along: the files of the catalog (or of one disk) as CSV for spreadsheets and
// other programs, and a list of files as an M3U playlist that names each file by its catalog
// path, so that another program can tell which disc each song needs.

// Called while an export runs with the rows written so far and the rows expected; answering
// false stops the export (nothing is left at the target then).
using TExportProgress = std::function<bool(qint64 done, qint64 total)>;

struct TExportResult {
    bool Ok = false;
    bool Cancelled = false;
    qint64 Rows = 0;   // files written
    QString Error;     // why it failed, for the user
};

// The CSV's header names in their order: the disk's name and serial, the folder's catalog path,
// then every column of the file row.
QStringList CsvColumns();

// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a line break, quotes doubled.
QByteArray CsvField(QByteArrayView utf8);

// Writes the files of the open catalog (diskID 0) or of one disk as CSV to the native path file:
// UTF-8, a header line, then one line per file, lines ended by CR LF. The rows stream from the
// catalog to the file; the target is replaced only when everything was written, so a failure or
// a stop leaves an existing file as it was.
TExportResult ExportCatalogCSV(const QString& file, int diskID = 0, const TExportProgress& progress = {});

// One entry of an M3U playlist.
struct TM3UEntry {
    int Duration = 0; // seconds; EXTINF takes -1 for unknown
    QString Artist;
    QString Title;
    QString Path;     // the catalog path (D:\Music\01 Intro.mp3)
};

// The entries of these files, in the order given; files no longer in the catalog are left out.
// False (and error) when the catalog cannot be read.
bool M3UEntries(const QList<int>& fileIDs, QList<TM3UEntry>& entries, QString& error);

// The playlist's text: "#EXTM3U", then for each entry an "#EXTINF:seconds,Artist - Title" line
// and its path. Line breaks inside tag texts would end the line, so they become spaces.
QByteArray M3UText(const QList<TM3UEntry>& entries);

// Writes text to the native path file as a whole; false with the reason otherwise.
bool WriteWholeFile(const QString& file, const QByteArray& text, QString& error);
