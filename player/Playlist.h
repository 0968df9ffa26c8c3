#pragma once

#include <QString>
#include <QStringList>

// The ordered list of files a player works through, with its current entry, bound to one m3u
// file. Entries are native paths exactly as they are opened; duplicates and empty entries are
// allowed. The file is UTF-8, one entry per line, CR LF written, any line end read; a line whose
// trimmed text begins with "#" is a comment. Save puts "#POS:<current index>" first.
class TPlaylist {
public:
    explicit TPlaylist(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    const QStringList& Items() const { return FItems; }

    void Add(const QString& path);
    void Assign(const QStringList& entries);
    void Clear();
    int Count() const { return int(FItems.size()); }
    // Empty for an index outside the list.
    QString GetEntry(int index) const;

    // Delete and Move keep the mark on the song that was current (see the source).
    void Delete(int index);
    void Move(int fromIndex, int toIndex);
    void SetCurrent(int index);
    // The current index; 0 when there is none but the list has entries, -1 on an empty list.
    int GetCurrent() const;
    // The stored index itself (-1: none).
    int CurrentField() const { return FCurrent; }

    // Reads the file (a missing or unreadable one leaves the entries as they are) and answers the
    // resulting current index. With readPosition a first line "#POS:n" gives the current entry.
    int Load(bool readPosition);
    // Writes the list with its "#POS:" line to fileName (the bound file when empty), through a
    // temporary file renamed into place, so that a failed write leaves the old file whole.
    // False when it could not be written; never throws.
    bool Save(const QString& fileName = QString()) const;

    // The lines of an m3u text: CR LF, CR or LF end a line; a last line without an end counts,
    // a final line end adds no line.
    static QStringList SplitLines(const QString& text);
    // True for a comment line: after trimming blanks and control characters it begins with "#".
    static bool IsComment(const QString& line);
    // Writes lines with CR LF after each, through a temporary file; false on failure.
    static bool WriteLines(const QString& fileName, const QStringList& lines);

private:
    int FCurrent = -1;
    QStringList FItems;
    QString FFileName;
};
