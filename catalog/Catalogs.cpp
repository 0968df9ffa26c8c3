#include "catalog/Catalogs.h"

#include "audio/Utils.h"
#include "catalog/FbBridge.h"
#include "catalog/SQL.h"
#include "catalog/SQLScript.h"
#include "platform/AppDir.h"
#include "platform/FileMode.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <ibase.h>

using namespace fb;

namespace {

// Forced writes keep the file sound when the system goes down: without them a power loss can
// corrupt the catalog, not only lose its last changes. The schema itself is written without
// them (dozens of commits that would each wait for the disk; a half-made file is removed
// anyway) and the finished file gets them: Firebird stores the setting in the file, and it
// takes effect for a fresh attachment. (Adding stays fast because a run commits its rows in
// groups, see TCatalogWork.)
void Reattach(CheckStatusWrapper& st, Firebird::IAttachment*& att, const QString& name, int forcedWrites)
{
    att->detach(&st);
    Check(st);
    att = nullptr; // gone: if attaching again fails, the caller must not touch the old one
    att = AttachCatalog(st, name, forcedWrites);
}

// Creates the catalog `name` from a creation script (below).
bool CreateCatalogAt(const QString& script, const QString& name, QString* error);

} // namespace

QString DefaultCatalogName()
{
    const QString folder = AppDir() + QStringLiteral("Catalogs/");
    QString name = folder + QStringLiteral("untitled.gdb");
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = folder + QStringLiteral("untitled%1.gdb").arg(n);
    return name;
}

bool IsServerCatalogName(const QString& name)
{
    // host:path, host/port:path, or the engine's inet://host/path; never a file that exists.
    // A host name begins with a letter or digit, so "./a:b" and "../a:b" stay local; and
    // "music/a:b" is a local file when "music" is a local folder.
    static const QRegularExpression server(QStringLiteral("^([A-Za-z0-9][A-Za-z0-9._\\-]*)(/[A-Za-z0-9_\\-]+)?:."));
    const QRegularExpressionMatch m = server.match(name);
    if (!m.hasMatch() || QFileInfo::exists(name))
        return false;
    return !(m.capturedLength(2) > 0 && QFileInfo(m.captured(1)).isDir());
}

QString FirstLine(const QString& message)
{
    const QString trimmed = message.trimmed();
    return trimmed.left(trimmed.indexOf(u'\n')).trimmed();
}

bool CreateCatalog(QString& path, QString* error)
{
    // The creation script is built into the program as the resource named "1000".
    return CreateCatalogFromScript(LoadTextResource(QStringLiteral("1000")), path, error);
}

bool CreateCatalogFromScript(const QString& script, QString& path, QString* error)
{
    const QString name = DefaultCatalogName();
    if (!CreateCatalogAt(script, name, error))
        return false;
    path = name;
    return true;
}

bool CreateCatalogFile(const QString& name, QString* error)
{
    return CreateCatalogAt(LoadTextResource(QStringLiteral("1000")), name, error);
}

namespace {

bool CreateCatalogAt(const QString& script, const QString& name, QString* error)
{
    if (script.isEmpty()) {
        if (error)
            *error = QStringLiteral("The creation script is missing from the program.");
        return false;
    }
    const QString create = QStringLiteral("CREATE DATABASE '") + QuotedSQL(name) + QStringLiteral("' ")
                           + QStringLiteral("USER 'SYSDBA' PASSWORD 'tarnwoven'\n")
                           + QStringLiteral("PAGE_SIZE 1024\n")
                           + QStringLiteral("DEFAULT CHARACTER SET UNICODE_FSS\n");

    OwnedStatus st;
    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* tra = nullptr;
    bool created = false;
    try {
        att = Master()->getUtilInterface()->executeCreateDatabase(&st, 0, create.toUtf8().constData(), 3, nullptr);
        Check(st);
        created = true;
        Reattach(st, att, name, 0);
        tra = att->startTransaction(&st, 0, nullptr);
        Check(st);
        unsigned dialect = 3;
        for (const TScriptStatement& s : SplitScript(script)) {
            if (s.kind == TScriptStatement::SetDialect) {
                dialect = unsigned(s.dialect);
                continue;
            }
            att->execute(&st, tra, 0, s.text.toUtf8().constData(), dialect, nullptr, nullptr, nullptr, nullptr);
            Check(st);
            // Later statements use the objects of earlier ones (keys on new tables, procedures
            // on new generators): make each definition visible before the next.
            tra->commitRetaining(&st);
            Check(st);
        }
        tra->commit(&st);
        Check(st);
        tra = nullptr;
        Reattach(st, att, name, 1);
        att->detach(&st);
        Check(st);
    } catch (const FbError& e) {
        if (error)
            *error = e.message;
        // A half-made catalog is of no use to anybody: remove it rather than leave a file that
        // every later default name has to step over.
        st.init();
        if (tra)
            tra->rollback(&st);
        if (att) {
            st.init();
            att->dropDatabase(&st);
            if (st.getState() & Firebird::IStatus::STATE_ERRORS)
                att->release();
        } else if (created) {
            QFile::remove(name);
        }
        return false;
    }
    // The engine makes its files readable by its group only, whatever the user's umask says.
    if (!IsServerCatalogName(name))
        GiveUserFileMode(name);
    return true;
}

} // namespace
