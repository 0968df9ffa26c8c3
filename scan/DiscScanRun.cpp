#include "scan/DiscScanRun.h"

#include <QCollator>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTreeWidgetItem>
#include <algorithm>
#include <exception>
#include <numeric>

#include "browser/BrowserUtils.h"
#include "browser/TreeView.h"
#include "catalog/SQL.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/Drives.h"
#include "scan/DiskCaps.h"
#include "scan/mFileScan.h"

namespace {

struct TKeyText {
    const char* Key;
    const char* Text;
};

constexpr TKeyText ScanTexts[] = {
    {"ScanningDisk", "Načítám disk"},
    {"CancelScanDisk", "Opravdu chcete předčasně ukončit načítání disku?"},
    {"DiskExists", "Tento disk se již v databázi nachází.\r\nChcete místo přidání aktualizovat obsah disku?"},
    {"EmptyDiskUpdate", "Na disku \"%s\" nebyl nalezen žádný soubor. Možná není vložen do mechaniky.\r\n"
                        "Chcete přesto odstranit z katalogu všechny jeho soubory?"},
    {"DisksNotStored", "Tyto disky, složky nebo soubory se nepodařilo uložit do katalogu:\r\n%s"},
};

const QString FileInsert = QStringLiteral(
    "insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, FILESIZE, BITRATE, CHANMODE, SAMPLERATE, "
    "TRACK, ALBUM, TITLE, ARTIST, GENRE, RELEASED, COMMENT) values (:IDFOLDER, :IDDISK, :PATH, "
    ":DURATION, :FILESIZE, :BITRATE, :CHANMODE, :SAMPLERATE, :TRACK, :ALBUM, :TITLE, :ARTIST, "
    ":GENRE, :RELEASED, :COMMENT)");

// The folder part of a hit, up to and including its last backslash.
QString FolderOf(const QString& hit)
{
    return hit.left(hit.lastIndexOf(u'\\') + 1);
}

QString AsciiUpper(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

} // namespace

QString ScanText(const char* key)
{
    for (const TKeyText& t : ScanTexts)
        if (qstrcmp(t.Key, key) == 0)
            return LangString(QString::fromLatin1(key), QString::fromUtf8(t.Text));
    return QString();
}

QString TDiscScanRun::Cut(const QString& text, int len)
{
    if (text.size() <= len)
        return text;
    int n = len;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

TDiscScanRun::TDiscScanRun(TZarnTree& tree, QObject* parent)
    : QObject(parent), FileScan(new TmFileScan(this)), FTree(tree)
{
    FileScan->SubDirs = true;
    FileScan->OnReady = [this](QObject*, const QStringList& result) { Ready(result); };
}

TDiscScanRun::~TDiscScanRun()
{
    // The search goes first: its worker is stopped and joined while everything its handlers
    // could touch is still there.
    delete FileScan;
}

void TDiscScanRun::Start()
{
    if (PathList.isEmpty() || FPhase != TPhase::Idle)
        return;
    PathIndex = 0;
    StartPath();
}

void TDiscScanRun::StartPath()
{
    FPhase = TPhase::Walking;
    FSummaries.append(TDiskSummary{});
    Current().Path = PathList[PathIndex];
    FClock.start();
    if (Front)
        Front->ScanCaption(ScanText("ScanningDisk") + u' ' + PathList[PathIndex]);
    if (!Front || Front->ShowsWalk())
        FileScan->OnFileFound = [this](QObject*, const QString& fileName) {
            if (Front)
                Front->ScanFolder(FolderOf(fileName));
        };
    else
        FileScan->OnFileFound = nullptr;
    FileScan->Paths = QStringList{PathList[PathIndex]};
    FileScan->Filters = QStringList{FileMask};
    FileScan->Start();
}

void TDiscScanRun::Stop()
{
    StopRequested = true;
    FileScan->Stop();
}

void TDiscScanRun::Ready(const QStringList& hits)
{
    // Runs inside the search's hand-over: nothing may escape into the worker or the event loop.
    try {
        ReadyImpl(hits);
    } catch (const std::exception& e) {
        Current().Failed = true;
        Current().Note = QString::fromLocal8Bit(e.what());
        Finish();
    } catch (...) {
        Current().Failed = true;
        Finish();
    }
}

void TDiscScanRun::ReadyImpl(const QStringList& found)
{
    FPhase = TPhase::Inserting;
    QStringList hits = found;
    if (!hits.isEmpty() && Front)
        Front->ScanProgressMax(int(hits.size()) - 1);
    SortHits(hits);

    const QString path = PathList[PathIndex];
    // A medium taken out during the walk leaves a partial list: nothing is written from it.
    const QString native = Drives::ToNative(path);
    const bool mediumThere = !native.isEmpty() && QFileInfo(native).isDir();

    if (UpdateMode) {
        Current().DiskID = DiskID;
        if (!mediumThere && !hits.isEmpty()) {
            Current().Failed = true;
            Current().Note = QStringLiteral("medium gone during the walk, nothing changed");
            NoteUnstored(path);
            Finish();
            return;
        }
        if (hits.isEmpty() && !(Front && Front->ConfirmEmptyUpdate(path))) {
            Current().Failed = true;
            Current().Note = QStringLiteral("no file found (medium missing?), nothing changed");
            Finish();
            return;
        }
        if (!Resync(hits)) {
            Current().Failed = true;
            Current().Note = QStringLiteral("stored files could not be read, nothing changed");
            NoteUnstored(path);
            Finish();
            return;
        }
        InsertHits(hits, RootNode);
    } else if (!hits.isEmpty()) {
        QTreeWidgetItem* node = nullptr;
        int newID = -1;
        if (!mediumThere) {
            Current().Note = QStringLiteral("medium gone during the walk");
        } else if (path.size() > DiskPathLen) {
            Current().Note = QStringLiteral("path longer than %1 characters").arg(DiskPathLen);
        } else {
            node = FTree.AddDisk(nullptr, path, newID);
            if (!node)
                Current().Note = QStringLiteral("the disk row could not be stored");
        }
        if (node) {
            DiskID = newID;
            Current().DiskID = newID;
            InsertHits(hits, node);
        } else {
            Current().Failed = true;
            Current().Skipped += int(hits.size());
            NoteUnstored(path);
        }
    }
    EndPath();
}

void TDiscScanRun::EndPath()
{
    Current().Seconds = FClock.nsecsElapsed() / 1e9;
    if (PathIndex >= PathList.size() - 1 || StopRequested) {
        ExecSQL(QStringLiteral("update disks set scanned=:scanned where id=:id"),
                QVariantList{QDateTime::currentDateTime(), DiskID});
        Finish();
        return;
    }
    Position = 0;
    if (Front)
        Front->ScanProgress(Position);
    ++PathIndex;
    StartPath();
}

void TDiscScanRun::Finish()
{
    if (!FSummaries.isEmpty() && Current().Seconds == 0)
        Current().Seconds = FClock.nsecsElapsed() / 1e9;
    FPhase = TPhase::Done;
    if (Front)
        Front->ScanFinished();
}

QString TDiscScanRun::NativeOf(const QString& hit)
{
    // The drive table is read afresh on every translation, which would cost more than reading
    // the file: the disk's folder is translated once per path and the hits below it are
    // appended to it. The walk built every hit from that folder and plain names.
    QString prefix = PathList[PathIndex];
    IncludeBackslash(prefix);
    if (FNativeFor != prefix) {
        FNativeFor = prefix;
        FNativeRoot = Drives::ToNative(prefix);
        if (!FNativeRoot.isEmpty() && !FNativeRoot.endsWith(u'/'))
            FNativeRoot += u'/';
    }
    if (FNativeRoot.isEmpty() || !hit.startsWith(prefix))
        return Drives::ToNative(hit);
    QString rel = hit.mid(prefix.size());
    rel.replace(u'\\', u'/');
    return FNativeRoot + rel;
}

void TDiscScanRun::NoteUnstored(const QString& path)
{
    if (!FUnstored.contains(path))
        FUnstored.append(path);
}

void TDiscScanRun::SortHits(QStringList& hits)
{
    // The "C" locale of a bare environment collates by code, which would not ignore case.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One sort key per hit instead of a collation per comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(hits.size());
    for (const QString& h : std::as_const(hits))
        keys.push_back(collator.sortKey(h));
    std::vector<qsizetype> order(hits.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    QStringList sorted;
    sorted.reserve(hits.size());
    for (qsizetype i : order)
        sorted.append(hits[i]);
    hits = std::move(sorted);
}

void TDiscScanRun::InsertHits(const QStringList& hits, QTreeWidgetItem* parent)
{
    if (hits.isEmpty() || !parent)
        return;
    LastFolder.clear();
    LastFolderID = -1;
    for (const QString& hit : hits) {
        if (Front) {
            Front->ScanFolder(FolderOf(hit));
            Front->ScanProgress(++Position);
        } else {
            ++Position;
        }
        AddFile(hit, parent);
        if (Front)
            Front->ProcessMessages();
        if (StopRequested)
            break;
    }
}

void TDiscScanRun::AddFile(const QString& hit, QTreeWidgetItem* root)
{
    const QString folder = FolderOf(hit);
    if (folder != LastFolder) {
        LastFolder = folder;
        LastFolderID = FindOrCreateFolder(folder, root);
    }
    TDiskSummary& sum = Current();
    // A file of a folder that could not be stored has no row to belong to.
    if (LastFolderID == -1) {
        ++sum.Skipped;
        return;
    }
    const QString name = hit.mid(folder.size());
    if (name.size() > FilePathLen) {
        ++sum.Skipped;
        NoteUnstored(hit);
        return;
    }
    // A file that vanished since the walk is not on the medium any more.
    const QString native = NativeOf(hit);
    if (native.isEmpty() || !QFileInfo::exists(native)) {
        ++sum.Skipped;
        return;
    }
    FillMP3Info(native, Info);
    // The server measures these columns in bytes, so it would take a longer text; the catalog
    // keeps to the declared characters. Cutting keeps the file in the catalog.
    const QVariantList values{
        LastFolderID,
        DiskID,
        name,
        Info.Duration,
        Info.FileSize,
        Info.BitRate,
        Cut(Info.ChannelMode, 50),
        Info.SampleRate,
        Cut(QString::number(Info.Track), 10),
        Cut(Info.Album, 100),
        Cut(Info.Title, 100),
        Cut(Info.Artist, 100),
        Cut(Info.Genre, 30),
        Cut(Info.Year, 10),
        Cut(Info.Comment, 1000),
    };
    if (ExecSQL(FileInsert, values))
        ++sum.Added;
    else
        ++sum.Skipped;
}

int TDiscScanRun::FindOrCreateFolder(const QString& folderPath, QTreeWidgetItem* root)
{
    if (!root)
        return -1;
    const QString r = PathList[PathIndex];
    QString f = folderPath;
    if (f.toLower().contains(r.toLower()))
        f.remove(0, r.size());
    if (f.endsWith(u'\\'))
        f.chop(1);
    if (f.startsWith(u'\\'))
        f.remove(0, 1);
    QStringList components;
    SplitString(QStringLiteral("\\"), f, components);

    QTreeWidgetItem* current = root;
    QString acc = r;
    for (const QString& c : std::as_const(components)) {
        if (!acc.endsWith(u'\\'))
            acc += u'\\';
        acc += c;
        if (QTreeWidgetItem* node = FTree.FindNodeByPath(root->child(0), acc)) {
            current = node;
            continue;
        }
        // The path is how the folder is found again; a name is only a caption and may be cut.
        if (acc.size() > FolderPathLen) {
            current = nullptr;
        } else {
            current = FTree.AddFolder(current, Cut(c, FolderNameLen), acc);
        }
        if (!current) {
            NoteUnstored(acc);
            return -1;
        }
    }
    const TTreeObject* d = NodeData(current);
    return d ? d->FolderID : -1;
}

bool TDiscScanRun::Resync(QStringList& hits)
{
    TMyQuery q(DM);
    QString status;
    q.Open(QStringLiteral("select files.id as id, files.path as filename, folders.path as dir from files "
                          "left outer join folders on files.idfolder = folders.id where files.iddisk=:iddisk"),
           DiskID, status);
    if (!q.Active())
        return false;

    // A stored file is present when some hit, searched from the last to the first, has the
    // stored path (without drive letter) first occurring at its third character. Candidates
    // are exactly the hits whose text from the third character on starts with that key, so
    // they are found in a list sorted by that text instead of by a pass over all hits.
    std::vector<qsizetype> byTail(hits.size());
    std::iota(byTail.begin(), byTail.end(), 0);
    std::sort(byTail.begin(), byTail.end(), [&](qsizetype a, qsizetype b) {
        return QStringView(hits[a]).mid(2) < QStringView(hits[b]).mid(2);
    });
    std::vector<bool> consumed(hits.size(), false);

    QStringList changed;
    QSet<QString> changedLower;
    for (q.First(); !q.Eof() && !StopRequested; q.Next()) {
        QString dir = q.FieldByName(QStringLiteral("DIR")).toString();
        IncludeBackslash(dir);
        const QString key = (dir + q.FieldByName(QStringLiteral("FILENAME")).toString()).mid(2);

        qsizetype found = -1;
        auto it = std::lower_bound(byTail.begin(), byTail.end(), key, [&](qsizetype i, const QString& k) {
            return QStringView(hits[i]).mid(2) < QStringView(k);
        });
        for (; it != byTail.end() && QStringView(hits[*it]).mid(2).startsWith(key); ++it) {
            const qsizetype i = *it;
            if (!consumed[i] && i > found && hits[i].indexOf(key) == 2)
                found = i;
        }
        if (found >= 0) {
            consumed[found] = true;
            ++Current().Kept;
        } else {
            if (!changedLower.contains(dir.toLower())) {
                changedLower.insert(dir.toLower());
                changed.append(dir);
            }
            if (ExecSQL(QStringLiteral("delete from files where id=:id"), q.FieldByName(QStringLiteral("ID"))))
                ++Current().Removed;
        }
        if (Front)
            Front->ProcessMessages();
    }
    QStringList rest;
    rest.reserve(hits.size());
    QSet<QString> live;
    for (qsizetype i = 0; i < hits.size(); ++i) {
        if (consumed[i])
            continue;
        rest.append(hits[i]);
        for (QString f = FolderOf(hits[i]).mid(2).toLower(); f.size() > 1 && !live.contains(f);
             f = f.left(f.lastIndexOf(u'\\', f.size() - 2) + 1))
            live.insert(f);
    }
    RemoveEmptiedFolders(changed, live);
    q.Close();
    hits = std::move(rest);
    return true;
}

void TDiscScanRun::RemoveEmptiedFolders(const QStringList& changed, const QSet<QString>& live)
{
    if (!RootNode)
        return;
    QStringList removed;
    for (const QString& d : changed) {
        QStringList parts;
        SplitString(QStringLiteral("\\"), d, parts);
        QStringList chain;
        QString acc;
        for (const QString& p : std::as_const(parts)) {
            acc += p + u'\\';
            chain.append(acc);
        }
        for (qsizetype i = chain.size() - 1; i >= 0; --i) {
            const QString& a = chain[i];
            if (std::any_of(removed.begin(), removed.end(), [&](const QString& r) { return a.startsWith(r); }))
                continue;
            if (live.contains(a.mid(2).toLower()))
                continue;
            QTreeWidgetItem* node = FTree.FindNodeByPath(RootNode->child(0), a);
            if (!node)
                continue;
            // Firebird takes at most 1500 values in one in-list: a large subtree is asked in parts.
            bool empty = true;
            for (const QString& ids : SplitInList(TZarnTree::SubtreeIDList(node))) {
                QVariant result;
                ExecSQL(QStringLiteral("select * from files where idfolder in (") + ids + u')', QVariant(), result);
                if (!result.isNull()) { // a file, or a failed query: the folder stays
                    empty = false;
                    break;
                }
            }
            if (!empty)
                continue;
            removed.append(a);
            FTree.DeleteNode(node);
            if (Front)
                Front->ProcessMessages();
        }
    }
}

// ---------------------------------------------------------------------------------------------

int CheckDiskExists(TScanHost& host, const QString& path)
{
    QString label, serial;
    GetVolumeInfo(path, label, serial);
    QVariant result;
    if (!ExecSQL(QStringLiteral("select id from disks where upper(path)=:path and upper(serial)=:serial"),
                 QVariantList{AsciiUpper(path), AsciiUpper(serial)}, result)
        || IsSQLError(result) || result.isNull())
        return 0;
    const int id = result.toInt();
    if (id <= 0)
        return 0;
    return host.AskDiskExists(path) == mrYes ? id : -1;
}

void AddDisks(TZarnTree& tree, TScanHost& host, const QStringList& paths, const QString& mask)
{
    if (paths.size() == 1) {
        const int id = CheckDiskExists(host, paths.first());
        if (id < 0)
            return;
        if (id > 0) {
            QVariant folder;
            if (!ExecSQL(QStringLiteral("select id from folders where iddisk=:iddisk"), id, folder)
                || IsSQLError(folder) || folder.isNull())
                return;
            if (QTreeWidgetItem* node = tree.FindSiblingByID(nullptr, folder.toInt()))
                UpdateDisk(tree, host, node, QStringLiteral("*.mp3"));
            return;
        }
    }
    TDiscScanRun run(tree);
    run.UpdateMode = false;
    run.FileMask = mask;
    run.PathList = paths;
    host.Execute(run);
}

void UpdateDisk(TZarnTree& tree, TScanHost& host, QTreeWidgetItem* node, const QString& mask)
{
    QTreeWidgetItem* root = TZarnTree::RootOf(node);
    const TTreeObject* data = NodeData(root);
    if (!data)
        return;
    QVariant diskID, path;
    if (!ExecSQL(QStringLiteral("select iddisk from folders where id=:id"), data->FolderID, diskID)
        || IsSQLError(diskID) || diskID.isNull())
        return;
    if (!ExecSQL(QStringLiteral("select path from disks where id=:id"), diskID, path) || IsSQLError(path)
        || path.isNull())
        return;
    TDiscScanRun run(tree);
    run.RootNode = root;
    run.UpdateMode = true;
    run.FileMask = mask;
    run.DiskID = diskID.toInt();
    QString p = path.toString();
    if (!p.endsWith(u'\\'))
        p += u'\\';
    run.PathList = QStringList{p};
    host.Execute(run);
}
