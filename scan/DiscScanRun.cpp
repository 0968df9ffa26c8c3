#include "scan/DiscScanRun.h"

#include <QCollator>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTreeWidgetItem>
#include <algorithm>
#include <exception>
#include <functional>
#include <numeric>

#include "browser/BrowserUtils.h"
#include "browser/TreeView.h"
#include "catalog/SQL.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/DirList.h"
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
    {"ScanStopped", "Načítání disku \"%s\" bylo přerušeno. V katalogu je jen část jeho souborů;\r\n"
                    "zbytek doplní příkaz \"Aktualizovat obsah disku\"."},
    {"FoldersNotRead", "Tyto složky se nepodařilo přečíst; co pod nimi katalog obsahuje, zůstalo beze změny:\r\n%s"},
    {"DiskSerialDiffers", "V mechanice je jiné médium (sériové číslo %found) než aktualizovaný disk \"%path\" "
                          "(sériové číslo %stored).\r\nChcete přesto aktualizovat obsah disku podle tohoto média? "
                          "Soubory, které na něm nejsou, budou z katalogu odstraněny."},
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

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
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
    return CutText(text, len);
}

TDiscScanRun::TDiscScanRun(TZarnTree& tree, TScanJob job, QObject* parent)
    : QObject(parent), FTree(tree), FJob(std::move(job)), FFileScan(new TmFileScan(this))
{
    FDiskID = FJob.DiskID;
    FFileScan->SubDirs = true;
    FFileScan->OnReady = [this](QObject*, const QStringList& result) { Ready(result); };
}

TDiscScanRun::~TDiscScanRun()
{
    // The search goes first: its worker is stopped and joined while everything its handlers
    // could touch is still there.
    delete FFileScan;
}

void TDiscScanRun::Start()
{
    if (FJob.Paths.isEmpty() || FPhase != TPhase::Idle)
        return;
    FPathIndex = 0;
    StartPath();
}

void TDiscScanRun::StartPath()
{
    FPhase = TPhase::Walking;
    FSummaries.append(TDiskSummary{});
    const QString& path = FJob.Paths[FPathIndex];
    Current().Path = path;
    FClock.start();
    if (Front)
        Front->ScanCaption(ScanText("ScanningDisk") + u' ' + path);
    if (!Front || Front->ShowsWalk())
        FFileScan->OnFileFound = [this](QObject*, const QString& fileName) {
            if (Front)
                Front->ScanFolder(FolderOf(fileName));
        };
    else
        FFileScan->OnFileFound = nullptr;
    FFileScan->Paths = QStringList{path};
    FFileScan->Filters = QStringList{FJob.Mask};
    FFileScan->Start();
}

void TDiscScanRun::Stop()
{
    FStopRequested = true;
    FFileScan->Stop();
}

void TDiscScanRun::StopWalk()
{
    FFileScan->Stop();
}

bool TDiscScanRun::WalkStopped() const
{
    return FFileScan->Stopped();
}

void TDiscScanRun::Ready(const QStringList& hits)
{
    // Runs inside the search's hand-over: nothing may escape into the worker or the event loop.
    try {
        ReadyImpl(hits);
    } catch (const std::exception& e) {
        Fail(QString::fromLocal8Bit(e.what()), false);
    } catch (...) {
        Fail(QString(), false);
    }
}

void TDiscScanRun::Fail(const QString& note, bool unstored)
{
    Current().Failed = true;
    if (!note.isEmpty())
        Current().Note = note;
    if (unstored)
        NoteUnstored(FJob.Paths[FPathIndex]);
    Finish();
}

bool TDiscScanRun::SameMedium(const TWalkReport& report)
{
    // The medium must still be there, as the same folder: taken out, or swapped for another
    // mounted at the same place, the walk's list is partial or foreign.
    const QString native = Drives::ToNative(FJob.Paths[FPathIndex]);
    if (native.isEmpty())
        return false;
    const DirList::TIdentity now = DirList::Identify(native);
    return now.Ok && (report.RootDevice == 0 || (now.Device == report.RootDevice && now.Inode == report.RootInode));
}

