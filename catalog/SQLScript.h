#pragma once

#include <QString>
#include <QStringList>

// Splits an isql-style script into the statements to send to the server: "/* */" comments are
// dropped, "SET TERM" changes the terminator, "SET SQL DIALECT n" is taken by the runner itself,
// and terminators inside string literals do not split.
struct TScriptStatement {
    enum Kind { Execute, SetDialect } kind = Execute;
    QString text;   // the statement without its terminator
    int dialect = 3; // for SetDialect
};

QList<TScriptStatement> SplitScript(const QString& script);
