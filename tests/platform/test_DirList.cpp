/*
 * Checks the directory lister. Masks match the way Windows masks do, ignoring case, Czech letters
 * included. Listings give each entry with a directory flag that follows symbolic links. A missing
 * path, an empty path, a file or an unreadable folder gives a failed, empty listing, and kernel
 * file systems are marked virtual.
 */
#include "platform/DirList.h"

#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

TEST(DirList, MasksFollowWindowsRules)
{
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"song.mp3", "*.mp3", true},
        {"Song.MP3", "*.mp3", true},        // case-insensitive
        {"song.mp3", "*.MP3", true},
        {"song.mp3x", "*.mp3", false},      // no short-name quirk: the extension must end the name
        {"song.mp3.txt", "*.mp3", false},
        {"a.mp3.mp3", "*.mp3", true},       // backtracking over an earlier ".mp3"
        {".mp3", "*.mp3", true},            // "*" may match nothing
        {"mp3", "*.mp3", false},
        {"song.mp3", "?ong.mp3", true},
        {"ong.mp3", "?ong.mp3", false},     // "?" is exactly one character
        {"song.mp3", "s*g*.m?3", true},
        {"Žluťoučký kůň.MP3", "žluťoučký*.mp3", true}, // Czech letters fold too
        {"ČÁP.mp3", "čáp.mp3", true},
        {"it's here.mp3", "it's*", true},
        {"noext", "*.*", true},             // "*.*" is everything, as on Windows
        {"noext", "*", true},
        {"anything", "", false},
        {"a.mp3", "*.wav", false},
        {"abc", "a**c", true},
    };
    // Each name is matched against its mask, and the pair is printed on failure.
    for (const Case& c : cases)
        EXPECT_EQ(DirList::MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match)
            << c.name << " vs " << c.mask;
}

TEST(DirList, ListsEntriesWithDirectoryFlag)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    // A folder named like a song matches the mask too and must be flagged as a directory.
    ASSERT_TRUE(d.mkpath("Live.mp3"));
    ASSERT_TRUE(d.mkpath("sub"));
    for (const char* name : {"Song.MP3", "notes.txt", ".hidden.mp3"})
        ASSERT_TRUE(QFile(d.filePath(name)).open(QIODevice::WriteOnly)) << name;
    // A link to a folder counts as a directory, and a link that leads nowhere counts as a file.
    ASSERT_EQ(::symlink(d.filePath("sub").toUtf8().constData(), d.filePath("linkdir").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("nowhere", d.filePath("dangling.mp3").toUtf8().constData()), 0);

    const DirList::Listing all = DirList::List(tmp.path());
    ASSERT_TRUE(all.Ok);
    std::map<QString, bool> seen;
    for (const auto& e : all.Entries)
        seen[e.Name] = e.IsDir;
    // Hidden names are listed, while the "." and ".." entries are not.
    const std::map<QString, bool> expected{{"Live.mp3", true},    {"sub", true},
                                           {"Song.MP3", false},   {"notes.txt", false},
                                           {".hidden.mp3", false}, {"linkdir", true},
                                           {"dangling.mp3", false}};
    EXPECT_EQ(seen, expected);

    std::map<QString, bool> mp3;
    // The mask applies to folders and links as well; notes.txt, sub and linkdir are left out.
    for (const auto& e : DirList::List(tmp.path(), "*.mp3"))
        mp3[e.Name] = e.IsDir;
    const std::map<QString, bool> expectedMp3{
        {"Live.mp3", true}, {"Song.MP3", false}, {".hidden.mp3", false}, {"dangling.mp3", false}};
    EXPECT_EQ(mp3, expectedMp3);
}

TEST(DirList, MissingOrUnreadableFolderIsEmpty)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile file(tmp.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(tmp.path()).mkpath("locked"));
    ASSERT_TRUE(QFile(tmp.filePath("locked/inside.mp3")).open(QIODevice::WriteOnly));
    const QByteArray locked = QFile::encodeName(tmp.filePath("locked"));
    // Mode 0 removes all access, so only a privileged process could still read the folder.
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);

    const QByteArray failures = RunUnprivileged(
        [&] {
            QByteArray out;
            // Makes sure the run really lacks the privilege, or the locked case would prove
            // nothing.
            EXPECT_NE(::access(locked.constData(), R_OK), 0) << "the folder is readable after all";
            // Four paths: one that is missing, the empty path, a regular file and the locked
            // folder.
            for (const QString& folder : {tmp.filePath("missing"), QString(), tmp.filePath("file"), tmp.filePath("locked")}) {
                const DirList::Listing l = DirList::List(folder);
                // Any path that reports success or returns entries is recorded as a failure.
                if (l.Ok || !l.Entries.isEmpty())
                    out += folder.toUtf8() + "\n";
            }
            return out;
        },
        {tmp.path()});
    ::chmod(locked.constData(), 0755);
    // An empty result means all four listings failed and came back empty.
    EXPECT_EQ(failures, QByteArray()) << "listed as readable";
}

TEST(DirList, KernelFileSystemsAreMarked)
{
    QTemporaryDir tmp;
    EXPECT_FALSE(DirList::List(tmp.path()).Virtual);
    // The virtual checks run only where these file systems are mounted.
    if (QDir("/proc/self").exists()) {
        EXPECT_TRUE(DirList::List("/proc").Virtual);
    }
    if (QDir("/sys/kernel").exists()) {
        EXPECT_TRUE(DirList::List("/sys").Virtual);
    }
}