void TDiscScanRun::ReadyImpl(const QStringList& found)
{
    FPhase = TPhase::Inserting;
    // Everything this path writes goes out in groups; a kill loses at most the open group, and
    // the next run completes the disk.
    TCatalogWork work;
    FWork = &work;
    struct Forget {
        TCatalogWork*& work;
        ~Forget() { work = nullptr; }
    } forget{FWork};
    const TWalkReport report = FFileScan->Report();
    const QString path = FJob.Paths[FPathIndex];

    // Only regular files are stored: a folder whose name matches the mask is no file.
    QStringList hits = found;
    if (!report.DirHits.isEmpty()) {
        const QSet<QString> dirs(report.DirHits.begin(), report.DirHits.end());
        hits.removeIf([&](const QString& h) { return dirs.contains(h); });
    }
    if (!hits.isEmpty() && Front)
        Front->ScanProgressMax(int(hits.size()) - 1);
    for (const QString& u : report.Unnamed) {
        ++Current().Skipped;
        NoteUnstored(u);
    }
    FProtected.clear();
    for (const QString& u : report.Unlisted) {
        if (!FUnread.contains(u))
            FUnread.append(u);
        FProtected.append(TTreePathIndex::FoldedKey(u));
    }
    const bool mediumThere = SameMedium(report);
    const bool rootUnread = !report.Unlisted.isEmpty()
                            && TTreePathIndex::FoldedKey(report.Unlisted.first()) == TTreePathIndex::FoldedKey(path);

    if (FJob.Update) {
        Current().DiskID = FDiskID;
        if (rootUnread)
            return Fail(QStringLiteral("the disk's folder cannot be read, nothing changed"), false);
        if (!mediumThere && (!hits.isEmpty() || !report.Unlisted.isEmpty()))
            return Fail(QStringLiteral("medium gone during the walk, nothing changed"), true);
        if (!UpdatePath(hits))
            return;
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
            FDiskID = newID;
            Current().DiskID = newID;
            SortHits(hits);
            InsertHits(hits, node);
        } else {
            Current().Failed = true;
            Current().Skipped += int(hits.size());
            NoteUnstored(path);
        }
    }
    if (!report.Unlisted.isEmpty())
        Current().Failed = true;
    EndPath();
}

bool TDiscScanRun::UpdatePath(QStringList& hits)
{
    const QString path = FJob.Paths[FPathIndex];
    // Another volume in the drive would look like a disk whose files are all gone.
    QVariant stored;
    ExecSQL(QStringLiteral("select serial from disks where id=:id"), FDiskID, stored);
    QString label, serial;
    GetVolumeInfo(path, label, serial);
    const QString storedSerial = IsSQLError(stored) ? QString() : stored.toString().trimmed();
    const auto known = [](const QString& s) { return !s.isEmpty() && s != u"00000000"; };
    if (known(storedSerial) && known(serial) && storedSerial.compare(serial, Qt::CaseInsensitive) != 0
        && !(Front && Front->ConfirmSerialMismatch(path, storedSerial, serial))) {
        Fail(QStringLiteral("the medium has serial %1, the disk %2: nothing changed").arg(serial, storedSerial), false);
        return false;
    }
    if (hits.isEmpty() && FUnread.isEmpty() && !(Front && Front->ConfirmEmptyUpdate(path))) {
        Fail(QStringLiteral("no file found (medium missing?), nothing changed"), false);
        return false;
    }
    if (!Resync(hits)) {
        Fail(QStringLiteral("stored files could not be read, nothing changed"), true);
        return false;
    }
    // Sorted after the match, which keeps their order: an unchanged disk has none left to sort.
    SortHits(hits);
    if (!FStopRequested)
        InsertHits(hits, FJob.RootNode);
    RemoveEmptyFolders();
    return true;
}

