#include "catalog/SongIndex.h"
#include "catalog/TextFold.h"

#include "catalog/DatMod.h"
#include "catalog/SQL.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <climits>

namespace {

// Raised whenever the layout or the folding of the word table changes: a catalog with another
// number gets its tables made afresh.
constexpr int IndexVersion = 1;
constexpr int BatchFiles = 500;
// Ids closer than this are read with one range query.
constexpr int RangeGap = 64;

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

bool AllWordChars(const QString& word)
{
    return std::all_of(word.begin(), word.end(), IsWordChar);
}

// Cuts a word to the table's width without splitting a surrogate pair.
QString Cut(const QString& word)
{
    if (word.size() <= TSongIndex::MaxWordLength)
        return word;
    qsizetype n = TSongIndex::MaxWordLength;
    if (word.at(n - 1).isHighSurrogate())
        --n;
    return word.left(n);
}

// The space-separated words of a folded text, and the runs of letters and digits in them.
void AddWords(const QString& folded, QStringList& words)
{
    for (const QString& token : folded.split(QChar(u' '), Qt::SkipEmptyParts)) {
        words << token;
        if (AllWordChars(token))
            continue;
        qsizetype start = -1;
        for (qsizetype i = 0; i <= token.size(); ++i) {
            const bool word = i < token.size() && IsWordChar(token.at(i));
            if (word && start < 0)
                start = i;
            else if (!word && start >= 0) {
                words << token.mid(start, i - start);
                start = -1;
            }
        }
    }
}

QString FileName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

// The columns a search reads, in this order.
const QString HitColumns = QStringLiteral(
    "f.ID, f.IDDISK, f.DURATION, f.TITLE, f.ARTIST, f.ALBUM, f.PATH, fo.PATH, d.NAME");
const QString HitJoins = QStringLiteral(
    " left join FOLDERS fo on fo.ID = f.IDFOLDER left join DISKS d on d.ID = f.IDDISK");

} // namespace

QString FoldForSearch(const QString& text)
{
    QString folded = FoldText(text);
    // Tabs, line breaks and other spaces separate words as a space does.
    for (QChar& c : folded)
        if (c.isSpace())
            c = u' ';
    return folded;
}

QStringList TypedWords(const QString& text)
{
    QStringList words = FoldForSearch(text).split(QChar(u' '), Qt::SkipEmptyParts);
    words.removeDuplicates();
    return words;
}

QStringList IndexWords(const QString& title, const QString& artist, const QString& album, const QString& fileName)
{
    QStringList words;
    for (const QString* text : {&title, &artist, &album, &fileName})
        AddWords(FoldForSearch(*text), words);
    for (QString& w : words)
        w = Cut(w);
    words.removeDuplicates();
    return words;
}

bool MatchesTypedWords(const QStringList& typed, const QString& title, const QString& artist, const QString& album,
                       const QString& fileName)
{
    QStringList words;
    for (const QString* text : {&title, &artist, &album, &fileName})
        AddWords(FoldForSearch(*text), words);
    for (const QString& t : typed) {
        // Runs of letters and digits are among the words, so a plain typed word finds them;
        // a typed word with other characters can only begin a space-separated word.
        const bool found = std::any_of(words.begin(), words.end(), [&](const QString& w) { return w.startsWith(t); });
        if (!found)
            return false;
    }
    return true;
}

// ---- TSongIndex ----

TSongIndex::TSongIndex(TDM* dm) : FDM(dm) {}

