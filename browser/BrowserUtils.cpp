#include "browser/BrowserUtils.h"

#include <QCollator>
#include <QIcon>
#include <QLocale>

QString BrowserText(const QString& /*key*/, const QString& def)
{
    return def;
}

void BrowserTranslateForm(QWidget* /*form*/) {}

namespace {

// The C locale has no collation of its own (it would sort by code point, "B" before "a");
// fall back to a neutral alphabetic one there.
QLocale CollationLocale()
{
    QLocale l;
    if (l.language() == QLocale::C)
        l = QLocale(QLocale::English, QLocale::UnitedStates);
    return l;
}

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

bool DefaultVolumeInfo(const QString& /*path*/, QString& label, QString& serial)
{
    label.clear();
    serial = QStringLiteral("00000000");
    return false;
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
    roots = {QStringLiteral("C:\\")};
    return true;
}

QIcon DriveIcon(const QString& /*root*/, const QIcon& fallback)
{
    return QIcon::fromTheme(QStringLiteral("drive-harddisk"), fallback);
}