void TDiscScanRun::EndPath()
{
    Current().Seconds = FClock.nsecsElapsed() / 1e9;
    if (FPathIndex >= FJob.Paths.size() - 1 || FStopRequested) {
        ExecSQL(QStringLiteral("update disks set scanned=:scanned where id=:id"),
                QVariantList{QDateTime::currentDateTime(), FDiskID});
        Finish();
        return;
    }
    FPosition = 0;
    if (Front)
        Front->ScanProgress(FPosition);
    ++FPathIndex;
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
    QString prefix = FJob.Paths[FPathIndex];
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
    QCollator collator(CollationLocale());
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
    FLastFolder.clear();
    FLastFolderID = -1;
    for (const QString& hit : hits) {
        if (Front) {
            Front->ScanFolder(FolderOf(hit));
            Front->ScanProgress(++FPosition);
        } else {
            ++FPosition;
        }
        AddFile(hit, parent);
        if (Front)
            Front->ProcessMessages();
        if (FStopRequested)
            break;
    }
}

void TDiscScanRun::AddFile(const QString& hit, QTreeWidgetItem* root)
{
    const QString folder = FolderOf(hit);
    if (folder != FLastFolder) {
        FLastFolder = folder;
        FLastFolderID = FindOrCreateFolder(folder, root);
    }
    TDiskSummary& sum = Current();
    // A file of a folder that could not be stored has no row to belong to.
    if (FLastFolderID == -1) {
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
    FillMP3Info(native, FInfo);
    // The server measures these columns in bytes, so it would take a longer text; the catalog
    // keeps to the declared characters. Cutting keeps the file in the catalog.
    const QVariantList values{
        FLastFolderID,
        FDiskID,
        name,
        FInfo.Duration,
        FInfo.FileSize,
        FInfo.BitRate,
        Cut(FInfo.ChannelMode, 50),
        FInfo.SampleRate,
        Cut(QString::number(FInfo.Track), 10),
        Cut(FInfo.Album, 100),
        Cut(FInfo.Title, 100),
        Cut(FInfo.Artist, 100),
        Cut(FInfo.Genre, 30),
        Cut(FInfo.Year, 10),
        Cut(FInfo.Comment, 1000),
    };
    if (ExecSQL(FileInsert, values)) {
        ++sum.Added;
        FFilled.insert(FLastFolderID);
        if (FWork)
            FWork->Wrote();
    } else {
        ++sum.Skipped;
        NoteUnstored(hit);
    }
}

int TDiscScanRun::FindOrCreateFolder(const QString& folderPath, QTreeWidgetItem* root)
{
    if (!root)
        return -1;
    // The walk built every hit from the disk's path, so the folder starts with it.
    const QString r = FJob.Paths[FPathIndex];
    QString f = folderPath;
    if (f.startsWith(r, Qt::CaseInsensitive))
        f.remove(0, r.size());
    const QStringList components = f.split(u'\\', Qt::SkipEmptyParts);

    QTreeWidgetItem* current = root;
    QString acc = r;
    for (const QString& c : components) {
        if (!acc.endsWith(u'\\'))
            acc += u'\\';
        acc += c;
        // Only the folder spelled exactly so: a folder whose name differs in case is another
        // folder of the medium (a case-only rename was followed before the inserts).
        if (QTreeWidgetItem* node = FTree.Paths().FindExact(acc, root)) {
            current = node;
            continue;
        }
        // The path is how the folder is found again; a name is only a caption and may be cut.
        current = acc.size() > FolderPathLen ? nullptr : FTree.AddFolder(current, Cut(c, FolderNameLen), acc);
        if (!current) {
            NoteUnstored(acc);
            return -1;
        }
    }
    const TTreeObject* d = NodeData(current);
    return d ? d->FolderID : -1;
}

bool TDiscScanRun::Protected(const QString& folder) const
{
    const QString key = TTreePathIndex::FoldedKey(folder);
    return std::any_of(FProtected.begin(), FProtected.end(), [&](const QString& p) { return key.startsWith(p); });
}

void TDiscScanRun::FollowFolderCase(const QStringList& hits)
{
    // The medium's folders (with their ancestors below the disk's folder) by folded path.
    const QString rootKey = TTreePathIndex::ExactKey(FJob.Paths[FPathIndex]);
    QSet<QString> exact;
    QHash<QString, QSet<QString>> spellings;
    for (const QString& hit : hits) {
        for (QString f = TTreePathIndex::ExactKey(FolderOf(hit)); f.size() > rootKey.size() && !exact.contains(f);
             f = f.left(f.lastIndexOf(u'\\', f.size() - 2) + 1)) {
            exact.insert(f);
            spellings[f.toCaseFolded()].insert(f);
        }
    }
    // Parents first, so that a child is compared with its parent's new spelling.
    QTreeWidgetItem* root = FJob.RootNode;
    for (QTreeWidgetItem* node = root ? root->child(0) : nullptr; node && node != root && NodeLevel(node) > 0;
         node = NextNode(node)) {
        const TTreeObject* d = NodeData(node);
        if (!d)
            continue;
        const QString key = TTreePathIndex::ExactKey(d->Path);
        if (exact.contains(key))
            continue;
        const QSet<QString> medium = spellings.value(key.toCaseFolded());
        // Followed only when one folder of the medium and one of the catalog differ in case,
        // and only in the folder's own name: below a parent that kept its spelling (two
        // candidates for it) the child stays where it is, or it would leave its parent's path.
        if (medium.size() != 1 || FTree.Paths().FindAll(d->Path, root).size() != 1)
            continue;
        const TTreeObject* parent = NodeData(node->parent());
        if (!parent || !medium.begin()->startsWith(TTreePathIndex::ExactKey(parent->Path)))
            continue;
        if (!RenameFolder(node, d->Path.left(2) + *medium.begin()))
            FProtected.append(key.toCaseFolded()); // its files must not be taken for gone
    }
}

bool TDiscScanRun::RenameFolder(QTreeWidgetItem* node, const QString& newPath)
{
    QString target = newPath;
    if (target.endsWith(u'\\'))
        target.chop(1);
    const QString old = NodeData(node)->Path;
    bool ok = true;
    TTreeViewIterator it(node);
    it.OnNode = [&](QTreeWidgetItem* n) {
        TTreeObject* d = NodeData(n);
        if (!d || !ok)
            return;
        const QString path = target + d->Path.mid(old.size());
        ok = ExecSQL(QStringLiteral("update folders set path=:path where id=:id"), QVariantList{path, d->FolderID});
        if (ok)
            FTree.SetNodePath(n, path);
    };
    it.Run();
    // The name follows the medium too, unless the user gave the folder a name of its own.
    const QString oldName = old.mid(old.lastIndexOf(u'\\') + 1);
    const QString newName = target.mid(target.lastIndexOf(u'\\') + 1);
    if (ok && node->text(0) == oldName
        && ExecSQL(QStringLiteral("update folders set name=:name where id=:id"),
                   QVariantList{Cut(newName, FolderNameLen), NodeData(node)->FolderID}))
        node->setText(0, Cut(newName, FolderNameLen));
    return ok;
}

bool TDiscScanRun::Resync(QStringList& hits)
{
    QTreeWidgetItem* root = FJob.RootNode;
    if (!root)
        return false;
    FollowFolderCase(hits);

    struct TRow {
        QVariant ID;
        int FolderID = 0;
        QString Tail;  // folder and name without the drive letter, as stored
        QString Folder; // the folder as stored, ending with "\"
        QString Name;
        bool Present = false;
    };
    std::vector<TRow> rows;
    {
        QHash<int, QString> folderOf; // the tree's paths, which follow case-only renames
        TTreeViewIterator it(root);
        it.OnNode = [&](QTreeWidgetItem* n) {
            if (const TTreeObject* d = NodeData(n))
                folderOf.insert(d->FolderID, d->Path);
        };
        it.Run();
        TRowReader q(DM);
        if (!q.Open(QStringLiteral("select files.id, files.path, files.idfolder, folders.path from files "
                                   "left outer join folders on files.idfolder = folders.id where files.iddisk=:iddisk"),
                    FDiskID))
            return false;
        while (q.Fetch()) {
            TRow row;
            row.ID = q.Int(0);
            row.FolderID = q.Int(2);
            row.Folder = folderOf.value(q.Int(2), q.Text(3));
            IncludeBackslash(row.Folder);
            row.Name = q.Text(1);
            // A row without a folder row cannot be shown or matched: it is removed as gone.
            row.Tail = row.Folder.size() > 2 ? row.Folder.mid(2) + row.Name : QString();
            rows.push_back(std::move(row));
        }
        // Rows not read would be taken for new files and added twice: stop before any change.
        if (!q.LastError.isEmpty())
            return false;
    }

    // A stored file is present when a hit names it exactly; failing that, when exactly one hit
    // of its folder names it without regard to case (then the row takes that spelling). Each
    // hit stands for one row at most, and exact matches are made first.
    QHash<QString, qsizetype> byExact;
    QHash<QString, QList<qsizetype>> byFolded; // exact folder + folded name
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const QString tail = hits[i].mid(2);
        byExact.insert(tail, i);
        const qsizetype cut = tail.lastIndexOf(u'\\') + 1;
        byFolded[tail.left(cut) + tail.mid(cut).toCaseFolded()].append(i);
    }
    std::vector<bool> consumed(hits.size(), false);
    for (TRow& row : rows) {
        const qsizetype i = row.Tail.isEmpty() ? -1 : byExact.value(row.Tail, -1);
        if (i >= 0 && !consumed[i]) {
            consumed[i] = true;
            row.Present = true;
        }
    }
    for (TRow& row : rows) {
        if (row.Present || row.Tail.isEmpty())
            continue;
        const QList<qsizetype> group = byFolded.value(row.Folder.mid(2) + row.Name.toCaseFolded());
        if (group.size() != 1 || consumed[group.first()])
            continue;
        consumed[group.first()] = true;
        row.Present = true;
        const QString name = hits[group.first()].mid(hits[group.first()].lastIndexOf(u'\\') + 1);
        ExecSQL(QStringLiteral("update files set path=:path where id=:id"), QVariantList{name, row.ID});
    }

    // Which folders still hold a row when this is done, for the removal of emptied folders: a
    // second read of the disk's files would cost as much as this whole match.
    FFilled.clear();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const TRow& row = *it;
        if (row.Present || (!row.Tail.isEmpty() && Protected(row.Folder))) {
            ++Current().Kept;
            FFilled.insert(row.FolderID);
            continue;
        }
        // Stopped: the rows not yet deleted stay; none of them is on the medium, so none of
        // them can meet a new row of the same file.
        if (FStopRequested) {
            for (; it != rows.cend(); ++it)
                FFilled.insert(it->FolderID);
            break;
        }
        if (ExecSQL(QStringLiteral("delete from files where id=:id"), row.ID))
            ++Current().Removed;
        else
            FFilled.insert(row.FolderID);
        if (FWork)
            FWork->Wrote();
        if (Front)
            Front->ProcessMessages();
    }
    QStringList rest;
    rest.reserve(hits.size());
    for (qsizetype i = 0; i < hits.size(); ++i)
        if (!consumed[i])
            rest.append(hits[i]);
    hits = std::move(rest);
    return true;
}

