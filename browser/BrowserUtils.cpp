/*
 * Thin wrappers over the language, drive and volume services, plus text helpers the browser's
 * dialogs share: collation through per-thread collators, surrogate-aware counting and cutting,
 * chunking of IN lists and length limits on edit boxes. The length limit compares the text before
 * and after each user edit: CutInsertion takes the common prefix and suffix, treats the middle as
 * the insertion and trims it. The two LimitTyping overloads track the previous text and apply the
 * cut, leaving text the program sets untouched.
 */
#include "browser/BrowserUtils.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include <QCollator>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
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

// Both widgets are parented to the dialog and handed back through the references; the caller still
// has to add the returned row to a layout. The label takes the stretch, so the button stays at the
// right.
QHBoxLayout* TotalAndCloseRow(QDialog* dialog, QLabel*& total, QPushButton*& close)
{
    total = new QLabel(dialog);
    total->setObjectName(QStringLiteral("labTotal"));
    close = new QPushButton(QStringLiteral("Zavřít"), dialog);
    close->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(total, 1);
    row->addWidget(close);
    return row;
}

QLocale CollationLocale()
{
    QLocale l;
    // Only the plain C locale is replaced; any other language is kept as it is.
    if (l.language() == QLocale::C)
        l = QLocale(QLocale::English, QLocale::UnitedStates);
    return l;
}

QString CutText(const QString& text, int len)
{
    if (text.size() <= len)
        return text;
    // Cutting where the unit just before is a high surrogate would keep half a pair, so one unit
    // less is kept: "a" followed by a pair, cut to 2, gives "a".
    return text.left(len > 0 && text.at(len - 1).isHighSurrogate() ? len - 1 : len);
}

TUpdatesOff::TUpdatesOff(QWidget* widget) : FWidget(widget), FWasEnabled(widget->updatesEnabled())
{
    // The old state is read before painting is switched off, so a nested bracket finds false and
    // puts false back; only the outermost one turns updates on again.
    FWidget->setUpdatesEnabled(false);
}

TUpdatesOff::~TUpdatesOff()
{
    FWidget->setUpdatesEnabled(FWasEnabled);
}

namespace {

const QCollator& CaseSensitiveCollator()
{
    // Each thread builds its own collator once, on first use, with the locale current then; later
    // changes of the default locale do not reach it.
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
    // An empty list or a maxCount under 1 gives no chunks at all rather than one empty chunk. With
    // maxCount 2, "1,2,3,4,5" gives "1,2", "3,4" and "5"; values are neither trimmed nor checked.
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
    // An empty root is asked about as a null QChar instead of reading at(0) of an empty string.
    // Any type not listed keeps the hard-disk icon name, and fromTheme returns the fallback when
    // the theme has no such icon.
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

int CharCount(const QString& text)
{
    int n = 0;
    // Every UTF-16 unit counts except a low surrogate right after a high one, so a valid pair
    // counts once and a lone surrogate counts as a character: "a" followed by one pair (3 units)
    // gives 2.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++n;
    return n;
}

namespace {

// The first `chars` characters of text (never half a surrogate pair).
QString LeftChars(const QString& text, int chars)
{
    qsizetype i = 0;
    // A high surrogate followed by a low one is stepped over as one character; a lone surrogate is
    // one unit, matching CharCount.
    for (int n = 0; n < chars && i < text.size(); ++n)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(i);
}

} // namespace

QString CutInsertion(const QString& old, const QString& now, int maxChars, int& end)
{
    end = -1;
    const int nowChars = CharCount(now);
    const int oldChars = CharCount(old);
    // Nothing is cut when the result fits or the edit did not add characters, so deleting from an
    // over-long text is always allowed; end stays -1 to tell callers nothing changed.
    if (nowChars <= maxChars || nowChars <= oldChars)
        return now;
    qsizetype prefix = 0;
    // The common prefix and suffix bound the changed middle. A prefix ending on a high surrogate
    // is moved back one unit, so the insertion starts at the beginning of the pair.
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    if (prefix > 0 && now[prefix - 1].isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    // The suffix only covers what is left after the prefix in both strings, so the two never
    // overlap: for old "aa" and now "aaa" the prefix is 2, the suffix 0, and the insertion is the
    // last "a".
    while (suffix < old.size() - prefix && suffix < now.size() - prefix
           && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    // Likewise a suffix that would begin with a low surrogate is shortened by one unit, so it
    // never takes half a pair.
    if (suffix > 0 && now[now.size() - suffix].isLowSurrogate())
        --suffix;
    const QString inserted = now.mid(prefix, now.size() - prefix - suffix);
    // With maxChars 5, old "abcd" and now "abXYZcd": prefix 2, suffix 2, insertion "XYZ", rest 4,
    // one character kept, so the result is "abXcd" and end is 3.
    const int rest = nowChars - CharCount(inserted);
    const QString kept = LeftChars(inserted, std::max(0, std::max(maxChars, oldChars) - rest));
    end = int(prefix + kept.size());
    return now.left(prefix) + kept + now.right(suffix);
}

void LimitTyping(QLineEdit* edit, int maxChars)
{
    // The text before the latest change and after it: textEdited comes before textChanged or
    // after it, and either way the text before the user's edit is at hand.
    struct TState {
        QString Before, Current;
    };
    // Both copies start as the text at the time of the call, so the first edit has something to
    // compare against.
    auto state = std::make_shared<TState>(TState{edit->text(), edit->text()});
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, state] {
        state->Before = state->Current;
        state->Current = edit->text();
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, state, maxChars](const QString& text) {
        // If textChanged has already run for this edit, Current equals the new text and the text
        // before the edit is in Before; otherwise Current still holds it.
        const QString old = state->Current == text ? state->Before : state->Current;
        int end = -1;
        const QString fixed = CutInsertion(old, text, maxChars, end);
        if (end < 0)
            return;
        // setText moves the cursor to the end and clears the modified flag, so both are put back
        // afterwards. Its textChanged updates the tracked texts, and it raises no textEdited, so
        // the cut does not run again.
        edit->setText(fixed);
        edit->setCursorPosition(end);
        edit->setModified(true);
    });
}

void LimitTyping(QPlainTextEdit* edit, int maxChars)
{
    struct TState {
        QString Text;
        bool Busy = false;
    };
    auto state = std::make_shared<TState>();
    state->Text = edit->toPlainText();
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, state, maxChars] {
        // Set while this handler removes text, so the change caused by its own removal is not
        // handled a second time.
        if (state->Busy)
            return;
        const QString now = edit->toPlainText();
        // The user's edits go through the undo stack; setPlainText clears it and adds no step.
        int end = -1;
        // With no undo steps the text came from the program, so it is accepted whole as the new
        // baseline.
        const QString fixed = edit->document()->availableUndoSteps() > 0 ? CutInsertion(state->Text, now, maxChars, end) : now;
        if (end >= 0) {
            const int cutFrom = end;
            // The removed range starts where the kept insertion ends and is as long as the
            // difference between the typed and fixed texts. Removing it through a cursor keeps the
            // undo history, which setPlainText would clear.
            const int cutTo = end + int(now.size() - fixed.size());
            state->Busy = true;
            QTextCursor cursor(edit->document());
            cursor.setPosition(cutFrom);
            cursor.setPosition(cutTo, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            state->Busy = false;
            QTextCursor place = edit->textCursor();
            place.setPosition(cutFrom);
            edit->setTextCursor(place);
        }
        // Read back after any cut, so the next edit is compared against what the box really holds.
        state->Text = edit->toPlainText();
    });
}
