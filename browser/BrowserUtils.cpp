#include "browser/BrowserUtils.h"

#include <QCollator>
#include <QIcon>
#include <QLocale>
#include <QWidget>

#include "lang/Language.h"
#include "platform/Drives.h"
#include "scan/DiskCaps.h"

QString BrowserText(const QString& key, const QString& def)
{
    return LangString(key, def);
}

void BrowserTranslateForm(QWidget* form)
{
    LangTranslateForm(form);
}

QLocale CollationLocale()
{
    QLocale l;
    if (l.language() == QLocale::C)
        l = QLocale(QLocale::English, QLocale::UnitedStates);
    return l;
}

QString CutText(const QString& text, int len)
{
    if (text.size() <= len)
        return text;
    return text.left(len > 0 && text.at(len - 1).isHighSurrogate() ? len - 1 : len);
}

TUpdatesOff::TUpdatesOff(QWidget* widget) : FWidget(widget), FWasEnabled(widget->updatesEnabled())
{
    FWidget->setUpdatesEnabled(false);
}

TUpdatesOff::~TUpdatesOff()
{
    FWidget->setUpdatesEnabled(FWasEnabled);
}

namespace {

const QCollator& CaseSensitiveCollator()
{
    static thread_local QCollator c = [] {
        QCollator col(CollationLocale());
        col.setCaseSensitivity(Qt::CaseSensitive);
        return col;
    }();
    return c;
}

const QCollator& CaseInsensitiveCollator()
{
    static thread_local QCollator c = [] {
        QCollator col(CollationLocale());
        col.setCaseSensitivity(Qt::CaseInsensitive);
        return col;
    }();
    return c;
}

} // namespace

int LocaleCompare(const QString& a, const QString& b)
{
    return CaseSensitiveCollator().compare(a, b);
}

int LocaleCompareText(const QString& a, const QString& b)
{
    return CaseInsensitiveCollator().compare(a, b);
}

bool DefaultVolumeInfo(const QString& path, QString& label, QString& serial)
{
    return GetVolumeInfo(path, label, serial);
}

QStringList SplitInList(const QString& list, int maxCount)
{
    QStringList chunks;
    if (list.isEmpty() || maxCount < 1)
        return chunks;
    const QStringList values = list.split(u',');
    for (qsizetype i = 0; i < values.size(); i += maxCount)
        chunks.append(values.mid(i, maxCount).join(u','));
    return chunks;
}

bool LogicalDriveRoots(QStringList& roots)
{
    roots = Drives::LogicalDriveRoots();
    return !roots.isEmpty();
}

QIcon DriveIcon(const QString& root, const QIcon& fallback)
{
    // By the drive's type only: asking for the medium could wait on an empty CD drive.
    const char* name = "drive-harddisk";
    switch (Drives::DriveType(root.isEmpty() ? QChar() : root.at(0))) {
    case Drives::DriveCdRom:
        name = "drive-optical";
        break;
    case Drives::DriveRemovable:
        name = "drive-removable-media";
        break;
    case Drives::DriveRemote:
        name = "folder-remote";
        break;
    default:
        break;
    }
    return QIcon::fromTheme(QLatin1String(name), fallback);
}
