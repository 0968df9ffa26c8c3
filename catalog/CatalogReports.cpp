#include "catalog/CatalogReports.h"

#include "catalog/DiskSums.h"
#include "catalog/SQL.h"
#include "catalog/TextFold.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

QString FullPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'\\' + name;
}

// Numbers each distinct folded text. -1 stands for a text that folds to nothing.
class TFoldedIds {
public:
    int Id(const QString& text)
    {
        const QString folded = FoldText(text.simplified());
        if (folded.isEmpty())
            return -1;
        int id = FByFolded.value(folded, -1);
        if (id < 0) {
            id = int(FFolded.size());
            FByFolded.insert(folded, id);
            FFolded << folded;
        }
        return id;
    }
    const QString& Folded(int id) const { return FFolded[id]; }

private:
    QHash<QString, int> FByFolded;
    QStringList FFolded;
};

// A file as the grouping sees it: its artist and title as numbers of folded texts.
struct TSongKey {
    int Artist = -1;
    int Title = -1;
    int Duration = 0;
    int DiskID = 0;
    int FileID = 0;
    int Index = 0; // the file's place in the caller's list
};

// The grouping rule over keys (see GroupDuplicates); answers the keys' indexes. The keys are
// sorted in place.
std::vector<std::vector<int>> GroupKeys(std::vector<TSongKey>& keys, const TFoldedIds& artists, const TFoldedIds& titles)
{
    // One sort brings each song's files together, shortest first: no per-song lists.
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const TSongKey& k) { return k.Artist < 0 || k.Title < 0; }),
               keys.end());
    std::sort(keys.begin(), keys.end(), [](const TSongKey& a, const TSongKey& b) {
        return std::tie(a.Artist, a.Title, a.Duration, a.DiskID, a.FileID) <
               std::tie(b.Artist, b.Title, b.Duration, b.DiskID, b.FileID);
    });
    struct TGroup {
        size_t Start, End; // in keys
    };
    std::vector<TGroup> found;
    for (size_t song = 0; song < keys.size();) {
        size_t songEnd = song + 1;
        while (songEnd < keys.size() && keys[songEnd].Artist == keys[song].Artist && keys[songEnd].Title == keys[song].Title)
            ++songEnd;
        // Each group starts at the shortest file not yet grouped and takes what lies within
        // the tolerance of it.
        for (size_t start = song; start < songEnd;) {
            const int shortest = keys[start].Duration;
            size_t end = start + 1;
            while (end < songEnd && keys[end].Duration - shortest <= DuplicateTolerance)
                ++end;
            bool severalDisks = false;
            for (size_t k = start + 1; k < end && !severalDisks; ++k)
                severalDisks = keys[k].DiskID != keys[start].DiskID;
            if (severalDisks)
                found.push_back({start, end});
            start = end;
        }
        song = songEnd;
    }
    std::sort(found.begin(), found.end(), [&](const TGroup& a, const TGroup& b) {
        if (a.End - a.Start != b.End - b.Start)
            return a.End - a.Start > b.End - b.Start;
        const TSongKey& x = keys[a.Start];
        const TSongKey& y = keys[b.Start];
        if (x.Artist != y.Artist)
            return artists.Folded(x.Artist) < artists.Folded(y.Artist);
        if (x.Title != y.Title)
            return titles.Folded(x.Title) < titles.Folded(y.Title);
        return x.Duration < y.Duration;
    });
    std::vector<std::vector<int>> groups;
    groups.reserve(found.size());
    for (const TGroup& g : found) {
        std::vector<int>& group = groups.emplace_back();
        group.reserve(g.End - g.Start);
        for (size_t k = g.Start; k < g.End; ++k)
            group.push_back(keys[k].Index);
    }
    return groups;
}

// The distinct stored texts of a column, looked up by their UTF-8 bytes without making a string
// first: the same artist comes thousands of times, and is made a QString and folded once.
class TTextPool {
public:
    struct TEntry {
        QString Text;
        int Folded = -1;
    };
    explicit TTextPool(TFoldedIds& folded) : FFolded(folded) {}

    int Id(QByteArrayView utf8)
    {
        const std::string_view key(utf8.data(), size_t(utf8.size()));
        // Files of one album lie together, and mostly share their artist.
        if (FLast >= 0 && key == FLastKey)
            return FLast;
        auto it = FIds.find(key);
        if (it == FIds.end()) {
            const QString text = QString::fromUtf8(utf8);
            FEntries.push_back({text, FFolded.Id(text)});
            it = FIds.emplace(std::string(key), int(FEntries.size() - 1)).first;
        }
        FLast = it->second;
        FLastKey = it->first;
        return FLast;
    }
    const TEntry& Entry(int id) const { return FEntries[size_t(id)]; }

private:
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    TFoldedIds& FFolded;
    std::unordered_map<std::string, int, THash, std::equal_to<>> FIds;
    std::vector<TEntry> FEntries;
    int FLast = -1;
    std::string_view FLastKey; // points into FIds' key, which stays where it is
};

} // namespace

