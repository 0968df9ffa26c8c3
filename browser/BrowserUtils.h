#pragma once

#include <QString>
#include <QStringList>

class QIcon;
class QWidget;

// Small services the browser takes from other parts of the program, kept in one place.

// The current language's text for a message key, or the built-in default.
QString BrowserText(const QString& key, const QString& def);
// Applies the current language to a dialog when it is created.
void BrowserTranslateForm(QWidget* form);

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

// Firebird refuses an IN list of more than 1500 values.
constexpr int MaxInListCount = 1500;
// The size the program's in-lists are cut to. The server's cost of one in-list grows faster
// than its length (all 40,000 folders of a large catalog: 12 s in chunks of 1500, 1.3 s in
// chunks of 50), so short lists in more statements are the quicker way.
constexpr int InListChunk = 50;
// Splits a comma-separated list of values into comma-separated chunks of at most maxCount
// values each, for statements whose IN list would otherwise be too long or too slow. Empty
// for "".
QStringList SplitInList(const QString& list, int maxCount = InListChunk);
