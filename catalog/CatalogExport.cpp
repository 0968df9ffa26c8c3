/*
 * Streams the catalog's FILES rows, or one disk's, into a CSV file, and builds and writes M3U
 * playlists for a list of file IDs. ExportCatalogCSV first reads every disk and folder into
 * hashes, then fetches the file rows once and joins each row to its disk and folder from those
 * hashes. Output is collected in a byte buffer, written in roughly one-megabyte pieces, and
 * committed through QSaveFile. A failure or a cancel discards the temporary output, so an existing
 * target file is left unchanged.
 */
#include "catalog/CatalogExport.h"

#include "catalog/SQL.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace {

// The columns of a file row in the order of the table; numbers or texts.
struct TFileColumn {
    // The column name, used both in the header line and in the select list.
    const char* Name;
    // True for columns that are copied as UTF-8 and CSV-quoted; false for columns written as
    // decimal integers, or as an empty field when null.
    bool Text;
};
const TFileColumn FileColumns[] = {
    {"ID", false},        {"IDFOLDER", false},   {"IDDISK", false},  {"FILEORDER", false},
    {"PATH", true},       {"DURATION", false},   {"FILESIZE", false}, {"BITRATE", false},
    {"CHANMODE", true},   {"SAMPLERATE", false}, {"VOLUME", true},   {"POPULARITY", false},
    {"TRACK", true},      {"ALBUM", true},       {"TITLE", true},    {"ARTIST", true},
    {"LYRICS", true},     {"GENRE", true},       {"RELEASED", true}, {"COMMENT", true},
    {"NOTES", true},
};
constexpr int FileColumnCount = int(std::size(FileColumns));

// The rows between two looks at the progress, and the buffer written at once.
constexpr int ProgressRows = 2000;
constexpr qsizetype FlushBytes = 1 << 20;

QString WriteError(const QString& file, const QString& reason)
{
    return QDir::toNativeSeparators(file) + QStringLiteral(": ") + reason;
}

// Quotes a field only when it holds a comma, a quote, CR or LF, doubling each quote inside. For
// example, say "hi" becomes "say ""hi""", while plain text is appended unchanged.
void AppendCsv(QByteArray& line, QByteArrayView utf8)
{
    bool quote = false;
    for (const char c : utf8)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    if (!quote) {
        line.append(utf8);
        return;
    }
    line.append('"');
    for (const char c : utf8) {
        if (c == '"')
            line.append('"');
        line.append(c);
    }
    line.append('"');
}

struct TDiskInfo {
    QByteArray Name;
    QByteArray Serial;
};

} // namespace

QStringList CsvColumns()
{
    QStringList names{QStringLiteral("DISK_NAME"), QStringLiteral("DISK_SERIAL"), QStringLiteral("FOLDER_PATH")};
    for (const TFileColumn& c : FileColumns)
        names << QLatin1String(c.Name);
    return names;
}

QByteArray CsvField(QByteArrayView utf8)
{
    QByteArray field;
    AppendCsv(field, utf8);
    return field;
}

