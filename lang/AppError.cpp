#include "lang/AppError.h"

#include "lang/Language.h"
#include "lang/Msgdlg.h"

#include <QString>
#include <stdexcept>

void HandleException(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = LangString(QStringLiteral("UnknownError"), QStringLiteral("Neznámá chyba."));
    }
    try {
        MsgDlgShow(text, mtError, mbOK, -1);
    } catch (...) {
        // Showing the message failed as well; there is nobody left to tell.
    }
}
