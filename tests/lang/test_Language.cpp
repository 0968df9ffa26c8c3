/*
 * Tests the TLang language file reader and its free helpers on files written into temporary
 * folders. GetString reads [Strings] entries, TranslateForm applies entries from the section named
 * after a form's objectName to widget texts, and Locale picks what InstallQtTranslations is given.
 * The Lang pointer backs LangString and LangTranslateForm; one test empties it and puts it back.
 * Most tests call EnsureTestApp first so widgets and translators have an application object.
 */
#include "lang/Language.h"

#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QCoreApplication>

namespace {

// Writes the bytes to a file of that name in the temporary folder and returns its path; the file
// goes away with the QTemporaryDir.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// One entry per lookup rule: keys differing only in case, a \n escape, a value with further '='
// signs, an empty value, UTF-8 text, and a key in another section that GetString must ignore.
const QByteArray StringsFixture =
    "[Strings]\n"
    "diskexists=Disk exists\n"
    "Twice=first\n"
    "TWICE=second\n"
    "Multi=line one\\nline two\n"
    "Eq=a=b=c\n"
    "Empty=\n"
    "Czech=Příliš žluťoučký kůň\n"
    "[Other]\n"
    "Outside=not a message\n";

TEST(LanguageTest, MessageLookup)
{
    EnsureTestApp();
    QTemporaryDir dir;
    const TLang lang(WriteFile(dir, QStringLiteral("x.lng"), StringsFixture));
    struct Row {
        const char* key;
        QString expected;
    } rows[] = {
        {"DiskExists", QStringLiteral("Disk exists")},      // case-insensitive key
        {"twice", QStringLiteral("first")},                 // the first of two entries wins
        {"Multi", QStringLiteral("line one\r\nline two")},  // \n is a line break
        {"Eq", QStringLiteral("a=b=c")},                    // everything after the first "="
        {"Empty", QString()},                               // present but empty: not the default
        {"Czech", QStringLiteral("Příliš žluťoučký kůň")},  // UTF-8 text
        {"Outside", QStringLiteral("default")},             // other sections are no messages
        {"Missing", QStringLiteral("default")},
    };
    for (const Row& r : rows)
        EXPECT_EQ(lang.GetString(QString::fromLatin1(r.key), QStringLiteral("default")), r.expected) << r.key;
}

TEST(LanguageTest, MissingOrJunkFilesLeaveTheDefaults)
{
    EnsureTestApp();
    QTemporaryDir dir;
    // The junk file starts with 5000 bytes that form no valid lines, then a [Strings] section
    // holding a 100000-byte line without '=' and a 5000-character value, so reading must step past
    // all of them and still find Good.
    QByteArray junk;
    // 131 is odd, so i * 131 mod 256 runs through all 256 byte values in each block of 256
    // consecutive i, zero bytes and invalid UTF-8 included.
    for (int i = 0; i < 5000; ++i)
        junk.append(char((i * 131) % 256));
    junk.append("\n[Strings]\nGood=yes\n");
    junk.append(QByteArray(100000, 'x')); // a huge line without "="
    junk.append("\nHuge=");
    junk.append(QByteArray(5000, 'y'));
    junk.append('\n');
    // A file that does not exist gives an empty table and every lookup falls back to its default;
    // a missing folder behaves the same.
    const TLang missing(dir.filePath(QStringLiteral("none.lng")));
    EXPECT_EQ(missing.GetString(QStringLiteral("DBOpenFailed"), QStringLiteral("czech")), QStringLiteral("czech"));
    EXPECT_TRUE(missing.Strings().empty());
    const TLang noDir(QStringLiteral("/nonexistent/Lang/english.lng"));
    EXPECT_EQ(noDir.GetString(QStringLiteral("X"), QStringLiteral("d")), QStringLiteral("d"));
    const TLang junky(WriteFile(dir, QStringLiteral("junk.lng"), junk));
    EXPECT_EQ(junky.GetString(QStringLiteral("Good"), QStringLiteral("no")), QStringLiteral("yes"));
    // A value is cut where the profile functions cut it.
    EXPECT_EQ(junky.GetString(QStringLiteral("Huge"), QString()).size(), 2047);
}

// The line is cut at its first '=' and the key at its first dot, so Font.Name stays one property;
// ~~ in the value becomes \r\n, and a key without a dot gives an empty property.
TEST(LanguageTest, SplitFormEntry)
{
    struct Row {
        QString line, component, property, value;
    } rows[] = {
        {QStringLiteral("btnCancel.Caption=Cancel"), QStringLiteral("btnCancel"), QStringLiteral("Caption"), QStringLiteral("Cancel")},
        {QStringLiteral("lab.Caption=a~~b=c"), QStringLiteral("lab"), QStringLiteral("Caption"), QStringLiteral("a\r\nb=c")},
        {QStringLiteral("btn.Font.Name=Arial"), QStringLiteral("btn"), QStringLiteral("Font.Name"), QStringLiteral("Arial")},
        {QStringLiteral("nodot=x"), QStringLiteral("nodot"), QString(), QStringLiteral("x")},
    };
    for (const Row& r : rows) {
        QString c, p, v;
        TLang::SplitFormEntry(r.line, c, p, v);
        EXPECT_EQ(c, r.component) << r.line.toStdString();
        EXPECT_EQ(p, r.property) << r.line.toStdString();
        EXPECT_EQ(v, r.value) << r.line.toStdString();
    }
}

// The [fTest] section holds duplicate keys in different case, entries for properties that are not
// texts, and names matching no widget; unlike GetString, a later duplicate replaces an earlier
// one, and only captions, hints (as tool tips), placeholders, status tips and line-edit text may
// change.
TEST(LanguageTest, TranslateFormSetsOnlyTextsAndTheLastLineStays)
{
    EnsureTestApp();
    QTemporaryDir dir;
    const QString file = WriteFile(dir, QStringLiteral("t.lng"),
                                   "[fTest]\n"
                                   "fTest.Caption=Test dialog\n"
                                   "btncancel.Caption=first of two: replaced\n"
                                   "BTNCANCEL.caption=Cancel\n"
                                   "btnCancel.styleSheet=color: red\n"
                                   "btnCancel.objectName=renamed\n"
                                   "btnCancel.accessibleName=not a text of the form\n"
                                   "EditPath.placeholderText=a folder\n"
                                   "EditPath.StatusTip=where it lives\n"
                                   "btnCancel.Hint=Leave without saving\n"
                                   "btnCancel.Font.Name=Arial\n"
                                   "btnCancel.Width=10\n"
                                   "btnCancel.Enabled=0\n"
                                   "labInfo.Caption=two~~lines\n"
                                   "gbStat.Caption=Statistics\n"
                                   "chbTree.Caption=in the tree\n"
                                   "tabOne.Caption=First tab\n"
                                   "menuFile.Caption=&File\n"
                                   "menuExit.Caption=E&xit\n"
                                   "menuExit.ShortCut=Ctrl+Q\n"
                                   "EditPath.Text=/usr/bin\n"
                                   "fOther.Caption=Other window\n"
                                   "nosuch.Caption=ignored\n"
                                   "nodot=ignored\n"
                                   "[fOther]\n"
                                   "btnOther.Caption=not applied to fTest\n");
    QDialog form;
    form.setObjectName(QStringLiteral("fTest"));
    form.setWindowTitle(QStringLiteral("Zkouška"));
    auto* cancel = new QPushButton(QStringLiteral("Storno"), &form);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Kept to show that the Font.Name entry leaves the font as it was.
    const QFont font = cancel->font();
    auto* info = new QLabel(QStringLiteral("Info"), &form);
    info->setObjectName(QStringLiteral("labInfo"));
    auto* gb = new QGroupBox(QStringLiteral("Statistika"), &form);
    gb->setObjectName(QStringLiteral("gbStat"));
    auto* chb = new QCheckBox(QStringLiteral("ve stromu"), gb);
    chb->setObjectName(QStringLiteral("chbTree"));
    auto* tabs = new QTabWidget(&form);
    // The page has no parent here; addTab takes it into the tab widget, and its objectName lets
    // tabOne.Caption set the tab's text.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabOne"));
    tabs->addTab(page, QStringLiteral("První"));
    auto* menu = new QMenu(QStringLiteral("Soubor"), &form);
    menu->setObjectName(QStringLiteral("menuFile"));
    auto* exit = menu->addAction(QStringLiteral("Konec"));
    exit->setObjectName(QStringLiteral("menuExit"));
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("EditPath"));
    // A separate top-level widget, not a child of form; the test still expects fOther.Caption from
    // the fTest section to set its title, while btnOther from [fOther] stays untouched.
    QWidget other;
    other.setObjectName(QStringLiteral("fOther"));
    other.setWindowTitle(QStringLiteral("Jiné"));
    auto* otherButton = new QPushButton(QStringLiteral("Jiné tlačítko"), &other);
    otherButton->setObjectName(QStringLiteral("btnOther"));

