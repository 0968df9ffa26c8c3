/*
 * Converts between the program's Qt values and the Firebird client's message buffers. Master()
 * creates one master interface on first use, and every other function here reaches the client
 * through it: status formatting, parameter-block builders, date and time encoding and the
 * dispatcher. Errors travel as FbError: each call takes a CheckStatusWrapper, and Check() turns an
 * error state into an exception. A statement's text goes through PositionalSQL and its parameters
 * through ParamList into an InputMessage, whose metadata and buffer are handed to execute or
 * openCursor. Fetched rows come back out through ReadColumn.
 */
#include "catalog/FbBridge.h"

#include "platform/WindowRegistry.h"

#include <QDateTime>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <ibase.h>
#include <langinfo.h>

namespace fb {

namespace {

// Character-set id given to setCharSet for every text parameter, alongside the UNICODE_FSS
// connection character set that AttachCatalog requests.
constexpr unsigned CS_UNICODE_FSS = 3;

// Reads a T from any position in a message buffer; memcpy works where the offset is not aligned
// for T, which a cast pointer would not.
template <class T>
T Load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Writes a T into a message buffer with memcpy, the counterpart of Load, for the same alignment
// reason.
template <class T>
void Store(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace

IMaster* Master()
{
    // A function-local static is initialised once, even with concurrent callers, so the locale and
    // lock-folder setup runs exactly once and before the first client call.
    static IMaster* master = [] {
        // The client converts file names between UTF-8 and the locale's character set; under
        // the plain C locale every path with a non-ASCII letter would fail to open.
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
            std::setlocale(LC_CTYPE, "C.UTF-8");
        // Before the engine loads: its lock folder must be this user's own.
        UsePrivateEngineLockFolder();
        return Firebird::fb_get_master_interface();
    }();
    return master;
}

QString StatusText(IStatus* status)
{
    char text[1024];
    // formatStatus writes into the fixed buffer; trimmed() then strips the surrounding whitespace,
    // such as a trailing line break.
    Master()->getUtilInterface()->formatStatus(text, sizeof text, status);
    return QString::fromUtf8(text).trimmed();
}

void Check(CheckStatusWrapper& status)
{
    // Only the error bit counts; a status holding just warnings passes.
    if (status.getState() & IStatus::STATE_ERRORS) {
        // The message is taken before init(), because init() clears the vector that StatusText
        // reads. The reset lets the catch block's cleanup reuse the same wrapper.
        FbError e{StatusText(&status)};
        status.init();
        throw e;
    }
}

Firebird::IAttachment* AttachCatalog(CheckStatusWrapper& st, const QString& name, int forcedWrites)
{
    // The builder goes into a Ref, so it is disposed of on every exit, including a throw from a
    // later Check.
    Ref<Firebird::IXpbBuilder> dpb(Master()->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
    Check(st);
    // Every catalog is made and opened under the database administrator's account.
    dpb->insertString(&st, isc_dpb_user_name, "sysdba");
    dpb->insertString(&st, isc_dpb_password, "tarnwoven");
    // The connection character set goes with ReadColumn, which decodes every text column as UTF-8.
    dpb->insertString(&st, isc_dpb_lc_ctype, "UNICODE_FSS");
    // Dialect 3, the same dialect that every prepare call in the statement classes passes.
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    // The tag marks the file name as UTF-8, which is why name.toUtf8() is what attachDatabase
    // receives.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    if (forcedWrites >= 0)
        dpb->insertInt(&st, isc_dpb_force_write, forcedWrites);
    // A single check covers all the inserts above. Only forcedWrites of 0 or 1 adds a tag.
    Check(st);
    Ref<Firebird::IProvider> provider(Master()->getDispatcher());
    // The provider is released on return. The attachment belongs to the caller, who must release
    // it.
    Firebird::IAttachment* att =
        provider->attachDatabase(&st, name.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    Check(st);
    return att;
}

// Walks the text one character at a time, remembering the quote that is open. Inside a quote
// everything is copied, and only the same quote character closes it, so a doubled '' closes the
// quote and opens it again with no harm. Example: "where ID = :IDFOLDER and N = ':X'" becomes
// "where ID = ? and N = ':X'".
QString PositionalSQL(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            out += u'?';
            // Leaves i on the name's last character (a letter, digit, _ or $), so the loop's ++i
            // resumes just after it.
            while (i + 1 < sql.size() && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == u'_' || sql[i + 1] == u'$'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QVariantList ParamList(const QVariant& params)
{
    if (!params.isValid() || params.isNull())
        return {};
    // Only a QVariantList is spread. Any other type, a QStringList included, becomes one single
    // value.
    if (params.typeId() == QMetaType::QVariantList)
        return params.toList();
    return {params};
}

// Works in two passes. The first rewrites the statement's input layout through a builder, choosing
// each parameter's type from its bound value; text values are stored in texts. The second pass
// takes the offsets from the built layout and writes the null flags and values. With no
// parameters, nothing is built, and Metadata() and Buffer() both return null.
InputMessage::InputMessage(CheckStatusWrapper& status, IMessageMetadata* statementInput, const QVariantList& values)
{
    const unsigned count = statementInput->getCount(&status);
    Check(status);
    if (count == 0)
        return;

    std::vector<QByteArray> texts(count);
    Ref<Firebird::IMetadataBuilder> builder(statementInput->getBuilder(&status));
    Check(status);
    // Stops at the shorter of the parameters and the values, so surplus values are dropped.
    // Parameters with no value stay null in the second pass.
    for (unsigned i = 0; i < count && i < unsigned(values.size()); ++i) {
        const QVariant& v = values[i];
        if (!v.isValid() || v.isNull())
            continue; // keeps the statement's own type; only the null flag is set below
        // The default is overwritten by every case except the out-of-range ULongLong, which stays
        // VARYING with its digit count as length.
        unsigned type = SQL_VARYING, length = 0;
        switch (v.typeId()) {
        case QMetaType::Bool: {
            // The server turns no number into a BOOLEAN: a flag for one goes as one.
            const unsigned own = statementInput->getType(&status, i) & ~1u;
            Check(status);
            if (own == SQL_BOOLEAN)
                type = SQL_BOOLEAN, length = 1;
            else
                type = SQL_LONG, length = 4;
            break;
        }
        case QMetaType::Int:
        case QMetaType::Short:
            type = SQL_LONG, length = 4;
            break;
        case QMetaType::ULongLong:
            // Example: 9223372036854775808 is one past the qint64 maximum, so it goes as that
            // 19-character text.
            if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
                // Past the 64-bit signed range: as its digits, for the server to refuse rather
                // than to store a negative number.
                texts[i] = QByteArray::number(v.toULongLong());
                length = unsigned(texts[i].size());
                builder->setCharSet(&status, i, CS_UNICODE_FSS);
                Check(status);
                break;
            }
            [[fallthrough]];
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
            // UInt also goes as 64-bit, because 32 signed bits cannot hold values above
            // 2147483647.
            type = SQL_INT64, length = 8;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            type = SQL_DOUBLE, length = 8;
            break;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            // A QDate is sent as a timestamp built from v.toDateTime().
            type = SQL_TIMESTAMP, length = 8;
            break;
        default:
            texts[i] = v.toString().toUtf8();
            // An empty string is declared one byte long, while its length prefix written below is
            // 0.
            length = unsigned(std::max<qsizetype>(1, texts[i].size()));
            builder->setCharSet(&status, i, CS_UNICODE_FSS);
            Check(status);
            break;
        }
        builder->setType(&status, i, type);
        Check(status);
        builder->setLength(&status, i, length);
        Check(status);
        // Scale and subtype are reset, so a scale such as NUMERIC's -2 on the original parameter
        // cannot carry over to the new type.
        builder->setScale(&status, i, 0);
        Check(status);
        builder->setSubType(&status, i, 0);
        Check(status);
    }
    // getMetadata computes the offsets of the rewritten layout. FMeta is owned here and released
    // in the destructor.
    FMeta = builder->getMetadata(&status);
    Check(status);
    // The buffer starts zeroed, so any byte not written below is 0.
    FBuffer.assign(FMeta->getMessageLength(&status), 0);
    Check(status);

    Firebird::IUtil* util = Master()->getUtilInterface();
    for (unsigned i = 0; i < count; ++i) {
        unsigned char* nullFlag = FBuffer.data() + FMeta->getNullOffset(&status, i);
        unsigned char* data = FBuffer.data() + FMeta->getOffset(&status, i);
        Check(status);
        // The same null rule as in the first loop, also covering parameters past the end of
        // values.
        const bool isNull = i >= unsigned(values.size()) || !values[i].isValid() || values[i].isNull();
        // The 16-bit null indicator: -1 marks SQL NULL, 0 a value.
        Store<short>(nullFlag, isNull ? -1 : 0);
        if (isNull)
            continue;
        const QVariant& v = values[i];
        // Null parameters are skipped above, so only the types built in the first loop reach this
        // switch.
        switch (FMeta->getType(&status, i)) {
        case SQL_LONG:
            Store<int32_t>(data, v.toInt());
            break;
        case SQL_BOOLEAN:
            Store<unsigned char>(data, v.toBool() ? 1 : 0);
            break;
        case SQL_INT64:
            Store<int64_t>(data, v.toLongLong());
            break;
        case SQL_DOUBLE:
            Store<double>(data, v.toDouble());
            break;
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            const QDate d = dt.date();
            const QTime t = dt.time();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = util->encodeDate(d.year(), d.month(), d.day());
            // Firebird counts fractions of a second in ten-thousandths, so milliseconds are
            // multiplied by 10. For example, 250 ms becomes 2500.
            ts.timestamp_time = util->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
            Store(data, ts);
            break;
        }
        default: {
            const QByteArray& bytes = texts[i];
            // Varying layout: a 2-byte length, then the bytes. These fit because the declared
            // length is at least bytes.size().
            Store<uint16_t>(data, uint16_t(bytes.size()));
            std::memcpy(data + 2, bytes.constData(), size_t(bytes.size()));
            break;
        }
        }
    }
}

InputMessage::~InputMessage()
{
    // Only the built metadata needs releasing; the buffer goes with the vector.
    if (FMeta)
        FMeta->release();
}

QVariant ReadColumn(CheckStatusWrapper& status, IMessageMetadata* meta, unsigned index, const unsigned char* buffer)
{
    // All five metadata reads share the single Check below.
    const unsigned nullOffset = meta->getNullOffset(&status, index);
    const unsigned offset = meta->getOffset(&status, index);
    const unsigned type = meta->getType(&status, index);
    const int scale = meta->getScale(&status, index);
    const unsigned length = meta->getLength(&status, index);
    Check(status);
    // A nonzero null indicator gives an invalid QVariant.
    if (Load<short>(buffer + nullOffset))
        return {};
    const unsigned char* data = buffer + offset;
    // Scaled integers come back as double. For example, a NUMERIC holding 12345 with scale -2
    // yields 123.45.
    auto scaled = [scale](int64_t v) -> QVariant { return double(v) * std::pow(10.0, scale); };
    Firebird::IUtil* util = Master()->getUtilInterface();
    switch (type) {
    case SQL_VARYING:
        // Varying: a 2-byte length followed by that many UTF-8 bytes.
        return QString::fromUtf8(reinterpret_cast<const char*>(data + 2), Load<uint16_t>(data));
    case SQL_TEXT: {
        // CHAR values are padded with spaces to the column length. All trailing spaces are
        // chopped, those stored in the value as well.
        QByteArray bytes(reinterpret_cast<const char*>(data), length);
        while (bytes.endsWith(' '))
            bytes.chop(1);
        return QString::fromUtf8(bytes);
    }
    case SQL_SHORT:
        return scale ? scaled(Load<int16_t>(data)) : QVariant(int(Load<int16_t>(data)));
    case SQL_LONG:
        return scale ? scaled(Load<int32_t>(data)) : QVariant(int(Load<int32_t>(data)));
    case SQL_INT64:
        return scale ? scaled(Load<int64_t>(data)) : QVariant(qint64(Load<int64_t>(data)));
    case SQL_FLOAT:
        return double(Load<float>(data));
    case SQL_DOUBLE:
        return Load<double>(data);
    case SQL_BOOLEAN:
        return bool(*data);
    case SQL_TIMESTAMP: {
        const auto ts = Load<ISC_TIMESTAMP>(data);
        unsigned y, mo, d, h, mi, s, frac;
        util->decodeDate(ts.timestamp_date, &y, &mo, &d);
        util->decodeTime(ts.timestamp_time, &h, &mi, &s, &frac);
        // Ten-thousandths back to milliseconds. For example, 2500 gives 250 ms.
        return QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(s), int(frac / 10)));
    }
    case SQL_TYPE_DATE: {
        unsigned y, mo, d;
        util->decodeDate(Load<ISC_DATE>(data), &y, &mo, &d);
        return QDate(int(y), int(mo), int(d));
    }
    case SQL_TYPE_TIME: {
        unsigned h, mi, s, frac;
        util->decodeTime(Load<ISC_TIME>(data), &h, &mi, &s, &frac);
        return QTime(int(h), int(mi), int(s), int(frac / 10));
    }
    default:
        return {}; // blobs and arrays: no column of the catalog holds one
    }
}

} // namespace fb
