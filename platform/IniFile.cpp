/*
 * Parses an ini file into a preamble and a list of sections, each holding lines that are either
 * key/value pairs or raw text kept as read, and writes that structure back. Lookups go through
 * Find and FindLine, which compare names case-insensitively and stop at the first match, so
 * readers see the first of duplicate keys and writers change only that one. Writes change the
 * in-memory lists only; nothing reaches disk until UpdateFile rebuilds the whole text and commits
 * it.
 */
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString fileName) : FFileName(std::move(fileName))
{
    // Only a regular file: opening a FIFO or a device put there by mistake would block or never end.
    if (!QFileInfo(FFileName).isFile())
        return;
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Profile files are small; a corrupt one is read as far as it makes sense.
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // A leading byte order mark is dropped so it does not end up in the first header or key name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Lines before any header go to the preamble; each header sends the following lines to its new
    // section.
    std::vector<Line>* target = &FPreamble;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView rawLine : lines) {
        if (rawLine.endsWith(u'\r'))
            rawLine.chop(1);
        const QStringView line = rawLine.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A line such as "[abc" without ']' falls through to the key test; "[ Drive ]" gives
            // the section name "Drive".
            if (close > 0) {
                // A repeated header makes a second Section; Find returns the first, so keys under
                // the later one are never read, though they are written back.
                FSections.push_back({line.mid(1, close - 1).trimmed().toString(), {}});
                target = &FSections.back().lines;
                continue;
            }
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 rejects lines starting with '='; ';' lines stay comments even with '='. " Root =
        // a=b " gives key "Root", value "a=b".
        if (eq > 0 && !line.startsWith(u';'))
            target->push_back({line.left(eq).trimmed().toString(), line.mid(eq + 1).trimmed().toString(), {}});
        else
            target->push_back({{}, {}, rawLine.toString()});
    }
}

const IniFile::Section* IniFile::Find(const QString& section) const
{
    for (const Section& s : FSections)
        if (SameName(s.name, section))
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::Find(const QString& section)
{
    return const_cast<Section*>(std::as_const(*this).Find(section));
}

const IniFile::Line* IniFile::FindLine(const QString& section, const QString& key) const
{
    const Section* s = Find(section);
    if (!s)
        return nullptr;
    for (const Line& l : s->lines)
        if (!l.key.isEmpty() && SameName(l.key, key))
            return &l;
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* l = FindLine(section, key);
    return l ? l->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Line* l = FindLine(section, key);
    if (!l)
        return def;
    bool ok = false;
    // A value that is not a whole number, such as "12x", gives the default.
    const int v = l->value.toInt(&ok);
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const Line* l = FindLine(section, key);
    if (!l)
        return def;
    bool ok = false;
    const qlonglong v = l->value.toLongLong(&ok);
    return ok ? v != 0 : def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* s = Find(section);
    // A missing section is appended at the end of the file.
    if (!s) {
        FSections.push_back({section, {}});
        s = &FSections.back();
    }
    for (Line& l : s->lines)
        if (!l.key.isEmpty() && SameName(l.key, key)) {
            l.value = value;
            return;
        }
    // New keys go after the last key of the section, before trailing blank lines.
    auto pos = s->lines.end();
    // For lines A=1, B=2, blank, blank the walk steps back twice and the new key lands after B; a
    // comment line is not blank and stops the walk.
    while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, Line{key, value, {}});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const
{
    return Find(section) != nullptr;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = Find(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                keys << l.key;
    return keys;
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    QStringList lines;
    if (const Section* s = Find(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                lines << l.key + u'=' + l.value;
    return lines;
}

void IniFile::EraseSection(const QString& section)
{
    // Removes every section of that name, duplicates included.
    std::erase_if(FSections, [&](const Section& s) { return SameName(s.name, section); });
}

bool IniFile::UpdateFile() const
{
    QString text;
    auto put = [&text](const std::vector<Line>& lines) {
        for (const Line& l : lines)
            text += (l.key.isEmpty() ? l.raw : l.key + u'=' + l.value) + u'\n';
    };
    put(FPreamble);
    for (const Section& s : FSections) {
        text += u'[' + s.name + QStringLiteral("]\n");
        put(s.lines);
    }
    // QSaveFile replaces the target only on a successful commit, so a failed write leaves the old
    // file untouched.
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}
