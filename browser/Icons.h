#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// The program's own icon, the one its desktop entry shows: the scalable drawing where Qt's SVG
// support is installed, and its 48-pixel picture in any case.
QIcon ProgramIcon();

// The main window's image list: icons addressed by index. It starts with the closed folder
// (0) and the open folder (1).
class TImageList {
public:
    TImageList();
    int Add(const QIcon& icon);
    // An empty icon for an index that is not in the list.
    QIcon Icon(int index) const;
    int Count() const { return int(FIcons.size()); }
    // The tree's folder: image 0 normally, image 1 while the node is selected.
    const QIcon& TreeFolderIcon() const { return FTreeFolder; }

private:
    QList<QIcon> FIcons;
    QIcon FTreeFolder;
};

// The cache of file-type and drive icons over the image list, and the machine's drive roots.
class TIcons {
public:
    explicit TIcons(TImageList* images);

    // Index of the small icon for an extension (".mp3") or a drive root ("e:\"), compared in
    // lower case; the icon is chosen by name and type alone, no file or drive is touched.
    int IconIndex(const QString& key);
    // The lower-case roots of the logical drives, without a:\ and b:\; the list keeps its
    // content when the drives cannot be listed.
    static void ListDriveRoots(QStringList& list);
    // DriveRoots as found now, and their icons into the cache.
    void LoadDriveIcons();
    const QStringList& DriveRoots() const { return FDriveRoots; }
    // The large icon of a path, by its name and type only or, when allowed, by the item itself.
    static void LargeIcon(const QString& path, QIcon& icon, bool byTypeOnly);

    TImageList* Images() const { return FImages; }

private:
    static QIcon IconFor(const QString& key);

    TImageList* FImages;
    QHash<QString, int> FExtensions; // lower-case key -> image index
    QStringList FDriveRoots;
};
