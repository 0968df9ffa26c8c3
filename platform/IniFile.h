#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// An ini file with the semantics of the Windows profile functions, which the settings, the
// column state, the language files and the drive override all rely on:
// - section and key names match without regard to case;
// - a value is everything after the first "=" of its line (surrounding blanks trimmed);
// - the first of two equal keys wins on reading;
// - a missing or unreadable file reads as empty.
// The file is read once on construction and written by UpdateFile() as UTF-8; sections and
// lines the program does not know are kept as they were.
class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // True for any non-zero number, false for zero; the default for anything that is no number.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    // Key names of a section, in file order, duplicates included.
    QStringList ReadSection(const QString& section) const;
    // The section's lines as "key=value" texts, in file order, duplicates included.
    QStringList ReadSectionValues(const QString& section) const;
    void EraseSection(const QString& section);

    // Writes the file; false when it cannot be written (nothing is reported to the user).
    bool UpdateFile() const;

private:
    struct Line {
        QString key;   // empty for lines that are no key=value pair (comments, blanks)
        QString value;
        QString raw;   // the line as read, for lines without a key
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    const Section* Find(const QString& section) const;
    Section* Find(const QString& section);
    const Line* FindLine(const QString& section, const QString& key) const;

    QString FFileName;
    std::vector<Line> FPreamble; // lines before the first section header
    std::vector<Section> FSections;
};
