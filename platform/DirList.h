#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>

// Directory listing with the rules of the Windows file search that the catalog was made for:
// names are matched against masks like "*.mp3" without regard to case, with "*" for any run of
// characters and "?" for exactly one. Folders are native paths of this machine.
namespace DirList {

struct Entry {
    QString Name;       // file name only, as the file system lists it
    bool IsDir = false; // a directory, or a symbolic link to one
    bool IsLink = false; // a symbolic link
};

struct Listing {
    bool Ok = false;         // false: the folder is missing or cannot be read
    std::uint64_t Device = 0; // identity of the folder itself (after following links), so that
    std::uint64_t Inode = 0;  // a walker can recognise a folder it has already been in
    bool Virtual = false;     // a kernel file system (proc, sysfs, cgroups...) that holds no
                              // user files and is not worth walking
    QList<Entry> Entries;    // every entry except "." and "..", in the file system's order
};

// Who a native folder is (after following links): a folder replaced by another one, such as a
// medium swapped under the same mount point, has another identity.
struct TIdentity {
    bool Ok = false;
    std::uint64_t Device = 0, Inode = 0;
};
TIdentity Identify(const QString& nativeFolder);

// Lists a native folder. Never throws; a failure gives Ok == false and no entries.
Listing List(const QString& nativeFolder);

// The entries of a native folder whose names match the mask, in the file system's order.
QList<Entry> List(const QString& nativeFolder, const QString& mask);

// A mask prepared for matching many names.
// "*" matches any run of characters (also none), "?" exactly one; letters match without regard
// to case, Czech letters included. "*.*" matches every name, dotted or not, as on Windows.
class TWildMask {
public:
    explicit TWildMask(const QString& mask);
    bool Matches(QStringView name) const;

private:
    QString FMask;     // case-folded
    bool FAll = false; // "*" or "*.*"
};

inline bool MatchesMask(QStringView name, const QString& mask)
{
    return TWildMask(mask).Matches(name);
}

} // namespace DirList
