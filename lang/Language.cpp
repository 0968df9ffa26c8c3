/*
 * Reads the program's language file, an ini file, for two uses. Message texts from [Strings] are
 * kept in memory and looked up by key. Form texts are applied straight from a section named after
 * the form's objectName, each time TranslateForm runs. SplitFormEntry parses each form line,
 * FindByName picks the target object, and SetStringProperty writes only known text properties. The
 * global Lang, when set, backs LangString and LangTranslateForm; FormatText and
 * InstallQtTranslations do not use it.
 */
#include "lang/Language.h"

#include "platform/IniFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QStackedWidget>
#include <QTabWidget>

TLang* Lang = nullptr;

namespace {

// The profile functions hand out at most this many characters of a value.
constexpr int MaxValueLength = 2047;
// Expanded line breaks are CR LF; the message dialog turns them back into a bare LF.
const QString LineBreak = QStringLiteral("\r\n");

// Everything after the first "=", so a value may hold "=" itself: "Ok=A=B" gives "A=B". A line
// without "=" gives the empty text.
QString ValueOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1).left(MaxValueLength);
}

// Matches objectName without regard to case and returns the first match in list order. Unnamed
// objects never match.
QObject* FindByName(const QList<QObject*>& objects, const QString& name)
{
    for (QObject* o : objects)
        if (!o->objectName().isEmpty() && o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

// The tab widget whose page w is, or null.
QTabWidget* TabOfPage(QObject* w)
{
    // A tab page's parent is a stacked widget whose parent is the tab widget. indexOf confirms
    // that the page really is one of that tab widget's tabs.
    auto* page = qobject_cast<QWidget*>(w);
    if (!page || !qobject_cast<QStackedWidget*>(page->parentWidget()))
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// Writes only a property that exists, is of type QString and is writable. Otherwise, or when the
// write fails, the answer is false.
bool SetIfString(QObject* obj, const char* name, const QString& value)
{
    const QMetaObject* mo = obj->metaObject();
    const int index = mo->indexOfProperty(name);
    if (index < 0)
        return false;
    const QMetaProperty p = mo->property(index);
    if (p.metaType().id() != QMetaType::QString || !p.isWritable())
        return false;
    return p.write(obj, value);
}

} // namespace

TLang::TLang(const QString& fileName) : FFileName(fileName)
{
    LoadStrings();
}

void TLang::LoadStrings()
{
    // Clearing first makes a reload replace the list instead of adding to it.
    FList.clear();
    const IniFile ini(FFileName);
    const QStringList keys = ini.ReadSection(QStringLiteral("Strings"));
    const QStringList lines = ini.ReadSectionValues(QStringLiteral("Strings"));
    // Keys and lines are paired by position; pairing stops at the end of the shorter list.
    for (int i = 0; i < keys.size() && i < lines.size(); ++i) {
        QString text = ValueOf(lines[i]);
        // The two characters backslash and n in the file become CR LF.
        text.replace(QStringLiteral("\\n"), LineBreak);
        FList.push_back(TTransStr{keys[i], text});
    }
}

QString TLang::GetString(const QString& key, const QString& def) const
{
    // Linear scan with both sides lowercased, so the first entry for a key wins and a later
    // duplicate never answers.
    for (const TTransStr& s : FList)
        if (QString::localeAwareCompare(s.Key.toLower(), key.toLower()) == 0)
            return s.Text;
    return def;
}

void TLang::SplitFormEntry(const QString& line, QString& component, QString& property, QString& value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    // Example: "btnOK.Caption=&Done" gives component "btnOK", property "Caption" and value
    // "&Done". The "." is sought only left of the "=", so dots in the value stay. A line without
    // "." has an empty property, which TranslateForm skips.
    const QString left = eq < 0 ? line : line.left(eq);
    value = eq < 0 ? QString() : line.mid(eq + 1).left(MaxValueLength);
    value.replace(QStringLiteral("~~"), LineBreak);
    const int dot = left.indexOf(QLatin1Char('.'));
    component = (dot < 0 ? left : left.left(dot)).trimmed();
    property = dot < 0 ? QString() : left.mid(dot + 1).trimmed();
}

void TLang::TranslateForm(QWidget* form) const
{
    if (!form || form->objectName().isEmpty())
        return;
    // The file is read anew for each form, so no LoadStrings is needed for form texts.
    const IniFile ini(FFileName);
    const QStringList lines = ini.ReadSectionValues(form->objectName());
    if (lines.isEmpty())
        return;
    // The form's own descendants are searched first, so one of them wins over another window of
    // the same name.
    const QList<QObject*> own = form->findChildren<QObject*>();
    QList<QObject*> application;
    for (QWidget* w : QApplication::topLevelWidgets())
        application.append(w);
    // A form that is not a top-level window can still be found by its own name.
    if (!application.contains(form))
        application.append(form);
    if (QCoreApplication::instance())
        application.append(QCoreApplication::instance()->children()); // data modules
    // Lines apply in file order: of two lines for the same property the last one stays.
    for (const QString& line : lines) {
        QString component, property, value;
        SplitFormEntry(line, component, property, value);
        if (component.isEmpty() || property.isEmpty())
            continue;
        QObject* target = FindByName(own, component);
        if (!target)
            target = FindByName(application, component);
        if (target)
            SetStringProperty(target, property, value);
    }
}

bool SetStringProperty(QObject* obj, const QString& property, const QString& value)
{
    if (!obj || property.isEmpty())
        return false;
    // A language file sets texts and nothing else: not a style sheet, not an object name.
    static const char* const Texts[] = {"text", "title", "windowTitle", "toolTip", "statusTip", "placeholderText",
                                        "whatsThis"};
    for (const char* text : Texts)
        if (property.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return SetIfString(obj, text, value);
    // The names the language files use for the common ones.
    const QString name = property.toLower();
    if (name == QLatin1String("caption")) {
        // A tab page shows no caption of its own, so its Caption sets the text of its tab.
        if (QTabWidget* tabs = TabOfPage(obj)) {
            tabs->setTabText(tabs->indexOf(static_cast<QWidget*>(obj)), value);
            return true;
        }
        auto* w = qobject_cast<QWidget*>(obj);
        // A window gets its window title. A menu (also a window while popped up) and other widgets
        // try "title" (group boxes, menus), then "text" (labels, buttons).
        if (w && w->isWindow() && !qobject_cast<QMenu*>(obj))
            return SetIfString(obj, "windowTitle", value);
        return SetIfString(obj, "title", value) || SetIfString(obj, "text", value);
    }
    if (name == QLatin1String("hint"))
        return SetIfString(obj, "toolTip", value);
    return false;
}

QString TLang::Locale() const
{
    // An explicit Locale= in [Language] wins over the file name.
    const QString named = IniFile(FFileName).ReadString(QStringLiteral("Language"), QStringLiteral("Locale"), QString()).trimmed();
    if (!named.isEmpty())
        return named;
    // completeBaseName drops only the last extension: "Czech.lng" gives "czech", hence "cs".
    const QString base = QFileInfo(FFileName).completeBaseName().toLower();
    if (base == QLatin1String("czech"))
        return QStringLiteral("cs");
    if (base == QLatin1String("english"))
        return QStringLiteral("en");
    return QString();
}

QString FormatText(const QString& format, const QStringList& values)
{
    // %s and %d are treated alike: each takes the next value as given, with no number formatting.
    static const QRegularExpression placeholder(QStringLiteral("%[sd]"));
    QString result;
    qsizetype from = 0;
    int next = 0;
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // When the values run out, the remaining placeholders stay as written: "%s of %d" with
        // {"3", "5"} gives "3 of 5", with {"3"} gives "3 of %d". Extra values are ignored.
        if (next >= values.size())
            break;
        result += format.mid(from, m.capturedStart() - from) + values[next++];
        from = m.capturedEnd();
    }
    return result + format.mid(from);
}

bool InstallQtTranslations(const QString& locale)
{
    // Holds the one translator this function installed. It is removed before loading, so a failed
    // load leaves no Qt translation rather than the previous one.
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (locale.isEmpty() || !QCoreApplication::instance())
        return false;
    auto* translator = new QTranslator;
    // Looks in Qt's translations directory for qtbase, "_" and the locale, e.g. qtbase_cs for
    // "cs".
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

QString LangString(const QString& key, const QString& def)
{
    return Lang ? Lang->GetString(key, def) : def;
}

void LangTranslateForm(QWidget* form)
{
    if (Lang)
        Lang->TranslateForm(form);
}
