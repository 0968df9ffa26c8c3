/*
 * Builds the program's icon and keeps the icons the file lists show. The image list is addressed
 * by index and starts with the closed and open folder. TIcons maps lower-case extensions and drive
 * roots to indexes in that list. IconIndex asks IconFor for an icon chosen by the key's MIME type
 * from the theme, or by the platform's drive icon, appends it once and remembers the index.
 * LargeIcon picks an icon the same way from a path's last extension, or takes the folder icon.
 */
#include "browser/Icons.h"

#include <QFileIconProvider>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>

#include "browser/BrowserUtils.h"

QIcon ProgramIcon()
{
    QIcon icon;
    // Without the SVG plugins an .svg entry would only give empty pictures.
    if (QImageReader::supportedImageFormats().contains("svg"))
        icon.addFile(QStringLiteral(":/icons/zarn.svg"));
    icon.addFile(QStringLiteral(":/icons/zarn-48.png"), QSize(48, 48));
    return icon;
}

TImageList::TImageList()
{
    QFileIconProvider provider;
    const QIcon folder = provider.icon(QAbstractFileIconProvider::Folder);
    FIcons.append(QIcon::fromTheme(QStringLiteral("folder"), folder));
    FIcons.append(QIcon::fromTheme(QStringLiteral("folder-open"), folder));
    // Each size gets the closed picture for Normal and the open one for Selected, so a selected
    // tree node shows an open folder.
    for (const QSize size : {QSize(16, 16), QSize(22, 22), QSize(32, 32)}) {
        FTreeFolder.addPixmap(FIcons[0].pixmap(size), QIcon::Normal);
        FTreeFolder.addPixmap(FIcons[1].pixmap(size), QIcon::Selected);
    }
}

int TImageList::Add(const QIcon& icon)
{
    FIcons.append(icon);
    // The first Add after construction returns 2, since 0 and 1 are the two folders.
    return int(FIcons.size()) - 1;
}

QIcon TImageList::Icon(int index) const
{
    return index >= 0 && index < FIcons.size() ? FIcons[index] : QIcon();
}

TIcons::TIcons(TImageList* images) : FImages(images) {}

namespace {

bool IsDriveRoot(const QString& key)
{
    // One letter, a colon and one backslash, nothing more, in either case: "E:\" matches, "e:" and
    // "e:\music" do not.
    static const QRegularExpression root(QStringLiteral("^[a-z]:\\\\$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return root.match(key).hasMatch();
}

} // namespace

QIcon TIcons::IconFor(const QString& key)
{
    QFileIconProvider provider;
    if (IsDriveRoot(key))
        return DriveIcon(key, provider.icon(QAbstractFileIconProvider::Drive));
    const QIcon fallback = provider.icon(QAbstractFileIconProvider::File);
    // By extension only: the database knows the type without reading any file.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + key, QMimeDatabase::MatchExtension);
    // The "x" put before the key makes ".mp3" the file name "x.mp3" for matching by extension. An
    // unknown extension gives the default type, and such keys take the generic file icon instead
    // of that type's icon.
    if (!mime.isValid() || mime.isDefault())
        return fallback;
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), fallback));
}

int TIcons::IconIndex(const QString& key)
{
    const QString k = key.toLower();
    const auto it = FExtensions.constFind(k);
    if (it != FExtensions.constEnd())
        return it.value();
    // Without an image list the key is cached as -1, so later calls return -1 at once and Icon(-1)
    // gives an empty icon.
    const int index = FImages ? FImages->Add(IconFor(k)) : -1;
    FExtensions.insert(k, index);
    return index;
}

void TIcons::ListDriveRoots(QStringList& list)
{
    QStringList roots;
    if (LogicalDriveRoots(roots)) {
        list.clear();
        for (const QString& r : roots)
            list.append(r.toLower());
    }
    list.removeAll(QStringLiteral("a:\\"));
    list.removeAll(QStringLiteral("b:\\"));
}

void TIcons::LoadDriveIcons()
{
    ListDriveRoots(FDriveRoots);
    for (const QString& root : FDriveRoots)
        IconIndex(root);
}

void TIcons::LargeIcon(const QString& path, QIcon& icon, bool byTypeOnly)
{
    Q_UNUSED(byTypeOnly); // the icon is chosen by type in both cases: catalog paths may be offline
    const QString lower = path.toLower();
    if (IsDriveRoot(lower)) {
        icon = IconFor(lower);
        return;
    }
    // The extension counts only when the last dot follows the last backslash: "c:\a.b\song" gets
    // the folder icon, "c:\a\song.mp3" the icon of ".mp3".
    const qsizetype dot = lower.lastIndexOf(u'.');
    const qsizetype slash = lower.lastIndexOf(u'\\');
    if (dot > slash && dot >= 0)
        icon = IconFor(lower.mid(dot));
    else
        icon = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
}
