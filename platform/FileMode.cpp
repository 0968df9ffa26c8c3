#include "platform/FileMode.h"

#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

unsigned UserUmask()
{
    // The kernel reports it for the process; setting and restoring it would race with any
    // thread creating a file meanwhile.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        static const QRegularExpression line(QStringLiteral("^Umask:\\s*([0-7]+)\\s*$"),
                                             QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
        bool ok = false;
        const unsigned mask = m.hasMatch() ? m.captured(1).toUInt(&ok, 8) : 0;
        if (ok)
            return mask & 0777;
    }
    const mode_t old = ::umask(022);
    ::umask(old);
    return unsigned(old) & 0777;
}

bool GiveUserFileMode(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(0666 & ~UserUmask())) == 0;
}

void UseOwnEngineLockFolderWhenShutOut(const QByteArray& shared)
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    if (::access(shared.constData(), F_OK) != 0 || ::access(shared.constData(), R_OK | W_OK | X_OK) == 0)
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray own = !runtime.isEmpty() && ::access(runtime.constData(), W_OK | X_OK) == 0
                               ? runtime + "/zarn-firebird"
                               : shared + "-" + QByteArray::number(::getuid());
    ::mkdir(own.constData(), 0700);
    qputenv("FIREBIRD_LOCK", own);
}
