// The English language file against the program itself: every text a form shows and every
// message key the code looks up must have an English line. The sets are taken from the program
// (the forms as built, the lookups in the sources), so a new text without English fails here.
#include "AppFixture.h"

#include "app/Main.h"
#include "app/Setup.h"
#include "browser/About.h"
#include "browser/CatalogProperties.h"
#include "browser/ColumnSelection.h"
#include "browser/DisksOverview.h"
#include "browser/Duplicates.h"
#include "browser/FileProperties.h"
#include "browser/FindSongs.h"
#include "browser/FolderProperties.h"
#include "browser/Popularity.h"
#include "catalog/SearchType.h"
#include "lang/Language.h"
#include "platform/IniFile.h"
#include "scan/DiscScanRun.h"
#include "scan/DiscScanner.h"

#include <QAbstractButton>
#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <functional>
#include <map>
#include <memory>

namespace {

const QString EnglishFile = QStringLiteral(ZARN_SOURCE_DIR "/resources/Lang/english.lng");
// The program's own folders (tests and tools are not the program).
const char* const ProgramFolders[] = {"app", "audio", "browser", "catalog", "lang", "platform", "player", "scan"};

QString ReadSource(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every C++ source of the program, by its path below the source folder.
std::map<QString, QString> ProgramSources()
{
    std::map<QString, QString> sources;
    for (const char* folder : ProgramFolders) {
        const QString root = QStringLiteral(ZARN_SOURCE_DIR "/") + QLatin1String(folder);
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            sources[QLatin1String(folder) + path.mid(root.size())] = ReadSource(path);
        }
    }
    return sources;
}

// The text of adjacent C string literals ("a" "b"), escapes resolved as far as messages use them.
QString LiteralText(const QString& literals)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QString text;
    for (auto it = literal.globalMatch(literals); it.hasNext();)
        text += it.next().captured(1);
    text.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
        .replace(QStringLiteral("\\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\\\""), QStringLiteral("\""))
        .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return text;
}

struct TMessageKey {
    QString Default; // the Czech text of the program
    QString Where;   // the source that names it
};

// The message keys of the program with their Czech defaults, from the sources: each call of a
// lookup function whose key is a literal, and each row {"Key", "Czech text", ...} of a key table.
// A lookup whose key comes from elsewhere must pass on a wrapper's parameter or read a table of
// the same file; anything else is reported in `unknown`, because its key could not be checked.
std::map<QString, TMessageKey> ProgramMessageKeys(QStringList& unknown)
{
    static const QString Lookup = QStringLiteral(R"re(\b(?:LangString|GetString|BrowserText|ShowPlayerMessage|ScanText)\s*\(\s*)re");
    static const QString Literals = QStringLiteral(R"re(((?:"(?:[^"\\]|\\.)*"\s*)+))re");
    static const QRegularExpression call(
        Lookup + QStringLiteral(R"re((?:(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)\s*\(\s*)?"(\w+)"\s*\)?\s*,\s*(?:(?:QStringLiteral|QString::fromUtf8)\s*\(\s*)?)re")
            + Literals);
    static const QRegularExpression literalOnly(Lookup + QStringLiteral(R"re((?:\w+\s*\(\s*)?"(\w+)")re"));
    static const QRegularExpression anyCall(Lookup + QStringLiteral(R"re(([^,)]*))re"));
    static const QRegularExpression row(QStringLiteral(R"re(^\s*\{\s*"([A-Za-z]\w*)"\s*,\s*)re") + Literals,
                                        QRegularExpression::MultilineOption);
    std::map<QString, TMessageKey> keys;
    for (const auto& [path, text] : ProgramSources()) {
        bool table = false;
        for (auto it = row.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            keys.try_emplace(m.captured(1), TMessageKey{LiteralText(m.captured(2)), path});
            table = true;
        }
        for (auto it = call.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            keys.try_emplace(m.captured(1), TMessageKey{LiteralText(m.captured(2)), path});
        }
        for (auto it = anyCall.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString argument = m.captured(1).trimmed();
            if (literalOnly.match(text, m.capturedStart(), QRegularExpression::NormalMatch,
                                  QRegularExpression::AnchorAtOffsetMatchOption).hasMatch())
                continue; // a literal key (one without its default, like ScanText("Key"), is in a table)
            if (argument == QLatin1String("key") || argument.startsWith(QLatin1String("const ")) || table)
                continue; // a wrapper passing its parameter on, its declaration, or a table's key
            unknown << path + QStringLiteral(": ") + m.captured(0) + argument;
        }
    }
    return keys;
}