    TLang(file).TranslateForm(&form);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Test dialog"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(cancel->toolTip(), QStringLiteral("Leave without saving"));
    EXPECT_EQ(cancel->font(), font);
    EXPECT_EQ(cancel->styleSheet(), QString());
    EXPECT_EQ(cancel->objectName(), QStringLiteral("btnCancel"));
    EXPECT_EQ(cancel->accessibleName(), QString());
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("a folder"));
    EXPECT_EQ(edit->statusTip(), QStringLiteral("where it lives"));
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(info->text(), QStringLiteral("two\r\nlines"));
    EXPECT_EQ(gb->title(), QStringLiteral("Statistics"));
    EXPECT_EQ(chb->text(), QStringLiteral("in the tree"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("First tab"));
    EXPECT_EQ(menu->title(), QStringLiteral("&File"));
    EXPECT_EQ(exit->text(), QStringLiteral("E&xit"));
    // The ShortCut entry is not applied, so the action keeps no key sequence.
    EXPECT_TRUE(exit->shortcut().isEmpty());
    EXPECT_EQ(edit->text(), QStringLiteral("/usr/bin"));
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Other window"));
    EXPECT_EQ(otherButton->text(), QStringLiteral("Jiné tlačítko"));
}

TEST(LanguageTest, NullFormAndNoLanguageObjectAreHarmless)
{
    EnsureTestApp();
    // A TLang from a missing file must accept a null form without effect.
    TLang lang(QStringLiteral("/nonexistent.lng"));
    lang.TranslateForm(nullptr);
    // Saved and restored so later tests see Lang as before; while it is null, LangString returns
    // its default and LangTranslateForm does nothing.
    TLang* saved = Lang;
    Lang = nullptr;
    EXPECT_EQ(LangString(QStringLiteral("Catalog"), QStringLiteral("Katalog")), QStringLiteral("Katalog"));
    LangTranslateForm(nullptr);
    Lang = saved;
}

