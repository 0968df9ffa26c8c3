#include "catalog/SongIndex.h"
#include "catalog/TextFold.h"

#include "catalog/DatMod.h"
#include "catalog/FbBridge.h"
#include "catalog/SQL.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Raised whenever the layout or the folding of the word table changes: a catalog with another
// number gets its tables made afresh.
constexpr int IndexVersion = 2;
constexpr int BatchFiles = 500;
// A table filled from nothing for at least this many files is written without its indexes.
constexpr int BuildFiles = 2000;
// At most this many files' words in one transaction of that first build.
constexpr int BuildBatchFiles = 20000;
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

// The words of a folded text a search can begin: the space-separated words and the runs of
// letters and digits in them.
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

// The part of a typed word that the word table is searched for. The table keeps every run of
// letters and digits, but a space-separated word only when it begins with another character:
// a word that begins with a letter or digit begins with its first run, so a typed word of that
// kind is looked up by its own first run and checked in full on the rows found.
QString TableKey(const QString& typed)
{
    if (typed.isEmpty() || !IsWordChar(typed.at(0)))
        return Cut(typed);
    qsizetype n = 1;
    while (n < typed.size() && IsWordChar(typed.at(n)))
        ++n;
    return Cut(typed.left(n));
}

QString FileName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

// The columns a search reads, in this order. The disks' names come from a list read once per
// search: a catalog has few disks, and a lookup per found file costs the engine as much as the
// folder's.
const QString HitColumns =
    QStringLiteral("f.ID, f.IDDISK, f.DURATION, f.TITLE, f.ARTIST, f.ALBUM, f.PATH, fo.PATH");
const QString HitJoins = QStringLiteral(" left join FOLDERS fo on fo.ID = f.IDFOLDER");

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
    QStringList all, words;
    for (const QString* text : {&title, &artist, &album, &fileName})
        AddWords(FoldForSearch(*text), all);
    for (const QString& w : std::as_const(all))
        if (AllWordChars(w) || !IsWordChar(w.at(0)))
            words << Cut(w);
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

// ---- TWordWriter ----

