/*
 * Keeps the entries and current mark of a TPlaylist and moves them to and from its m3u file.
 * FCurrent stays -1 until set, and GetCurrent reads that as 0 whenever the list has entries. Move
 * and Delete start from GetCurrent and store the adjusted mark back. Load splits the text with
 * SplitLines, takes the mark from a leading "#POS:" line, then drops every comment line; Save puts
 * that line back in front of the entries through WriteLines.
 */
#include "player/Playlist.h"

#include <QFile>
#include <QSaveFile>

TPlaylist::TPlaylist(const QString& fileName) : FFileName(fileName) {}

void TPlaylist::Add(const QString& path)
{
    FItems.append(path);
}

void TPlaylist::Assign(const QStringList& entries)
{
    FItems = entries;
}

void TPlaylist::Clear()
{
    FItems.clear();
    // Clearing also drops the mark, so a new list starts with its first entry.
    FCurrent = -1;
}

QString TPlaylist::GetEntry(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    return FItems.at(index);
}

int TPlaylist::GetCurrent() const
{
    if (FCurrent < 0 && !FItems.isEmpty())
        return 0;
    return FCurrent;
}

void TPlaylist::SetCurrent(int index)
{
    // Out-of-range indexes are ignored and keep the old mark, so the mark cannot be set back to -1
    // here.
    if (index == FCurrent || index < 0 || index >= Count())
        return;
    FCurrent = index;
}

// The mark follows the song that was current: the bold row, the title, "#POS:" and the index
// handed to the external player all rely on it.
void TPlaylist::Move(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex >= Count() || toIndex < 0 || toIndex >= Count() || fromIndex == toIndex)
        return;
    int current = GetCurrent();
    FItems.move(fromIndex, toIndex);
    // Example, current 2 in [a,b,C,d,e]: moving 0 to 3 gives [b,C,d,a,e], mark 1; moving 4 to 1
    // gives [a,e,b,C,d], mark 3.
    if (fromIndex == current)
        current = toIndex;
    else if (fromIndex < current && toIndex >= current)
        --current;
    else if (fromIndex > current && toIndex <= current)
        ++current;
    FCurrent = current;
}

// Deleting the current entry makes the next one current (the first when it was the last); an
// entry before it moves the mark down with the song.
void TPlaylist::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    int current = GetCurrent();
    FItems.removeAt(index);
    // Example, [a,b,C] with mark 2: deleting 0 gives mark 1; deleting 2 leaves mark 2 equal to
    // Count 2, so it wraps to 0.
    if (index < current)
        --current;
    else if (index == current && current >= Count())
        current = 0;
    // An emptied list goes back to no mark.
    FCurrent = FItems.isEmpty() ? -1 : current;
}

QStringList TPlaylist::SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR followed by LF is taken as one line end, not two.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Example: "a\n\nb" gives "a", "" and "b"; "a\n" gives only "a"; empty text gives no lines.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool TPlaylist::IsComment(const QString& line)
{
    for (const QChar c : line) {
        // Blanks and control characters up to 0x20 are skipped; a line of only those is not a
        // comment.
        if (c.unicode() <= 0x20)
            continue;
        return c == QLatin1Char('#');
    }
    return false;
}

int TPlaylist::Load(bool readPosition)
{
    // Reset before reading, so a missing file or a missing "#POS:" line leaves no mark.
    FCurrent = -1;
    QFile f(FFileName);
    if (f.open(QIODevice::ReadOnly)) {
        QString text = QString::fromUtf8(f.readAll());
        if (text.startsWith(QChar(0xFEFF))) // written by an editor that marks UTF-8
            text.remove(0, 1);
        FItems = SplitLines(text);
        if (readPosition && !FItems.isEmpty()) {
            QString first = FItems.first();
            // The prefix is stripped and the rest is trimmed and parsed; text that is not a number
            // leaves the mark at -1.
            if (first.startsWith(QLatin1String("#POS:")))
                first.remove(0, 5);
            bool ok = false;
            const int value = first.trimmed().toInt(&ok);
            if (ok)
                FCurrent = value;
        }
    }
    // Comments go after the position is read, which also removes the "#POS:" line itself; walking
    // from the end keeps the indexes still to visit valid.
    for (qsizetype i = FItems.size() - 1; i >= 0; --i)
        if (IsComment(FItems.at(i)))
            FItems.removeAt(i);
    // A stored index outside the entries is dropped, e.g. "#POS:7" with 3 entries gives -1.
    if (FCurrent >= Count() || FCurrent < 0)
        FCurrent = -1;
    return FCurrent;
}

bool TPlaylist::WriteLines(const QString& fileName, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    // QSaveFile writes to a temporary file, and commit renames it into place; a write error makes
    // commit fail.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

bool TPlaylist::Save(const QString& fileName) const
{
    QStringList lines = FItems;
    // The stored field is written, not GetCurrent, so an unset mark is saved as -1.
    lines.prepend(QStringLiteral("#POS:%1").arg(FCurrent));
    return WriteLines(fileName.isEmpty() ? FFileName : fileName, lines);
}
