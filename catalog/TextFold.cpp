/*
 * Folds a text for comparison. A text of pure ASCII is only lowercased. Any other text is
 * decomposed (NFKD) and stripped of combining marks. The letters PlainLetter knows are spelled
 * out, and the result is case-folded.
 */
#include "catalog/TextFold.h"

namespace {

// Letters that do not decompose into a base letter and an accent.
QString PlainLetter(char16_t c)
{
    // These letters keep their stroke after decomposition, so they need their own entry: "Łódź"
    // decomposes to Ł, o, z and their marks, loses the marks, and Ł becomes "l", giving "lodz".
    switch (c) {
    case u'ł':
    case u'Ł':
        return QStringLiteral("l");
    case u'đ':
    case u'Đ':
        return QStringLiteral("d");
    case u'ø':
    case u'Ø':
        return QStringLiteral("o");
    case u'ı': // dotless i
        return QStringLiteral("i");
    case u'ħ':
    case u'Ħ':
        return QStringLiteral("h");
    case u'ß':
    case u'ẞ':
        return QStringLiteral("ss");
    default:
        return QString();
    }
}

} // namespace

QString FoldText(const QString& text)
{
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    // Most tags are plain ASCII: no decomposition needed.
    if (ascii)
        return text.toLower();

    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category cat = c.category();
        // After decomposition accents are separate marks; skipping them leaves the base letters.
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        const QString plain = PlainLetter(c.unicode());
        if (!plain.isEmpty())
            folded += plain;
        else
            folded += c;
    }
    return folded.toCaseFolded();
}
