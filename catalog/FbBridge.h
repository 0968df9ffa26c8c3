#pragma once

// Conversion between the program's QVariant values and Firebird's message buffers, shared by
// the statement classes. Internal to the catalog library.

#include <QString>
#include <QVariant>
#include <firebird/Interface.h>
#include <memory>
#include <vector>

namespace fb {

using Firebird::CheckStatusWrapper;
using Firebird::IMaster;
using Firebird::IMessageMetadata;
using Firebird::IStatus;

IMaster* Master();

// The text of a failed call's status vector.
QString StatusText(IStatus* status);

// A status wrapper that owns its status object: the master interface makes a new one on every
// getStatus(), and one that is not disposed of stays allocated for good (a reader fetching
// 400,000 rows would keep 400,000 of them).
class OwnedStatus : public CheckStatusWrapper {
public:
    OwnedStatus() : CheckStatusWrapper(Master()->getStatus()) {}
    ~OwnedStatus() { dispose(); }
    OwnedStatus(const OwnedStatus&) = delete;
    OwnedStatus& operator=(const OwnedStatus&) = delete;
};

// Throws FbError when the status holds an error; the statement classes catch it at their edge.
struct FbError {
    QString message;
};
void Check(CheckStatusWrapper& status);

// Attaches to the catalog `name` (file path or host:path) under the catalog account with the
// catalog's character set. forcedWrites: -1 leaves the database's setting, 0 or 1 stores it.
Firebird::IAttachment* AttachCatalog(CheckStatusWrapper& status, const QString& name, int forcedWrites = -1);

// Replaces named parameters (:IDFOLDER) by "?" outside string literals and quoted names, so that
// every parameter binds in order of appearance.
QString PositionalSQL(const QString& sql);

// Flattens the parameter value: Null gives none, a list gives its elements, anything else one.
QVariantList ParamList(const QVariant& params);

// An input message whose types follow the bound values (the server converts them to the column
// types), Null values keeping the statement's own type with the null flag set.
class InputMessage {
public:
    InputMessage(CheckStatusWrapper& status, IMessageMetadata* statementInput, const QVariantList& values);
    ~InputMessage();
    IMessageMetadata* Metadata() const { return FMeta; }
    unsigned char* Buffer() { return FBuffer.empty() ? nullptr : FBuffer.data(); }

private:
    IMessageMetadata* FMeta = nullptr;
    std::vector<unsigned char> FBuffer;
};

// The value of output column `index` of a fetched row.
QVariant ReadColumn(CheckStatusWrapper& status, IMessageMetadata* meta, unsigned index, const unsigned char* buffer);

// Releases a Firebird interface pointer when it goes out of scope.
template <class T>
struct Releaser {
    void operator()(T* p) const
    {
        if (!p)
            return;
        if constexpr (requires { p->release(); })
            p->release();
        else
            p->dispose();
    }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser<T>>;

} // namespace fb
