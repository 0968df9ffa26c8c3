/*
 * Routes every file and folder chooser through one function that prefers a test responder over the
 * installed dialogs, and turns the program's pipe-separated filters into Qt's form. Both hooks
 * live in function-local statics, so either may be set first.
 */
#include "platform/Chooser.h"

#include <QStringList>

namespace {
TChooserFunc& Backend()
{
    static TChooserFunc backend;
    return backend;
}
TChooserFunc& Responder()
{
    static TChooserFunc responder;
    return responder;
}
} // namespace

QString RunChooser(const TChooserRequest& request)
{
    // The responder is asked first so a test answers even after the real dialogs are installed.
    if (Responder())
        return Responder()(request);
    if (Backend())
        return Backend()(request);
    return QString();
}

void SetChooserBackend(TChooserFunc backend)
{
    Backend() = std::move(backend);
}

void SetChooserResponder(TChooserFunc responder)
{
    Responder() = std::move(responder);
}

QString QtFilterFromPipes(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs; a trailing text without a mask is dropped, e.g. "A|*.a|B" gives
    // only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].trimmed();
        const QString masks = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        // On Linux "*.*" would miss files without a dot; the Windows meaning is "everything".
        if (text.contains(QLatin1Char('(')))
            out << QString(text).replace(QStringLiteral("*.*"), QStringLiteral("*"));
        else
            out << QStringLiteral("%1 (%2)").arg(text, QString(masks).replace(QStringLiteral("*.*"), QStringLiteral("*")));
    }
    return out.join(QStringLiteral(";;"));
}