void TDiscScanRun::RemoveEmptyFolders()
{
    QTreeWidgetItem* root = FJob.RootNode;
    if (!root)
        return;
    const QSet<int>& withFiles = FFilled;
    // A folder stays when a file lies anywhere below it, or when it is (or holds) a folder the
    // walk could not read; the disk's own folder always stays.
    std::function<bool(QTreeWidgetItem*)> keep = [&](QTreeWidgetItem* node) {
        const TTreeObject* d = NodeData(node);
        bool any = !d || withFiles.contains(d->FolderID) || Protected(d->Path);
        QList<QTreeWidgetItem*> empty;
        for (int i = 0; i < node->childCount(); ++i) {
            if (keep(node->child(i)))
                any = true;
            else
                empty.append(node->child(i));
        }
        if (any || node == root) {
            for (QTreeWidgetItem* e : std::as_const(empty))
                FTree.DeleteNode(e);
        }
        return any;
    };
    keep(root);
    if (Front)
        Front->ProcessMessages();
}

// ---------------------------------------------------------------------------------------------

QString NormalizeDiskPath(const QString& path)
{
    if (path.size() < 2 || path.at(1) != u':' || !IsAsciiLetter(path.at(0)))
        return QString();
    QString rest = path.mid(2);
    rest.replace(u'/', u'\\');
    QStringList parts;
    for (const QString& part : rest.split(u'\\', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return path.left(2) + u'\\' + parts.join(u'\\');
}

bool FindStoredDisks(const QString& path, QList<TStoredDisk>& disks)
{
    disks.clear();
    const QString wanted = NormalizeDiskPath(path);
    if (wanted.isEmpty())
        return true;
    // The server's upper() knows only some alphabets; the disks are few, so they are compared here.
    TMyQuery q(DM);
    QString status;
    q.Open(QStringLiteral("select id, path, serial from disks"), QVariant(), status);
    if (!q.Active())
        return false;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString stored = NormalizeDiskPath(q.Field(1).toString());
        if (!stored.isEmpty() && stored.compare(wanted, Qt::CaseInsensitive) == 0)
            disks.append({q.Field(0).toInt(), q.Field(2).toString().trimmed()});
    }
    return true;
}

int DiskForPath(const QString& path, const QString& serial, QString& problem)
{
    QList<TStoredDisk> disks;
    if (!FindStoredDisks(path, disks)) {
        problem = QStringLiteral("the catalog cannot be read");
        return 0;
    }
    for (const TStoredDisk& d : std::as_const(disks))
        if (d.Serial.compare(serial, Qt::CaseInsensitive) == 0)
            return d.ID;
    if (disks.isEmpty())
        problem = QStringLiteral("no disk with this path in the catalog");
    else if (disks.size() > 1)
        problem = QStringLiteral("several disks have this path and none the current volume serial");
    return disks.size() == 1 ? disks.first().ID : 0;
}

QTreeWidgetItem* DiskRootNode(TZarnTree& tree, int diskID)
{
    QVariant folder;
    if (!ExecSQL(QStringLiteral("select id from folders where iddisk=:iddisk and parentid is null"), diskID, folder)
        || IsSQLError(folder))
        return nullptr;
    if (!folder.isNull()) {
        QTreeWidgetItem* node = tree.FindSiblingByID(nullptr, folder.toInt());
        // A tree of the disks only gets this disk's folders now.
        tree.LoadDiskFolders(node);
        return node;
    }
    // A disk row without its root folder: it could not be seen nor updated; it gets it back.
    TMyQuery q(DM);
    QString status;
    q.Open(QStringLiteral("select name, path from disks where id=:id"), diskID, status);
    if (!q.Active() || q.Eof())
        return nullptr;
    const QString name = q.Field(0).toString(), path = q.Field(1).toString();
    q.Close();
    return tree.AddRootFolder(diskID, name, path);
}

int CheckDiskExists(TScanHost& host, const QString& path)
{
    QString label, serial;
    GetVolumeInfo(path, label, serial);
    QList<TStoredDisk> disks;
    if (!FindStoredDisks(path, disks))
        return 0;
    const auto it = std::find_if(disks.cbegin(), disks.cend(), [&](const TStoredDisk& d) {
        return d.Serial.compare(serial, Qt::CaseInsensitive) == 0;
    });
    if (it == disks.cend() || it->ID <= 0)
        return 0;
    return host.AskDiskExists(path) == mrYes ? it->ID : -1;
}

void AddDisks(TZarnTree& tree, TScanHost& host, const QStringList& paths, const QString& mask)
{
    // One spelling per folder, so that a disk is found again however its path was typed.
    QStringList normal;
    for (const QString& p : paths) {
        const QString n = NormalizeDiskPath(p);
        normal.append(n.isEmpty() ? p : n);
    }
    if (normal.size() == 1) {
        const int id = CheckDiskExists(host, normal.first());
        if (id < 0)
            return;
        if (id > 0) {
            if (QTreeWidgetItem* node = DiskRootNode(tree, id))
                UpdateDisk(tree, host, node, mask);
            return;
        }
    }
    TScanJob job;
    job.Paths = normal;
    job.Mask = mask;
    TDiscScanRun run(tree, job);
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
    TScanJob job;
    job.RootNode = root;
    job.Update = true;
    job.Mask = mask;
    job.DiskID = diskID.toInt();
    QString p = path.toString();
    if (!p.endsWith(u'\\'))
        p += u'\\';
    job.Paths = QStringList{p};
    TDiscScanRun run(tree, job);
    host.Execute(run);
}
