#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QHBoxLayout;
class QIcon;
class QLabel;
class QLineEdit;
class QLocale;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Small services the browser takes from other parts of the program, kept in one place.

// The current language's text for a message key, or the built-in default.
QString BrowserText(const QString& key, const QString& def);
// Applies the current language to a dialog when it is created.
void BrowserTranslateForm(QWidget* form);
// The bottom row of a list dialog: a line of totals ("labTotal") and "Zavřít" ("btnClose"),
// which rejects the dialog.
QHBoxLayout* TotalAndCloseRow(QDialog* dialog, QLabel*& total, QPushButton*& close);

// The locale texts are collated by: the user's, or under the plain C locale (which would sort by
// code point, "B" before "a") a neutral alphabetic one.
QLocale CollationLocale();

// The text cut to at most len UTF-16 units, never between the halves of a surrogate pair.
QString CutText(const QString& text, int len);

// The length of a text as the catalog's columns count it: characters, a surrogate pair being one.
int CharCount(const QString& text);
// Typing and pasting into the box cannot make its text longer than maxChars characters (what
// would go beyond is left out). Text set by the program is never cut: a longer text of an older
// catalog stays whole, and the user may only make it shorter.
void LimitTyping(QLineEdit* edit, int maxChars);
void LimitTyping(QPlainTextEdit* edit, int maxChars);
// The building block: `now` is `old` after one edit; when the edit made the text longer and
// more than maxChars characters long, what it inserted is cut so that the result has at most
// max(maxChars, characters of old) characters. end receives the position after the kept part
// of the insertion (the cursor's place). Answers now itself when nothing had to be cut.
QString CutInsertion(const QString& old, const QString& now, int maxChars, int& end);

// Holds a widget's painting off while it lives (many changes, one repaint at the end) and then
// puts back what it found, so that such brackets may nest.
class TUpdatesOff {
public:
    explicit TUpdatesOff(QWidget* widget);
    ~TUpdatesOff();
    TUpdatesOff(const TUpdatesOff&) = delete;
    TUpdatesOff& operator=(const TUpdatesOff&) = delete;

private:
    QWidget* FWidget;
    bool FWasEnabled;
};

// Locale-aware comparison of display texts: letters by the user's collation, letter case only
// as a tie-break (tree siblings).
int LocaleCompare(const QString& a, const QString& b);
// The same without regard to case (file list names).
int LocaleCompareText(const QString& a, const QString& b);

// Volume label and serial (8 hex digits) of the drive of a catalog path; false when unknown.
bool DefaultVolumeInfo(const QString& path, QString& label, QString& serial);

// The roots of the logical drives ("C:\\", "D:\\", ...) in the order the system lists them;
// false when they cannot be listed.
bool LogicalDriveRoots(QStringList& roots);
// The icon of a drive by its type (optical, removable, network, fixed).
QIcon DriveIcon(const QString& root, const QIcon& fallback);

// The size the program's in-lists are cut to. The server's cost of one in-list grows faster
// than its length (all 40,000 folders of a large catalog: 12 s in chunks of 1500, 1.3 s in
// chunks of 50), so short lists in more statements are the quicker way.
constexpr int InListChunk = 50;
// Splits a comma-separated list of values into comma-separated chunks of at most maxCount
// values each, for statements whose IN list would otherwise be too long or too slow. Empty
// for "".
QStringList SplitInList(const QString& list, int maxCount = InListChunk);
