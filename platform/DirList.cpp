#include "DirList.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace DirList {

namespace {

inline char16_t Fold(QChar c)
{
    return c.toCaseFolded().unicode();
}

// Walking "/" would otherwise wander through /proc and /sys: huge, changing while listed, and
// never the home of a music file.
bool IsKernelFileSystem(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
        return true;
    default:
        return false;
    }
}

bool IsLinkAt(int fd, const char* name)
{
    struct stat st {};
    return ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TIdentity Identify(const QString& nativeFolder)
{
    TIdentity id;
    struct stat st {};
    if (nativeFolder.isEmpty() || ::stat(QFile::encodeName(nativeFolder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return id;
    id.Ok = true;
    id.Device = static_cast<std::uint64_t>(st.st_dev);
    id.Inode = static_cast<std::uint64_t>(st.st_ino);
    return id;
}

Listing List(const QString& nativeFolder)
{
    Listing result;
    if (nativeFolder.isEmpty())
        return result;
    const QByteArray path = QFile::encodeName(nativeFolder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return result;
    const int fd = ::dirfd(dir);
    struct stat self {};
    if (::fstat(fd, &self) == 0) {
        result.Device = static_cast<std::uint64_t>(self.st_dev);
        result.Inode = static_cast<std::uint64_t>(self.st_ino);
    }
    result.Virtual = IsKernelFileSystem(fd);
    // readdir tells a failure from the end of the folder only by errno.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        bool isDir = false;
        if (e->d_type == DT_DIR) {
            isDir = true;
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // Links count as what they point to, like a directory junction on Windows; a dangling
            // link is listed as a plain entry.
            struct stat st {};
            isDir = ::fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        result.Entries.append({QFile::decodeName(n), isDir, e->d_type == DT_LNK || (e->d_type == DT_UNKNOWN && IsLinkAt(fd, n))});
        errno = 0;
    }
    // A listing cut short by an I/O error is no listing: its caller must not take the missing
    // entries for absent ones.
    result.Ok = errno == 0;
    ::closedir(dir);
    if (!result.Ok)
        result.Entries.clear();
    return result;
}

QList<Entry> List(const QString& nativeFolder, const QString& mask)
{
    const TWildMask wild(mask);
    QList<Entry> out;
    for (Entry& e : List(nativeFolder).Entries)
        if (wild.Matches(e.Name))
            out.append(std::move(e));
    return out;
}

TWildMask::TWildMask(const QString& mask)
{
    FAll = mask == u"*" || mask == u"*.*";
    FMask.reserve(mask.size());
    for (QChar c : mask)
        FMask.append(QChar(Fold(c)));
}

bool TWildMask::Matches(QStringView name) const
{
    if (FAll)
        return true;
    // Greedy matching that backtracks to the last "*": linear for the usual masks.
    const qsizetype m = FMask.size(), n = name.size();
    qsizetype i = 0, j = 0, star = -1, resume = 0;
    while (j < n) {
        if (i < m && FMask[i] == u'*') {
            star = i++;
            resume = j;
        } else if (i < m && (FMask[i] == u'?' || FMask[i].unicode() == Fold(name[j]))) {
            ++i;
            ++j;
        } else if (star >= 0) {
            i = star + 1;
            j = ++resume;
        } else {
            return false;
        }
    }
    while (i < m && FMask[i] == u'*')
        ++i;
    return i == m;
}

} // namespace DirList
