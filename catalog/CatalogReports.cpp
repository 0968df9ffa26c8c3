#include "catalog/CatalogReports.h"

#include "catalog/DiskSums.h"
#include "catalog/SQL.h"
#include "catalog/TextFold.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

QString FullPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'\\' + name;
}

// Numbers each distinct folded text, folding each distinct stored text once: artists and titles
// repeat thousands of times in a catalog. -1 stands for a text that folds to nothing.
class TFoldedIds {
public:
    int Id(const QString& text)
    {
        if (const auto it = FByText.constFind(text); it != FByText.constEnd())
            return *it;
        const QString folded = FoldText(text.simplified());
        int id = -1;
        if (!folded.isEmpty()) {
            id = FByFolded.value(folded, -1);
            if (id < 0) {
                id = int(FFolded.size());
                FByFolded.insert(folded, id);
                FFolded << folded;
            }
        }
        FByText.insert(text, id);
        return id;
    }
    const QString& Folded(int id) const { return FFolded[id]; }

private:
    QHash<QString, int> FByText;
    QHash<QString, int> FByFolded;
    QStringList FFolded;
};

// One QString per distinct stored text, looked up by its UTF-8 bytes without making a string
// first: the same artist comes thousands of times, and each is then the same shared text.
class TTextPool {
public:
    QString Text(QByteArrayView utf8)
    {
        const std::string_view key(utf8.data(), size_t(utf8.size()));
        const auto it = FTexts.find(key);
        if (it != FTexts.end())
            return it->second;
        QString text = QString::fromUtf8(utf8);
        FTexts.emplace(std::string(key), text);
        return text;
    }

private:
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, QString, THash, std::equal_to<>> FTexts;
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
    std::unordered_map<quint64, std::vector<int>> bySong;
    std::vector<std::pair<int, int>> keys(songs.size(), {-1, -1});
    for (size_t i = 0; i < songs.size(); ++i) {
        const int artist = artists.Id(songs[i].Artist);
        const int title = titles.Id(songs[i].Title);
        if (artist < 0 || title < 0)
            continue;
        keys[i] = {artist, title};
        bySong[quint64(quint32(artist)) << 32 | quint32(title)].push_back(int(i));
    }

    std::vector<std::vector<int>> groups;
    for (auto& [key, same] : bySong) {
        if (same.size() < 2)
            continue;
        std::sort(same.begin(), same.end(), [&](int a, int b) {
            if (songs[a].Duration != songs[b].Duration)
                return songs[a].Duration < songs[b].Duration;
            if (songs[a].DiskID != songs[b].DiskID)
                return songs[a].DiskID < songs[b].DiskID;
            return songs[a].FileID < songs[b].FileID;
        });
        // Each group starts at the shortest file not yet grouped and takes what lies within
        // the tolerance of it.
        for (size_t start = 0; start < same.size();) {
            const int shortest = songs[same[start]].Duration;
            size_t end = start + 1;
            while (end < same.size() && songs[same[end]].Duration - shortest <= DuplicateTolerance)
                ++end;
            bool severalDisks = false;
            for (size_t k = start + 1; k < end && !severalDisks; ++k)
                severalDisks = songs[same[k]].DiskID != songs[same[start]].DiskID;
            if (severalDisks)
                groups.emplace_back(same.begin() + qsizetype(start), same.begin() + qsizetype(end));
            start = end;
        }
    }
    std::sort(groups.begin(), groups.end(), [&](const std::vector<int>& a, const std::vector<int>& b) {
        if (a.size() != b.size())
            return a.size() > b.size();
        const auto [artistA, titleA] = keys[size_t(a.front())];
        const auto [artistB, titleB] = keys[size_t(b.front())];
        if (artistA != artistB)
            return artists.Folded(artistA) < artists.Folded(artistB);
        if (titleA != titleB)
            return titles.Folded(titleA) < titles.Folded(titleB);
        return songs[a.front()].Duration < songs[b.front()].Duration;
    });
    return groups;
}

QString TDuplicateFile::Path() const
{
    return FullPath(Folder, FileName);
}

bool FindDuplicates(QList<TDuplicateGroup>& groups, QString& error)
{
    groups.clear();
    std::vector<TSongFile> songs;
    TRowReader r;
    // Files without an artist or a title can never be in a group; the engine leaves them out.
    if (!r.Open(QStringLiteral("select ID, IDDISK, IDFOLDER, DURATION, ARTIST, TITLE, PATH from FILES "
                               "where ARTIST > '' and TITLE > ''"))) {
        error = r.LastError;
        return false;
    }
    TTextPool artists, titles;
    while (r.Fetch()) {
        TSongFile s;
        s.FileID = r.Int(0);
        s.DiskID = r.Int(1);
        s.FolderID = r.Int(2);
        s.Duration = r.Int(3);
        s.Artist = artists.Text(r.Utf8(4));
        s.Title = titles.Text(r.Utf8(5));
        s.FileName = r.Text(6);
        songs.push_back(std::move(s));
    }
    if (!r.LastError.isEmpty()) {
        error = r.LastError;
        return false;
    }
    r.Close();

    const std::vector<std::vector<int>> found = GroupDuplicates(songs);
    if (found.empty())
        return true;

    // Only the folders and disks of grouped files are looked up.
    std::unordered_set<int> folderIDs;
    for (const auto& g : found)
        for (int i : g)
            folderIDs.insert(songs[size_t(i)].FolderID);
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

    // Each file is in one group at most, so its texts are moved over rather than copied.
    groups.reserve(qsizetype(found.size()));
    for (const auto& g : found) {
        TDuplicateGroup& group = groups.emplaceBack();
        group.reserve(qsizetype(g.size()));
        for (int i : g) {
            TSongFile& s = songs[size_t(i)];
            TDuplicateFile& f = group.emplaceBack();
            f.FileID = s.FileID;
            f.DiskID = s.DiskID;
            f.FolderID = s.FolderID;
            f.Duration = s.Duration;
            f.Artist = std::move(s.Artist);
            f.Title = std::move(s.Title);
            f.DiskName = disks.value(s.DiskID);
            f.Folder = folders.value(s.FolderID);
            f.FileName = std::move(s.FileName);
        }
    }
    return true;
}