namespace {

template <class T>
void StoreAt(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Writes word rows through one statement prepared once, its input message laid out once, a
// number of rows per call: the first build of a big catalog writes millions of them, and the
// cost of a call, not of the insert, would rule.
class TWordWriter {
public:
    static constexpr int Rows = 32;

    explicit TWordWriter(TDM* dm) : FDM(dm) {}
    ~TWordWriter()
    {
        if (FMeta)
            FMeta->release();
    }
    TWordWriter(const TWordWriter&) = delete;
    TWordWriter& operator=(const TWordWriter&) = delete;

    // Adds the words of one file; they are written in the open work transaction by this call
    // or a later one, and by Flush at the latest.
    bool Put(int id, const QStringList& words)
    {
        try {
            for (const QString& w : words) {
                if (!FStatement)
                    Open();
                const QByteArray bytes = w.toUtf8();
                const auto n = uint16_t(std::min<qsizetype>(bytes.size(), FWordBytes));
                StoreAt<int32_t>(FBuffer.data() + FSlots[FUsed].Id, id);
                StoreAt<uint16_t>(FBuffer.data() + FSlots[FUsed].Word, n);
                std::memcpy(FBuffer.data() + FSlots[FUsed].Word + 2, bytes.constData(), n);
                StoreAt<short>(FBuffer.data() + FSlots[FUsed].WordNull, 0);
                if (++FUsed == Rows)
                    Execute();
            }
        } catch (const fb::FbError& e) {
            LastError = e.message;
            return false;
        }
        return true;
    }
    bool Flush()
    {
        if (FUsed == 0)
            return true;
        try {
            for (int i = FUsed; i < Rows; ++i)
                StoreAt<short>(FBuffer.data() + FSlots[i].WordNull, -1);
            Execute();
        } catch (const fb::FbError& e) {
            LastError = e.message;
            return false;
        }
        return true;
    }
    QString LastError;

private:
    struct TSlot {
        unsigned Id = 0, Word = 0, WordNull = 0;
    };

    void Open()
    {
        QString params, body;
        for (int i = 1; i <= Rows; ++i) {
            params += QStringLiteral("%1I%2 integer = ?, W%2 varchar(%3) character set UTF8 = ?")
                          .arg(i > 1 ? QStringLiteral(", ") : QString())
                          .arg(i)
                          .arg(TSongIndex::MaxWordLength);
            body += QStringLiteral("if (W%1 is not null) then insert into FIND_WORDS (IDFILE, WORD) values (:I%1, :W%1); ")
                        .arg(i);
        }
        QString error;
        Firebird::IStatement* stmt = FDM->CachedStatement(
            FDM->WorkTransaction(), QStringLiteral("execute block (%1) as begin %2end").arg(params, body), error);
        if (!stmt)
            throw fb::FbError{error};
        fb::CheckStatusWrapper st(fb::Master()->getStatus());
        FMeta = stmt->getInputMetadata(&st);
        fb::Check(st);
        FBuffer.assign(FMeta->getMessageLength(&st), 0);
        fb::Check(st);
        for (int i = 0; i < Rows; ++i) {
            FSlots[i].Id = FMeta->getOffset(&st, 2 * i);
            FSlots[i].Word = FMeta->getOffset(&st, 2 * i + 1);
            FSlots[i].WordNull = FMeta->getNullOffset(&st, 2 * i + 1);
            StoreAt<short>(FBuffer.data() + FMeta->getNullOffset(&st, 2 * i), 0);
            fb::Check(st);
        }
        FWordBytes = FMeta->getLength(&st, 1);
        fb::Check(st);
        FStatement = stmt;
    }
    void Execute()
    {
        fb::CheckStatusWrapper st(fb::Master()->getStatus());
        FStatement->execute(&st, FDM->WorkTransaction(), FMeta, FBuffer.data(), nullptr, nullptr);
        FUsed = 0;
        fb::Check(st);
    }

    TDM* FDM;
    Firebird::IStatement* FStatement = nullptr; // the data module's cached statement
    Firebird::IMessageMetadata* FMeta = nullptr;
    std::vector<unsigned char> FBuffer;
    TSlot FSlots[Rows];
    int FUsed = 0;
    unsigned FWordBytes = 0;
};

} // namespace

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
    QVariant version, inactive;
    // A first build cut short leaves the word table's indexes off: it starts over.
    if (sql.Exec(QStringLiteral("select VERSION from FIND_INFO"), QVariant(), version) && version.toInt() == IndexVersion &&
        sql.Exec(QStringLiteral("select count(*) from RDB$INDICES where RDB$RELATION_NAME = 'FIND_WORDS' "
                                "and RDB$INDEX_INACTIVE = 1"),
                 QVariant(), inactive) &&
        inactive.toInt() == 0) {
        FUsable = true;
        return true;
    }
    // Made in an order that leaves no half-made index behind: the version row comes last, so a
    // run cut short anywhere starts over at the next search. The trigger notes changes from the
    // moment it exists, and every file is noted once, so nothing written meanwhile is missed.
    const auto exists = [&sql](const char* system, const char* column, const char* name) {
        QVariant n;
        return sql.Exec(QStringLiteral("select count(*) from %1 where %2 = ?").arg(QLatin1String(system), QLatin1String(column)),
                        QString::fromLatin1(name), n) &&
               n.toInt() > 0;
    };
    const bool hasInfo = exists("RDB$RELATIONS", "RDB$RELATION_NAME", "FIND_INFO");
    const bool hasChanged = exists("RDB$RELATIONS", "RDB$RELATION_NAME", "FIND_CHANGED");
    bool hasWords = exists("RDB$RELATIONS", "RDB$RELATION_NAME", "FIND_WORDS");
    QVariant ignored;
    // The words of another layout go with their table, which is quicker than deleting millions
    // of rows; the procedure an earlier layout wrote them with depends on it. Where the table
    // cannot be dropped (in use elsewhere, or the engine still collecting its old rows), its
    // rows are deleted instead.
    if (exists("RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "FIND_PUT"))
        sql.Exec(QStringLiteral("drop procedure FIND_PUT"), QVariant(), ignored);
    if (hasWords && sql.Exec(QStringLiteral("drop table FIND_WORDS"), QVariant(), ignored))
        hasWords = false;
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
    if (hasChanged)
        steps << QStringLiteral("delete from FIND_CHANGED");
    if (hasWords)
        steps << QStringLiteral("delete from FIND_WORDS");
    else
        steps << QStringLiteral("create table FIND_WORDS (IDFILE integer not null, WORD varchar(%1) character set UTF8 not null)")
                     .arg(MaxWordLength)
              << QStringLiteral("create index FIND_WORDS_WORD on FIND_WORDS (WORD)")
              << QStringLiteral("create index FIND_WORDS_IDFILE on FIND_WORDS (IDFILE)");
    if (!hasInfo)
        steps << QStringLiteral("create table FIND_INFO (VERSION integer not null)");
    for (const QString& step : std::as_const(steps)) {
        if (!sql.Exec(step, QVariant(), ignored)) {
            FError = sql.LastError;
            return false;
        }
    }
    // On a server, other users who write FILES fire the trigger: without its own right to note
    // the change, their writes would be refused. Readers need the tables to search with them;
    // where the grants are refused, those users' searches read every file instead.
    sql.Exec(QStringLiteral("grant insert on FIND_CHANGED to trigger FIND_FILES_CHANGED"), QVariant(), ignored);
    for (const char* table : {"FIND_WORDS", "FIND_CHANGED", "FIND_INFO"})
        sql.Exec(QStringLiteral("grant select on %1 to public").arg(QLatin1String(table)), QVariant(), ignored);
    // Every file waits for its words: a big catalog gets them by the first build, which goes
    // through the files in the order of their ids; otherwise each file is noted.
    QVariant files;
    if (!(sql.Exec(QStringLiteral("select count(*) from (select first %1 ID from FILES)").arg(BuildFiles), QVariant(), files) &&
          files.toInt() >= BuildFiles && StartBuild()) &&
        !sql.Exec(QStringLiteral("insert into FIND_CHANGED (IDFILE) select ID from FILES"), QVariant(), ignored)) {
        FError = sql.LastError;
        return false;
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
    const bool ok = FBuilding ? TMySQL(FDM).Exec(QStringLiteral("select count(*) from FILES where ID > ?"), FBuiltUpTo, n)
                              : TMySQL(FDM).Exec(QStringLiteral("select count(distinct IDFILE) from FIND_CHANGED"), QVariant(), n);
    return ok ? n.toInt() : 0;
}

bool TSongIndex::Refresh(int ms)
{
    if (!FUsable)
        return false;
    QElapsedTimer clock;
    clock.start();
    while (FBuilding) {
        if (!FWordsWritten) {
            bool done = false;
            if (!BuildBatch(std::max<qint64>(0, ms - clock.elapsed()), done)) {
                FUsable = false;
                return false;
            }
            FWordsWritten = done;
            // Making the indexes takes seconds: a caller working in slices gets a turn first.
            if (done ? ms != INT_MAX : clock.elapsed() >= ms)
                return false;
            continue;
        }
        if (!EndBuild()) {
            FUsable = false;
            return false;
        }
    }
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

// A word table filled from nothing is written with its indexes off and gets them in one sort
// at the end: keeping them up to date row by row costs many times more for millions of rows.
// False when they stay on (another connection uses the table).
bool TSongIndex::StartBuild()
{
    TMySQL sql(FDM);
    QVariant ignored;
    if (!sql.Exec(QStringLiteral("alter index FIND_WORDS_WORD inactive"), QVariant(), ignored))
        return false;
    if (!sql.Exec(QStringLiteral("alter index FIND_WORDS_IDFILE inactive"), QVariant(), ignored)) {
        sql.Exec(QStringLiteral("alter index FIND_WORDS_WORD active"), QVariant(), ignored);
        return false;
    }
    FBuilding = true;
    FBuiltUpTo = INT_MIN;
    return true;
}

// Writes the words of the next files in the order of their ids, for about `ms` milliseconds. A
// file changed meanwhile below the point reached keeps its note and is brought up to date
// once the indexes are back.
bool TSongIndex::BuildBatch(qint64 ms, bool& done)
{
    QElapsedTimer clock;
    clock.start();
    if (!FDM->BeginWork()) {
        FError = QStringLiteral("The catalog is busy.");
        return false;
    }
    const auto fail = [this](const QString& error) {
        FError = error;
        FDM->RollbackWork();
        return false;
    };
    TWordWriter writer(FDM);
    int last = FBuiltUpTo, files = 0;
    bool more = true;
    {
        TRowReader r(FDM);
        if (!r.Open(QStringLiteral("select first %1 ID, TITLE, ARTIST, ALBUM, PATH from FILES where ID > ? order by ID")
                        .arg(BuildBatchFiles),
                    FBuiltUpTo))
            return fail(r.LastError);
        while ((more = r.Fetch())) {
            last = r.Int(0);
            if (!writer.Put(last, IndexWords(r.Text(1), r.Text(2), r.Text(3), FileName(r.Text(4)))))
                return fail(writer.LastError);
            if (++files % 64 == 0 && clock.elapsed() >= ms)
                break;
        }
        if (!r.LastError.isEmpty())
            return fail(r.LastError);
    }
    if (!writer.Flush())
        return fail(writer.LastError);
    done = !more && files < BuildBatchFiles;
    const bool ok = done ? ExecSQL(QStringLiteral("delete from FIND_CHANGED where IDFILE > ?"), FBuiltUpTo)
                         : ExecSQL(QStringLiteral("delete from FIND_CHANGED where IDFILE > ? and IDFILE <= ?"),
                                   QVariantList{FBuiltUpTo, last});
    if (!ok)
        return fail(LastSQLError());
    if (!FDM->CommitWork(false)) {
        FError = QStringLiteral("The word table could not be written.");
        return false;
    }
    FBuiltUpTo = last;
    FRefreshed += files;
    return true;
}

bool TSongIndex::EndBuild()
{
    TMySQL sql(FDM);
    QVariant ignored;
    for (const char* index : {"FIND_WORDS_WORD", "FIND_WORDS_IDFILE"}) {
        if (!sql.Exec(QStringLiteral("alter index %1 active").arg(QLatin1String(index)), QVariant(), ignored)) {
            FError = sql.LastError;
            return false;
        }
    }
    FBuilding = false;
    return true;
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
        // In the index's order, without "distinct", which would sort every note for each batch.
        TRowReader r(FDM);
        if (!r.Open(QStringLiteral("select first %1 IDFILE from FIND_CHANGED order by IDFILE").arg(BatchFiles)))
            return fail(r.LastError);
        while (r.Fetch())
            if (ids.isEmpty() || ids.last() != r.Int(0))
                ids << r.Int(0);
        if (!r.LastError.isEmpty())
            return fail(r.LastError);
    }
    if (ids.isEmpty()) {
        FDM->CommitWork(false);
        return true;
    }
    // The files that still exist, read by ranges of near ids; a file that is gone keeps no words.
    QHash<int, QStringList> words;
    for (qsizetype i = 0; i < ids.size();) {
        qsizetype j = i;
        while (j + 1 < ids.size() && ids[j + 1] - ids[j] <= RangeGap)
            ++j;
        TRowReader r(FDM);
        if (!r.Open(QStringLiteral("select ID, TITLE, ARTIST, ALBUM, PATH from FILES where ID between ? and ?"),
                    QVariantList{ids[i], ids[j]}))
            return fail(r.LastError);
        while (r.Fetch())
            words.insert(r.Int(0), IndexWords(r.Text(1), r.Text(2), r.Text(3), FileName(r.Text(4))));
        if (!r.LastError.isEmpty())
            return fail(r.LastError);
        i = j + 1;
    }
    TWordWriter writer(FDM);
    for (int id : std::as_const(ids)) {
        if (!ExecSQL(QStringLiteral("delete from FIND_WORDS where IDFILE = ?"), id))
            return fail(LastSQLError());
        if (!writer.Put(id, words.value(id)))
            return fail(writer.LastError);
    }
    if (!writer.Flush())
        return fail(writer.LastError);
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
    {
        TRowReader disks(dm);
        if (disks.Open(QStringLiteral("select ID, NAME from DISKS")))
            while (disks.Fetch())
                FDisks.insert(disks.Int(0), disks.Text(1));
    }
    FReader = std::make_unique<TRowReader>(dm);
    bool ok;
    if (useIndex) {
        // The index is walked for the rarest typed word; the other words are checked on the
        // rows it gives. Counting up to a small bound tells the rare from the common cheaply;
        // when every word reaches it, a second count with a high bound tells the common from
        // the very common (a guess there walked the index of a word in nearly every file).
        QString drive, key;
        for (const int bound : {1000, 100000}) {
            drive.clear();
            int fewest = INT_MAX;
            for (const QString& w : std::as_const(FWords)) {
                QVariant n = 0;
                if (FWords.size() > 1)
                    TMySQL(dm).Exec(QStringLiteral("select count(*) from (select first %1 1 as X from FIND_WORDS "
                                                   "where WORD starting with ?)")
                                        .arg(bound),
                                    TableKey(w), n);
                if (n.toInt() < fewest || (n.toInt() == fewest && w.size() > drive.size())) {
                    fewest = n.toInt();
                    drive = w;
                }
            }
            if (fewest < bound)
                break;
        }
        key = TableKey(drive);
        ok = FReader->Open(QStringLiteral("select ") + HitColumns +
                               QStringLiteral(" from FIND_WORDS w join FILES f on f.ID = w.IDFILE") + HitJoins +
                               QStringLiteral(" where w.WORD starting with ?"),
                           key);
        // With one word that the table holds as typed, every row the index gives is a hit.
        if (FWords.size() == 1 && key == drive)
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
        h.DiskName = FDisks.value(h.DiskID);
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