bool ReadDisksOverview(QList<TDiskOverviewRow>& rows, QString& error)
{
    rows.clear();
    QHash<int, qsizetype> byDisk;
    TRowReader r;
    if (!r.Open(QStringLiteral("select ID, NAME, SERIAL, PATH, SCANNED from DISKS order by ID"))) {
        error = r.LastError;
        return false;
    }
    while (r.Fetch()) {
        TDiskOverviewRow row;
        row.DiskID = r.Int(0);
        row.Name = r.Text(1);
        row.Serial = r.Text(2);
        row.Path = r.Text(3);
        if (!r.IsNull(4))
            row.Scanned = r.Value(4).toDateTime();
        byDisk.insert(row.DiskID, rows.size());
        rows.append(row);
    }
    if (!r.LastError.isEmpty()) {
        error = r.LastError;
        return false;
    }
    r.Close();

    if (!r.Open(QStringLiteral("select ID, IDDISK from FOLDERS where PARENTID is null"))) {
        error = r.LastError;
        return false;
    }
    while (r.Fetch()) {
        const auto it = byDisk.constFind(r.Int(1));
        // A disk has one root folder; should a broken catalog hold more, the first one counts.
        if (it != byDisk.constEnd() && rows[*it].RootFolderID == 0)
            rows[*it].RootFolderID = r.Int(0);
    }
    r.Close();

    // The sums come from the catalog's own per-disk table, or from FILES where it has none.
    QHash<int, TDiskSum> sums;
    if (!ReadDiskSums(DM, sums, error))
        return false;
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
        const auto row = byDisk.constFind(it.key());
        if (row == byDisk.constEnd())
            continue; // files of a disk that is gone are nobody's
        rows[*row].Files = it->Files;
        rows[*row].Size = it->Size;
        rows[*row].Duration = it->Duration;
    }
    return true;
}

std::vector<std::vector<int>> GroupDuplicates(const std::vector<TSongFile>& songs)
{
    TFoldedIds artists, titles;
    std::vector<TSongKey> keys(songs.size());
    for (size_t i = 0; i < songs.size(); ++i) {
        const TSongFile& s = songs[i];
        keys[i] = {artists.Id(s.Artist), titles.Id(s.Title), s.Duration, s.DiskID, s.FileID, int(i)};
    }
    return GroupKeys(keys, artists, titles);
}

QString TDuplicateFile::Path() const
{
    return FullPath(Folder, FileName);
}

bool FindDuplicates(QList<TDuplicateGroup>& groups, QString& error)
{
    groups.clear();
    TRowReader r;
    // Files without an artist or a title can never be in a group; the engine leaves them out.
    if (!r.Open(QStringLiteral("select ID, IDDISK, IDFOLDER, DURATION, ARTIST, TITLE, PATH from FILES "
                               "where ARTIST > '' and TITLE > ''"))) {
        error = r.LastError;
        return false;
    }
    // Per file only numbers are kept, and its name's bytes in one buffer: a QString is made
    // only for a file that ends up in a group.
    struct TFile {
        int FolderID = 0;
        int Artist = 0, Title = 0; // in the pools
        quint32 NameAt = 0, NameLength = 0;
    };
    TFoldedIds foldedArtists, foldedTitles;
    TTextPool artists(foldedArtists), titles(foldedTitles);
    std::vector<TSongKey> keys;
    std::vector<TFile> files;
    std::string names;
    while (r.Fetch()) {
        TFile f;
        f.FolderID = r.Int(2);
        f.Artist = artists.Id(r.Utf8(4));
        f.Title = titles.Id(r.Utf8(5));
        const QByteArrayView name = r.Utf8(6);
        f.NameAt = quint32(names.size());
        f.NameLength = quint32(name.size());
        names.append(name.data(), size_t(name.size()));
        keys.push_back({artists.Entry(f.Artist).Folded, titles.Entry(f.Title).Folded, r.Int(3), r.Int(1), r.Int(0),
                        int(files.size())});
        files.push_back(f);
    }
    if (!r.LastError.isEmpty()) {
        error = r.LastError;
        return false;
    }
    r.Close();

    const std::vector<std::vector<int>> found = GroupKeys(keys, foldedArtists, foldedTitles);
    if (found.empty())
        return true;
    // The keys are sorted now; the grouped ones are found again by the file's place.
    std::vector<int> keyOf(files.size(), -1);
    for (size_t k = 0; k < keys.size(); ++k)
        keyOf[size_t(keys[k].Index)] = int(k);

    // Only the folders and disks of grouped files are looked up.
    std::unordered_set<int> folderIDs;
    for (const auto& g : found)
        for (int i : g)
            folderIDs.insert(files[size_t(i)].FolderID);
    QHash<int, QString> folders, disks;
    if (!r.Open(QStringLiteral("select ID, PATH from FOLDERS"))) {
        error = r.LastError;
        return false;
    }
    while (r.Fetch())
        if (folderIDs.count(r.Int(0)))
            folders.insert(r.Int(0), r.Text(1));
    r.Close();
    if (!r.Open(QStringLiteral("select ID, NAME from DISKS"))) {
        error = r.LastError;
        return false;
    }
    while (r.Fetch())
        disks.insert(r.Int(0), r.Text(1));
    r.Close();

    groups.reserve(qsizetype(found.size()));
    for (const auto& g : found) {
        TDuplicateGroup& group = groups.emplaceBack();
        group.reserve(qsizetype(g.size()));
        for (int i : g) {
            const TFile& file = files[size_t(i)];
            const TSongKey& key = keys[size_t(keyOf[size_t(i)])];
            TDuplicateFile& f = group.emplaceBack();
            f.FileID = key.FileID;
            f.DiskID = key.DiskID;
            f.FolderID = file.FolderID;
            f.Duration = key.Duration;
            f.Artist = artists.Entry(file.Artist).Text;
            f.Title = titles.Entry(file.Title).Text;
            f.DiskName = disks.value(key.DiskID);
            f.Folder = folders.value(file.FolderID);
            f.FileName = QString::fromUtf8(names.data() + file.NameAt, qsizetype(file.NameLength));
        }
    }
    return true;
}
