#pragma once

#include <QString>
#include <vector>

class QObject;
class QWidget;

// One message of the [Strings] section; line breaks already expanded.
struct TTransStr {
    QString Key;
    QString Text;
};

// The language of the program: message texts by key from [Strings], and the string properties
// of forms from a section named after each form. The file is an ini file (UTF-8 here) at
// AppDir + "Lang/" + LangFileName + ".lng"; a missing file or entry leaves the built-in Czech.
class TLang {
public:
    explicit TLang(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    // Reads [Strings] in file order; "\n" in a value stands for a line break.
    void LoadStrings();
    // The text for the key (case-insensitive, first entry wins), else def. An entry with an
    // empty value answers the empty text.
    QString GetString(const QString& key, const QString& def) const;
    // Applies the form's section: each line component.property=value sets one string property
    // ("~~" is a line break). The component is looked up by objectName among the form's own
    // objects, then among the application's windows (the form itself included). Only
    // writable string properties change; anything else is ignored.
    void TranslateForm(QWidget* form) const;
    // Splits "component.property=value" at the first "=" and then at the first ".".
    static void SplitFormEntry(const QString& line, QString& component, QString& property, QString& value);

    const std::vector<TTransStr>& Strings() const { return FList; }

private:
    QString FFileName;
    std::vector<TTransStr> FList;
};

// The program's language object; null until the main window made it (and in most tests).
extern TLang* Lang;

// Lang->GetString, or def while there is no language object.
QString LangString(const QString& key, const QString& def);
// Lang->TranslateForm, or nothing while there is no language object.
void LangTranslateForm(QWidget* form);
// Sets one property of obj from a language file line: the Qt property of that name (without
// regard to case) or the Qt counterpart of a Delphi-style name (Caption, Hint). True when a
// string property was set.
bool SetStringProperty(QObject* obj, const QString& property, const QString& value);