TExportResult ExportCatalogCSV(const QString& file, int diskID, const TExportProgress& progress)
{
    TExportResult result;
    QSaveFile out(file);
    // Directly over a file that cannot be renamed over (a device, a pipe), not beside it.
    out.setDirectWriteFallback(true);
    // When the file cannot be opened, nothing has been written and the target is untouched.
    if (!out.open(QIODevice::WriteOnly)) {
        result.Error = WriteError(file, out.errorString());
        return result;
    }

    // The disks and folders come first, all of them: a few thousand rows against the files'
    // hundreds of thousands, and each file then finds its own at once.
    QHash<int, TDiskInfo> disks;
    QHash<int, QByteArray> folders;
    qint64 total = 0;
    {
        TRowReader r;
        if (!r.Open(QStringLiteral("select ID, NAME, SERIAL from DISKS"))) {
            result.Error = r.LastError;
            return result;
        }
        while (r.Fetch())
            disks.insert(r.Int(0), {r.Utf8(1).toByteArray(), r.Utf8(2).toByteArray()});
        r.Close();
        // This filter is used only by the count query below; the disk and folder lookups always
        // load every row.
        const QString where = diskID > 0 ? QStringLiteral(" where IDDISK = %1").arg(diskID) : QString();
        if (!r.Open(QStringLiteral("select ID, PATH from FOLDERS"))) {
            result.Error = r.LastError;
            return result;
        }
        while (r.Fetch())
            folders.insert(r.Int(0), r.Utf8(1).toByteArray());
        r.Close();
        // Rows are counted only when a progress callback exists, because the count costs an extra
        // query.
        if (progress) {
            if (!r.Open(QStringLiteral("select count(*) from FILES") + where) || !r.Fetch()) {
                result.Error = r.LastError;
                return result;
            }
            total = r.Int64(0);
            r.Close();
        }
    }

    QByteArray buffer;
    // The extra 64 KiB leaves room for the row that pushes the buffer past FlushBytes, so that row
    // usually needs no reallocation before the flush.
    buffer.reserve(FlushBytes + 64 * 1024);
    const QStringList header = CsvColumns();
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (i)
            buffer.append(',');
        // The header names are plain ASCII, so toLatin1 keeps them unchanged.
        buffer.append(header[i].toLatin1());
    }
    buffer.append("\r\n");

    QByteArray select = "select ";
    for (int i = 0; i < FileColumnCount; ++i) {
        if (i)
            select += ", ";
        select += FileColumns[i].Name;
    }
    select += " from FILES";
    if (diskID > 0)
        select += " where IDDISK = " + QByteArray::number(diskID);
    // No order: sorting rows with their long texts would cost the engine far more than the
    // export itself; the rows come in the order they were stored, which keeps a disk together
    // unless it was updated later.
    TRowReader r;
    if (!r.Open(QString::fromLatin1(select))) {
        result.Error = r.LastError;
        return result;
    }
    // Positions within FileColumns: IDFOLDER is at 1 and IDDISK is at 2.
    const int folderCol = 1, diskCol = 2;
    // Holds up to 23 characters plus the terminator, which covers any long long value; the longest
    // is 20 characters with its sign.
    char number[24];
    while (r.Fetch()) {
        const auto disk = disks.constFind(r.Int(diskCol));
        if (disk != disks.constEnd()) {
            AppendCsv(buffer, disk->Name);
            buffer.append(',');
            AppendCsv(buffer, disk->Serial);
        } else {
            // For an unknown disk this comma, together with the one below, produces two empty
            // fields, so the columns stay aligned with the header.
            buffer.append(',');
        }
        buffer.append(',');
        // An unknown folder ID produces an empty QByteArray, which becomes an empty field.
        AppendCsv(buffer, folders.value(r.Int(folderCol)));
        for (int c = 0; c < FileColumnCount; ++c) {
            buffer.append(',');
            if (FileColumns[c].Text) {
                AppendCsv(buffer, r.Utf8(c));
            } else if (!r.IsNull(c)) {
                const int n = std::snprintf(number, sizeof number, "%lld", static_cast<long long>(r.Int64(c)));
                buffer.append(number, n);
            }
        }
        buffer.append("\r\n");
        ++result.Rows;
        // The flush happens only after a whole line has been appended, so every line reaches the
        // file in one piece.
        if (buffer.size() >= FlushBytes) {
            if (out.write(buffer) != buffer.size()) {
                result.Error = WriteError(file, out.errorString());
                // The temporary output is discarded, so the target keeps its previous contents.
                out.cancelWriting();
                return result;
            }
            buffer.clear();
        }
        // Progress is reported every 2000 rows. The total passed is never below the number of rows
        // written, because files added after the count could otherwise make done exceed total.
        if (progress && result.Rows % ProgressRows == 0 && !progress(result.Rows, std::max(total, result.Rows))) {
            result.Cancelled = true;
            out.cancelWriting();
            return result;
        }
    }
    // Fetch returns false both at the end of the rows and on an error; LastError tells the two
    // apart.
    if (!r.LastError.isEmpty()) {
        result.Error = r.LastError;
        out.cancelWriting();
        return result;
    }
    r.Close();
    // The rest of the buffer is written, and then commit replaces the target with the finished
    // file.
    if (out.write(buffer) != buffer.size() || !out.commit()) {
        result.Error = WriteError(file, out.errorString());
        return result;
    }
    // A final call reports completion as rows out of rows; its answer is ignored because the file
    // is already committed.
    if (progress)
        progress(result.Rows, result.Rows);
    result.Ok = true;
    return result;
}

