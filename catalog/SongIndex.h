#pragma once

// Finding songs by the words of their title, artist, album and file name.
//
// Every typed word must begin a word of one of those four texts; letter case and accents do
// not count ("dvorak" finds "Dvořák"). A typed word of letters and digits begins any run of
// letters and digits ("beat" finds "Beatles" and "Sgt._Beat"); a typed word with other
// characters in it must begin a space-separated word as written ("ac/dc", "100%", "don't").
//
// The catalog keeps a word table of its own (FIND_WORDS: folded word, file id) beside the
// tables of the program, never a column in them. Triggers on FILES note every file that was
// added, removed or whose four texts changed (FIND_CHANGED), whichever program or version wrote
// it, and the next search brings just those files' words up to date. A catalog that has no
// word table yet gets one on its first search. Where the tables cannot be made (a read-only
// catalog, a server that refuses), the search reads all files instead: slower, same answer.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class TDM;
class TRowReader;

// FoldText, with every kind of space made a plain space: "Dvořák" gives "dvorak".
QString FoldForSearch(const QString& text);
// The words of a search text, folded, in the order typed, without repeats.
QStringList TypedWords(const QString& text);
// The folded words the index keeps for a file, without repeats (each cut to the column's width):
// its runs of letters and digits, and its space-separated words that begin with another character.
QStringList IndexWords(const QString& title, const QString& artist, const QString& album, const QString& fileName);
// The rule itself on one file's texts: every typed word begins one of its words.
bool MatchesTypedWords(const QStringList& typed, const QString& title, const QString& artist, const QString& album,
                       const QString& fileName);

// One found file, as the search window and the batch mode show it.
struct TSongHit {
    int ID = 0;
    int DiskID = 0;
    int Duration = 0; // seconds
    QString Title, Artist, Album;
    QString DiskName;
    QString Path; // the file's catalog path (folder path and file name)
};

// The word table of the open catalog: made when missing, brought up to date in slices.
class TSongIndex {
public:
    // Longest word the table keeps; longer words are kept cut, and a search checks the rest.
    static constexpr int MaxWordLength = 20;

    explicit TSongIndex(TDM* dm);

    // Makes the tables and triggers when the catalog has none (or an older layout of them).
    // False when they cannot be made: Usable() stays false and searches read all files.
    bool Prepare();
    // Brings the words of changed files up to date for at most `ms` milliseconds. True when
    // nothing is left to do; false when there is more, or the table could not be written
    // (then Usable() turns false). The last step of a first build (making the table's indexes)
    // is one engine call that can take seconds: a caller that asks for less than everything
    // (INT_MAX) gets its turn before it, with Finishing() true.
    bool Refresh(int ms);
    // How many files wait to be brought up to date (0 when up to date).
    int Pending();
    // How many files this object has brought up to date so far.
    int Refreshed() const { return FRefreshed; }
    // The table can be searched: prepared, and not failed since.
    bool Usable() const { return FUsable; }
    QString LastError() const { return FError; }
    // A first build is under way: its indexes come back when Refresh finishes it. An object
    // dropped meanwhile leaves a table that the next Prepare makes afresh.
    bool Building() const { return FBuilding; }
    // Every file of a first build is written; only its indexes are left to make.
    bool Finishing() const { return FBuilding && FWordsWritten; }

private:
    bool StartBuild();
    bool BuildBatch(qint64 ms, bool& done);
    bool EndBuild();
    bool RefreshBatch();

    TDM* FDM;
    bool FPrepared = false;
    bool FUsable = false;
    bool FBuilding = false;
    bool FWordsWritten = false;
    int FBuiltUpTo = 0; // the first build has written the files up to this id
    int FRefreshed = 0;
    QString FError;
};

// One running search, fetched in slices so that a window can show its first rows at once.
class TSongSearch {
public:
    // useIndex false reads every file of the catalog (for a catalog without a usable index).
    TSongSearch(TDM* dm, const QString& text, bool useIndex);
    ~TSongSearch();
    TSongSearch(const TSongSearch&) = delete;
    TSongSearch& operator=(const TSongSearch&) = delete;

    // Appends the next found files, reading for at most `ms` milliseconds (and at least one
    // row). False once the answer is complete (or failed: see LastError).
    bool Fetch(QList<TSongHit>& hits, int ms);
    bool Done() const { return FDone; }
    QString LastError;

private:
    QStringList FWords;
    std::unique_ptr<TRowReader> FReader;
    QSet<int> FSeen;
    QHash<int, QString> FDisks; // disk names by id
    bool FDone = false;
};

// The whole answer at once, ordered by catalog path: for the batch mode and tests. Prepares and
// refreshes the index first when it can.
QList<TSongHit> FindSongs(TDM* dm, const QString& text, QString* error = nullptr);
