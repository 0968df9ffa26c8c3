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
    // Applies the form's section in file order (the last of two lines for one property
    // stays): each line component.property=value sets one text ("~~" is a line break). The component is looked up by objectName among the form's own
    // objects, then among the application's windows (the form itself included). Only
    // writable string properties change; anything else is ignored.
    void TranslateForm(QWidget* form) const;
    // Splits "component.property=value" at the first "=" and then at the first ".".
    static void SplitFormEntry(const QString& line, QString& component, QString& property, QString& value);

    const std::vector<TTransStr>& Strings() const { return FList; }

    // The locale of the language, for Qt's own texts (file dialogs, standard buttons):
    // "Locale=" in the file's [Language] section; else "cs" for czech (also when there is no
    // file: the built-in texts are Czech) and "en" for english; else empty (none known).
    QString Locale() const;

private:
    QString FFileName;
    std::vector<TTransStr> FList;
};

// The program's language object; null until the main window made it (and in most tests).
extern TLang* Lang;

// Lang->GetString, or def while there is no language object.
QString LangString(const QString& key, const QString& def);
// Fills "%s" and "%d" placeholders of a message text in order with the values (the language
// files use those of the program's original format strings).
QString FormatText(const QString& format, const QStringList& values);
// Loads Qt's own translation for the locale (replacing one loaded before), so that the
// standard dialogs speak the program's language. False when there is none to load.
bool InstallQtTranslations(const QString& locale);
// Lang->TranslateForm, or nothing while there is no language object.
void LangTranslateForm(QWidget* form);
// Sets one text of obj from a language file line: the Qt text properties (text, title,
// windowTitle, toolTip, statusTip, placeholderText, whatsThis; any case) or the counterpart
// of a Delphi-style name (Caption, Hint). Any other property is left alone. True when a text
// was set.
bool SetStringProperty(QObject* obj, const QString& property, const QString& value);