bool TSongIndex::Prepare()
{
    if (FPrepared)
        return FUsable;
    FPrepared = true;
    FUsable = false;
    if (!FDM || !FDM->Connected() || FDM->WorkTransaction())
        return false;
    TMySQL sql(FDM);
    QVariant version;
    if (sql.Exec(QStringLiteral("select VERSION from FIND_INFO"), QVariant(), version) && version.toInt() == IndexVersion) {
        FUsable = true;
        return true;
    }
    // Made in an order that leaves no half-made index behind: the version row comes last, so a
    // run cut short anywhere starts over at the next search. The trigger notes changes from the
    // moment it exists, and every file is noted once, so nothing written meanwhile is missed.
    // Tables that exist are emptied rather than made again: this connection may still hold
    // them in use.
    const auto exists = [&sql](const char* table) {
        QVariant n;
        return sql.Exec(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?"),
                        QString::fromLatin1(table), n)
               && n.toInt() > 0;
    };
    const bool hasInfo = exists("FIND_INFO"), hasChanged = exists("FIND_CHANGED"), hasWords = exists("FIND_WORDS");
    QStringList steps;
    if (hasInfo)
        steps << QStringLiteral("delete from FIND_INFO");
    if (!hasChanged)
        steps << QStringLiteral("create table FIND_CHANGED (IDFILE integer not null)")
              << QStringLiteral("create index FIND_CHANGED_IDFILE on FIND_CHANGED (IDFILE)");
    steps << QStringLiteral(
        "create or alter trigger FIND_FILES_CHANGED for FILES active after insert or update or delete "
        "position 32000 as begin "
        "  if (inserting) then insert into FIND_CHANGED (IDFILE) values (new.ID); "
        "  else if (deleting) then insert into FIND_CHANGED (IDFILE) values (old.ID); "
        "  else if (new.ID is distinct from old.ID or new.TITLE is distinct from old.TITLE "
        "           or new.ARTIST is distinct from old.ARTIST or new.ALBUM is distinct from old.ALBUM "
        "           or new.PATH is distinct from old.PATH) then begin "
        "    insert into FIND_CHANGED (IDFILE) values (old.ID); "
        "    if (new.ID is distinct from old.ID) then insert into FIND_CHANGED (IDFILE) values (new.ID); "
        "  end "
        "end");
    steps << QStringLiteral("insert into FIND_CHANGED (IDFILE) select ID from FILES");
    if (hasWords)
        steps << QStringLiteral("delete from FIND_WORDS");
    else
        steps << QStringLiteral("create table FIND_WORDS (IDFILE integer not null, WORD varchar(40) character set UTF8 not null)")
              << QStringLiteral("create index FIND_WORDS_WORD on FIND_WORDS (WORD)")
              << QStringLiteral("create index FIND_WORDS_IDFILE on FIND_WORDS (IDFILE)");
    // One call per file: the words go in as one text and are split in the engine, which costs a
    // tenth of a call per word. (": ID" with a space: the program's own parameter names are
    // written ":NAME".)
    steps << QStringLiteral(
        "create or alter procedure FIND_PUT (ID integer, WORDS varchar(8000) character set UTF8) as "
        "declare p integer; declare q integer; declare n integer; "
        "begin "
        "  delete from FIND_WORDS where IDFILE = : ID; "
        "  n = coalesce(char_length(WORDS), 0); "
        "  p = 1; "
        "  while (p <= n) do begin "
        "    q = position(' ', WORDS, p); "
        "    if (q = 0) then q = n + 1; "
        "    if (q > p) then insert into FIND_WORDS (IDFILE, WORD) values (: ID, substring(: WORDS from : p for : q - : p)); "
        "    p = q + 1; "
        "  end "
        "end");
    if (!hasInfo)
        steps << QStringLiteral("create table FIND_INFO (VERSION integer not null)");
    QVariant ignored;
    for (const QString& step : std::as_const(steps)) {
        if (!sql.Exec(step, QVariant(), ignored)) {
            FError = sql.LastError;
            return false;
        }
    }
    if (!sql.Exec(QStringLiteral("insert into FIND_INFO (VERSION) values (?)"), IndexVersion, ignored)) {
        FError = sql.LastError;
        return false;
    }
    FUsable = true;
    return true;
}

int TSongIndex::Pending()
{
    if (!FUsable)
        return 0;
    QVariant n;
    if (!TMySQL(FDM).Exec(QStringLiteral("select count(distinct IDFILE) from FIND_CHANGED"), QVariant(), n))
        return 0;
    return n.toInt();
}

bool TSongIndex::Refresh(int ms)
{
    if (!FUsable)
        return false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QVariant any;
        if (!TMySQL(FDM).Exec(QStringLiteral("select first 1 IDFILE from FIND_CHANGED"), QVariant(), any)) {
            FUsable = false;
            return false;
        }
        if (any.isNull())
            return true;
        if (!RefreshBatch()) {
            FUsable = false;
            return false;
        }
        if (clock.elapsed() >= ms)
            return false;
    }
}

bool TSongIndex::RefreshBatch()
{
    // One transaction per batch: a batch is written whole or not at all.
    if (!FDM->BeginWork()) {
        FError = QStringLiteral("The catalog is busy.");
        return false;
    }
    const auto fail = [this](const QString& error) {
        FError = error;
        FDM->RollbackWork();
        return false;
    };
    QList<int> ids;
    {
        TRowReader r(FDM);
        if (!r.Open(QStringLiteral("select first %1 distinct IDFILE from FIND_CHANGED order by IDFILE").arg(BatchFiles)))
            return fail(r.LastError);
        while (r.Fetch())
            ids << r.Int(0);
        if (!r.LastError.isEmpty())
            return fail(r.LastError);
    }
    if (ids.isEmpty()) {
        FDM->CommitWork(false);
        return true;
    }
    // The files that still exist, read by ranges of near ids; a file that is gone keeps no words.
    QHash<int, QString> words;
    for (qsizetype i = 0; i < ids.size();) {
        qsizetype j = i;
        while (j + 1 < ids.size() && ids[j + 1] - ids[j] <= RangeGap)
            ++j;
        TRowReader r(FDM);
        if (!r.Open(QStringLiteral("select ID, TITLE, ARTIST, ALBUM, PATH from FILES where ID between ? and ?"),
                    QVariantList{ids[i], ids[j]}))
            return fail(r.LastError);
        while (r.Fetch())
            words.insert(r.Int(0), IndexWords(r.Text(1), r.Text(2), r.Text(3), FileName(r.Text(4))).join(u' '));
        if (!r.LastError.isEmpty())
            return fail(r.LastError);
        i = j + 1;
    }
    for (int id : std::as_const(ids)) {
        const auto w = words.constFind(id);
        if (!ExecSQL(QStringLiteral("execute procedure FIND_PUT(?, ?)"),
                     QVariantList{id, w == words.constEnd() ? QVariant() : QVariant(*w)}))
            return fail(LastSQLError());
    }
    // Only the notes this transaction saw go: a note written meanwhile by another connection
    // stays for the next refresh.
    if (!ExecSQL(QStringLiteral("delete from FIND_CHANGED where IDFILE between ? and ?"),
                 QVariantList{ids.first(), ids.last()}))
        return fail(LastSQLError());
    if (!FDM->CommitWork(false)) {
        FError = QStringLiteral("The word table could not be written.");
        return false;
    }
    FRefreshed += int(ids.size());
    return true;
}