// The "%s", "%d" and named placeholders of a message, sorted.
QStringList Placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%[a-z]+"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

TEST(LanguageCoverageTest, EveryMessageKeyOfTheProgramHasAnEnglishTextWithItsPlaceholders)
{
    QStringList unknown;
    const std::map<QString, TMessageKey> keys = ProgramMessageKeys(unknown);
    EXPECT_TRUE(unknown.isEmpty()) << "lookups whose key this test cannot see:\n"
                                   << unknown.join(QLatin1Char('\n')).toStdString();
    // Each way the program names its keys is seen: a call, a message table, a column table,
    // the message dialog's table.
    for (const char* key : {"RemoveDisk", "CatalogOpenFailed", "DiskExists", "FILENAME", "DlgYes", "DlgConfirm"})
        EXPECT_EQ(keys.count(QLatin1String(key)), 1u) << key;
    EXPECT_EQ(keys.at(QStringLiteral("DiskExists")).Default,
              QStringLiteral("Tento disk se již v databázi nachází.\r\nChcete místo přidání aktualizovat obsah disku?"));

    const TLang english(EnglishFile);
    const QString missing = QStringLiteral("\x01missing");
    for (const auto& [key, message] : keys) {
        const QString text = english.GetString(key, missing);
        if (text == missing) {
            ADD_FAILURE() << "no English line for the message key " << key.toStdString() << " ("
                          << message.Where.toStdString() << ")";
            continue;
        }
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        EXPECT_EQ(Placeholders(text), Placeholders(message.Default))
            << key.toStdString() << ": English \"" << text.toStdString() << "\", Czech \""
            << message.Default.toStdString() << "\"";
    }
}

// One translatable text of a form: the language file's property that sets it.
struct TFormText {
    QString Component;
    QString Property; // "Caption" or "Hint"
    QString Text;
};