bool M3UEntries(const QList<int>& fileIDs, QList<TM3UEntry>& entries, QString& error)
{
    entries.clear();
    QHash<int, TM3UEntry> found;
    // In-lists of a bounded length: the engine limits the size of a statement and of a list.
    constexpr qsizetype Chunk = 500;
    // For example, 1200 IDs give three queries of 500, 500 and 200 IDs.
    for (qsizetype from = 0; from < fileIDs.size(); from += Chunk) {
        QStringList ids;
        for (int id : fileIDs.mid(from, Chunk))
            ids << QString::number(id);
        const QString chunk = ids.join(u',');
        TRowReader r;
        if (!r.Open(QStringLiteral("select f.ID, f.DURATION, f.ARTIST, f.TITLE, d.PATH, f.PATH from FILES f "
                                   "left join FOLDERS d on d.ID = f.IDFOLDER where f.ID in (") +
                    chunk + u')')) {
            error = r.LastError;
            return false;
        }
        while (r.Fetch()) {
            TM3UEntry e;
            // A null duration becomes -1, which M3UText writes as unknown.
            e.Duration = r.IsNull(1) ? -1 : r.Int(1);
            e.Artist = r.Text(2);
            e.Title = r.Text(3);
            QString folder = r.Text(4);
            if (!folder.endsWith(u'\\'))
                folder += u'\\';
            e.Path = folder + r.Text(5);
            found.insert(r.Int(0), e);
        }
        if (!r.LastError.isEmpty()) {
            error = r.LastError;
            return false;
        }
    }
    // Entries follow the caller's order. An ID listed twice yields its entry twice, and an ID no
    // longer in the catalog is skipped.
    for (int id : fileIDs)
        if (const auto it = found.constFind(id); it != found.constEnd())
            entries.append(*it);
    return true;
}

QByteArray M3UText(const QList<TM3UEntry>& entries)
{
    const auto oneLine = [](QString s) {
        s.replace(u'\r', u' ').replace(u'\n', u' ');
        return s;
    };
    QByteArray text = "#EXTM3U\r\n";
    for (const TM3UEntry& e : entries) {
        // When the artist is blank only the title is shown; when that is blank too, the file name
        // after the last backslash is used, or the whole path if it has no backslash.
        QString shown = e.Artist.trimmed().isEmpty() ? e.Title : e.Artist + QStringLiteral(" - ") + e.Title;
        if (shown.trimmed().isEmpty()) {
            const qsizetype slash = e.Path.lastIndexOf(u'\\');
            shown = e.Path.mid(slash + 1);
        }
        // A duration of zero or below is written as -1.
        text += "#EXTINF:" + QByteArray::number(e.Duration > 0 ? e.Duration : -1) + ',' + oneLine(shown).toUtf8() +
                "\r\n" + oneLine(e.Path).toUtf8() + "\r\n";
    }
    return text;
}

bool WriteWholeFile(const QString& file, const QByteArray& text, QString& error)
{
    QSaveFile out(file);
    out.setDirectWriteFallback(true);
    // The checks short-circuit, so errorString describes the step that failed: open, write or
    // commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        error = WriteError(file, out.errorString());
        return false;
    }
    return true;
}