// ---- TSongSearch ----

TSongSearch::TSongSearch(TDM* dm, const QString& text, bool useIndex) : FWords(TypedWords(text))
{
    if (FWords.isEmpty()) {
        FDone = true;
        return;
    }
    FReader = std::make_unique<TRowReader>(dm);
    bool ok;
    if (useIndex) {
        // The index is walked for the rarest typed word; the other words are checked on the
        // rows it gives. Counting up to a small bound tells the rare from the common cheaply;
        // when every word reaches it, a second count with a high bound tells the common from
        // the very common (a guess there walked the index of a word in nearly every file).
        QString drive;
        for (const int bound : {1000, 100000}) {
            drive.clear();
            int fewest = INT_MAX;
            for (const QString& w : std::as_const(FWords)) {
                QVariant n = 0;
                if (FWords.size() > 1)
                    TMySQL(dm).Exec(QStringLiteral("select count(*) from (select first %1 1 as X from FIND_WORDS "
                                                   "where WORD starting with ?)")
                                        .arg(bound),
                                    Cut(w), n);
                if (n.toInt() < fewest || (n.toInt() == fewest && w.size() > drive.size())) {
                    fewest = n.toInt();
                    drive = w;
                }
            }
            if (fewest < bound)
                break;
        }
        ok = FReader->Open(QStringLiteral("select ") + HitColumns +
                               QStringLiteral(" from FIND_WORDS w join FILES f on f.ID = w.IDFILE") + HitJoins +
                               QStringLiteral(" where w.WORD starting with ?"),
                           Cut(drive));
        // With one word that fits the table, every row the index gives is a hit.
        if (FWords.size() == 1 && drive.size() <= TSongIndex::MaxWordLength)
            FWords.clear();
    } else {
        ok = FReader->Open(QStringLiteral("select ") + HitColumns + QStringLiteral(" from FILES f") + HitJoins);
    }
    if (!ok) {
        LastError = FReader->LastError;
        FDone = true;
    }
}

TSongSearch::~TSongSearch() = default;

bool TSongSearch::Fetch(QList<TSongHit>& hits, int ms)
{
    if (FDone)
        return false;
    QElapsedTimer clock;
    clock.start();
    for (int n = 1;; ++n) {
        if (n % 64 == 0 && clock.elapsed() >= ms)
            return true;
        if (!FReader->Fetch()) {
            LastError = FReader->LastError;
            FReader->Close();
            FDone = true;
            return false;
        }
        const int id = FReader->Int(0);
        if (FSeen.contains(id))
            continue;
        const QString name = FReader->Text(6);
        if (!FWords.isEmpty() &&
            !MatchesTypedWords(FWords, FReader->Text(3), FReader->Text(4), FReader->Text(5), name))
            continue;
        FSeen.insert(id);
        TSongHit h;
        h.ID = id;
        h.DiskID = FReader->Int(1);
        h.Duration = FReader->Int(2);
        h.Title = FReader->Text(3);
        h.Artist = FReader->Text(4);
        h.Album = FReader->Text(5);
        QString dir = FReader->Text(7);
        if (!dir.endsWith(u'\\'))
            dir += u'\\';
        h.Path = dir + name;
        h.DiskName = FReader->Text(8);
        hits.append(std::move(h));
    }
}

QList<TSongHit> FindSongs(TDM* dm, const QString& text, QString* error)
{
    QList<TSongHit> hits;
    if (TypedWords(text).isEmpty())
        return hits;
    TSongIndex index(dm);
    const bool useIndex = index.Prepare() && index.Refresh(INT_MAX) && index.Usable();
    TSongSearch search(dm, text, useIndex);
    while (search.Fetch(hits, 1000)) {
    }
    if (error)
        *error = search.LastError;
    std::sort(hits.begin(), hits.end(), [](const TSongHit& a, const TSongHit& b) {
        return a.Path != b.Path ? a.Path < b.Path : a.ID < b.ID;
    });
    return hits;
}