// Each %d or %s takes the next value in order; an inserted value is not scanned again, so 100%s in
// a path stays; placeholders without a value stay as typed, a '%' before a space is kept, and
// surplus values are dropped.
TEST(LanguageTest, FormatTextFillsPlaceholdersInOrder)
{
    struct Case {
        const char* format;
        QStringList values;
        const char* expected;
    } cases[] = {
        {"Je vybráno: %d souborů, %d složek, %s (%s)", {"1", "2", "3.00 MB", "03:30 m"},
         "Je vybráno: 1 souborů, 2 složek, 3.00 MB (03:30 m)"},
        {"Katalog \"%s\":\r\n%s", {"/a/100%s.gdb", "reason"}, "Katalog \"/a/100%s.gdb\":\r\nreason"},
        {"%s and %s", {"one"}, "one and %s"},
        {"no placeholder", {"x"}, "no placeholder"},
        {"100 % sure: %s", {"yes"}, "100 % sure: yes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.format), c.values), QString::fromUtf8(c.expected)) << c.format;
}

// Qt's own texts follow the language: "czech" (with or without a file) is Czech, "english"
// English, another file names its locale in [Language], and without one Qt keeps its English.
TEST(LanguageTest, QtTranslationsFollowTheLanguage)
{
    EnsureTestApp();
    QTemporaryDir dir;
    // german names de in its [Language] section; klingon has no such section and its name matches
    // no built-in language.
    const QString german = WriteFile(dir, QStringLiteral("deutsch.lng"), "[Language]\nLocale=de\n[Strings]\nCatalog=Katalog\n");
    const QString klingon = WriteFile(dir, QStringLiteral("klingon.lng"), "[Strings]\nCatalog=nItlh\n");
    struct Case {
        QString file;
        const char* locale;
    } cases[] = {
        {dir.filePath(QStringLiteral("czech.lng")), "cs"}, // no such file: the built-in Czech
        {dir.filePath(QStringLiteral("English.lng")), "en"},
        {german, "de"},
        {klingon, ""},
    };
    // The English case is spelt with a capital E, so the file name is matched regardless of letter
    // case.
    for (const Case& c : cases)
        EXPECT_EQ(TLang(c.file).Locale(), QString::fromLatin1(c.locale)) << c.file.toStdString();

    // translate looks the text up in the translators installed on the application, so its result
    // shows which Qt translation is active.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_TRUE(InstallQtTranslations(QStringLiteral("cs")));
    EXPECT_EQ(cancel(), QStringLiteral("Zrušit"));
    // An empty locale returns false and leaves no Czech translation active: the next lookup gives
    // back the English source text.
    EXPECT_FALSE(InstallQtTranslations(QString()));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

} // namespace