bool HasLetter(const QString& text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// The tab widget whose page w is, or null.
QTabWidget* TabOf(QWidget* w)
{
    auto* stack = w ? qobject_cast<QStackedWidget*>(w->parentWidget()) : nullptr;
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(w) >= 0 ? tabs : nullptr;
}

// The form an object belongs to: its nearest dialog or main window (a popup menu belongs to the
// window that owns it).
QObject* FormOf(QObject* o)
{
    for (; o; o = o->parent())
        if (qobject_cast<QDialog*>(o) || qobject_cast<QMainWindow*>(o))
            return o;
    return nullptr;
}

// The texts of the form and its named components that a language file addresses: captions
// (window titles, tab, menu, group, button, label and action texts) and hints (tool tips set by
// the program). Texts without a letter ("...", digits, stars) are the same in every language.
QList<TFormText> FormTexts(QWidget* form)
{
    QList<TFormText> texts;
    const auto add = [&](const QString& name, const char* property, const QString& text) {
        if (HasLetter(text))
            texts.append({name, QLatin1String(property), text});
    };
    add(form->objectName(), "Caption", form->windowTitle());
    for (QObject* o : form->findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || FormOf(o) != form)
            continue;
        if (auto* a = qobject_cast<QAction*>(o)) {
            add(name, "Caption", a->text());
            const QAction plain(a->text()); // the tip Qt makes of the text by itself
            if (a->toolTip() != plain.toolTip())
                add(name, "Hint", a->toolTip());
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        if (QTabWidget* tabs = TabOf(w))
            add(name, "Caption", tabs->tabText(tabs->indexOf(w)));
        else if (auto* m = qobject_cast<QMenu*>(w))
            add(name, "Caption", m->title());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(name, "Caption", g->title());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(name, "Caption", b->text());
        else if (auto* l = qobject_cast<QLabel*>(w))
            add(name, "Caption", l->text());
        add(name, "Hint", w->toolTip());
    }
    return texts;
}

// The property names of a language file line that set the same text.
bool SameSlot(const QString& property, const QString& wanted)
{
    static const QStringList captions = {"caption", "text", "title", "windowtitle"};
    static const QStringList hints = {"hint", "tooltip"};
    const QStringList& slot = wanted == QLatin1String("Caption") ? captions : hints;
    return slot.contains(property.toLower());
}

class LanguageCoverageFormsTest : public AppTest {
protected:
    void TearDown() override
    {
        FForms.clear();
        FRun.reset();
        delete fMain;
        AppTest::TearDown();
    }
    // Every form of the program, made as the program makes it (no catalog is needed).
    std::map<QString, std::function<QWidget*()>> Forms()
    {
        return {
            {"fMain", [] { return fMain; }},
            {"fSearchType", [this] { return Keep(std::make_unique<TfSearchType>(fMain)); }},
            {"fPopularity", [this] { return Keep(std::make_unique<TfPopularity>(fMain)); }},
            {"fColumnSelection", [this] { return Keep(std::make_unique<TfColumnSelection>(fMain->ZarnListView, fMain)); }},
            {"fSetup", [this] { return Keep(std::make_unique<TfSetup>(fMain, fMain)); }},
            {"fAbout", [this] { return Keep(std::make_unique<TfAbout>(fMain)); }},
            {"fFileProperties", [this] { return Keep(std::make_unique<TfFileProperties>(0, fMain)); }},
            {"fFolderProperties", [this] { return Keep(std::make_unique<TfFolderProperties>(nullptr, fMain)); }},
            {"fFindSongs", [this] { return Keep(std::make_unique<TfFindSongs>(fMain)); }},
            {"fCatalogProperties", [this] { return Keep(std::make_unique<TfCatalogProperties>(fMain->Icons, fMain)); }},
            {"fDisksOverview", [this] { return Keep(std::make_unique<TfDisksOverview>(fMain->Icons, fMain)); }},
            {"fDuplicates", [this] { return Keep(std::make_unique<TfDuplicates>(fMain)); }},
            {"fDiscScanner",
             [this] {
                 FRun = std::make_unique<TDiscScanRun>(*fMain->ZarnTree, TScanJob{});
                 return Keep(std::make_unique<TfDiscScanner>(*FRun, fMain));
             }},
        };
    }
    QWidget* Keep(std::unique_ptr<QWidget> form)
    {
        FForms.push_back(std::move(form));
        return FForms.back().get();
    }
    std::vector<std::unique_ptr<QWidget>> FForms;
    std::unique_ptr<TDiscScanRun> FRun;
};

TEST_F(LanguageCoverageFormsTest, EveryTextOfEveryFormHasAnEnglishLine)
{
    new TfMain; // Czech: there is no language file in the program folder
    const auto forms = Forms();

    // The forms of the program are the windows it names "f...".
    static const QRegularExpression formName(QStringLiteral(R"re(setObjectName\(\s*QStringLiteral\(\s*"(f[A-Z]\w*)")re"));
    QStringList named;
    for (const auto& [path, text] : ProgramSources())
        for (auto it = formName.globalMatch(text); it.hasNext();)
            named << it.next().captured(1);
    named.removeDuplicates();
    EXPECT_GE(named.size(), 6);
    for (const QString& name : std::as_const(named))
        EXPECT_EQ(forms.count(name), 1u) << "the form " << name.toStdString()
                                         << " is not made by this test: add it to Forms()";

    const IniFile english(EnglishFile);
    for (const auto& [name, make] : forms) {
        QWidget* form = make();
        ASSERT_NE(form, nullptr) << name.toStdString();
        ASSERT_EQ(form->objectName(), name);
        // component -> the properties its English lines set
        QMultiMap<QString, QString> lines;
        for (const QString& line : english.ReadSectionValues(name)) {
            QString component, property, value;
            TLang::SplitFormEntry(line, component, property, value);
            lines.insert(component.toLower(), property);
        }
        const QList<TFormText> texts = FormTexts(form);
        EXPECT_GE(texts.size(), 2) << name.toStdString();
        for (const TFormText& t : texts) {
            bool found = false;
            for (const QString& property : lines.values(t.Component.toLower()))
                found = found || SameSlot(property, t.Property);
            EXPECT_TRUE(found) << "[" << name.toStdString() << "] has no line " << t.Component.toStdString() << "."
                               << t.Property.toStdString() << " for \"" << t.Text.toStdString() << "\"";
        }
        // And no English line names a component the form does not have (a misspelt name).
        QStringList components = {form->objectName().toLower()};
        for (QObject* o : form->findChildren<QObject*>())
            if (FormOf(o) == form)
                components << o->objectName().toLower();
        for (const QString& component : lines.uniqueKeys())
            EXPECT_TRUE(components.contains(component))
                << "[" << name.toStdString() << "] names no component of the form: " << component.toStdString();
    }
}

} // namespace
