/*
 * Splits a script into statements by reading it one character at a time. A block comment becomes a
 * single space, and a quoted run is copied whole, so a terminator inside either one never ends a
 * statement. Each finished statement is trimmed, and an empty one is dropped. A SET TERM statement
 * only changes the terminator used from then on. A SET SQL DIALECT statement becomes a SetDialect
 * entry, and every other statement becomes an Execute entry with dialect 3.
 */
#include "catalog/SQLScript.h"

#include <QRegularExpression>

namespace {

// "SET TERM ^ ;" -> "^"; empty when the statement is no SET TERM.
QString NewTerminator(const QString& statement)
{
    // The terminator is already stripped, so the whole statement must match: "SET TERM ^ ;"
    // arrives here as "SET TERM ^" and yields "^".
    static const QRegularExpression re(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

int DialectOf(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^SET\\s+SQL\\s+DIALECT\\s+(\\d+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(statement);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

QList<TScriptStatement> SplitScript(const QString& script)
{
    QList<TScriptStatement> result;
    QString terminator = QStringLiteral(";");
    QString current;

    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        if (const QString t = NewTerminator(statement); !t.isEmpty()) {
            terminator = t;
            return;
        }
        if (const int dialect = DialectOf(statement); dialect > 0) {
            result.append({TScriptStatement::SetDialect, statement, dialect});
            return;
        }
        result.append({TScriptStatement::Execute, statement, 3});
    };

    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            // A comment with no closing mark swallows the rest of the script.
            i = end < 0 ? n : end + 2;
            current += u' ';
            continue;
        }
        if (c == u'\'' || c == u'"') {
            qsizetype end = script.indexOf(c, i + 1);
            end = end < 0 ? n : end + 1;
            current += QStringView(script).mid(i, end - i);
            i = end;
            continue;
        }
        // Comments and quotes are tested first, so this check only sees text outside them.
        if (QStringView(script).mid(i).startsWith(terminator)) {
            i += terminator.size();
            finish();
            continue;
        }
        current += c;
        ++i;
    }
    // A last statement with no terminator after it is still kept.
    finish();
    return result;
}
