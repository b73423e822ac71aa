// libFuzzer target of the input archive: every reader that takes outside data.
//
// The first byte picks the reader, the second the format version; the rest is the archive:
//   0  one QVariant value              2  a tracked pointer to a graph of configured nodes
//   1  a property list on a QObject    3  a list of variants (Jiv::loadVariant)
// A read may succeed or end in a JivSerializationException; anything else (a crash, a
// sanitizer report, a leak, another exception, a hang) is a finding.

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/jivlog.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivqvariantserialization.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializertemplate.h"
#include "platform/core/jivvariant.h"
#include "platform/core/jivvariantserialization.h"

#include <QByteArray>
#include <QObject>
#include <cstddef>
#include <cstdint>

namespace {

// Children are owned (QObject children); the peer and the links are references.
class FuzzNode : public QObject
{
public:
    virtual const JivMetaObject* jivMetaObject() const;
    QList<FuzzNode*> children;
    FuzzNode* peer = nullptr;
    QList<QPair<FuzzNode*, QString>> links;
};

const JivMetaObject* FuzzNode::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"FuzzNode", 1, true};
    return &meta;
}

} // namespace

template<>
struct JivClassName<FuzzNode>
{
    static constexpr const char* value() { return "FuzzNode"; }
};

namespace {

void jivSerialize(JivGenericOutputArchive&, FuzzNode&, unsigned int) {}

void jivSerialize(JivGenericInputArchive& a, FuzzNode& node, unsigned int)
{
    if (a.formatVersion() > 0)
        a.readUInt32();
    JivSerialization::loadVersionByte(a);
    const qint32 count = a.readInt32();
    a.checkCount(count, 4, "FuzzNode", 1);
    for (qint32 i = 0; i < count; ++i) {
        FuzzNode* child = nullptr;
        const bool created = JivInputArchive<>::loadTrackedPointer(a, child);
        if (!child)
            continue;
        if (!created) // never adopt an object read before
            throw JivSerializationException(1, QString(), "FuzzNode", 2);
        child->setParent(&node);
        node.children.append(child);
    }
    JivInputArchive<>::loadTrackedReference(a, node.peer);
    JivSerialization::loadVersionedValue(a, node.links);
    JivSerialization::loadProperties(a, node);
}

const JivSerializerTemplate<JivGenericInputArchive, FuzzNode> nodeIn("FuzzNode");
const JivSerializerTemplate<JivGenericOutputArchive, FuzzNode> nodeOut("FuzzNode");
const JivSerializationFactory::Template<FuzzNode, JivSerialization::Void> nodeFactory("FuzzNode");

void readOne(int reader, JivGenericInputArchive& archive)
{
    switch (reader) {
    case 0: {
        QVariant value;
        JivSerialization::load(archive, value, 0, "Fuzz");
        break;
    }
    case 1: {
        QObject object;
        JivSerialization::loadProperties(archive, object, "Fuzz");
        break;
    }
    case 2: {
        FuzzNode* root = nullptr;
        JivInputArchive<>::loadTrackedPointer(archive, root);
        delete root;
        break;
    }
    default: {
        const qint32 count = archive.readInt32();
        for (qint32 i = 0; i < count && archive.bytesLeft() > 0; ++i) {
            JivVariant value;
            Jiv::loadVariant(archive, value);
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The codec warns about every unsupported tag; a fuzzer finds many.
    Jiv::setLogSink([](const Jiv::LogRecord&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int reader = data[0] % 4;
    const int formatVersion = data[1] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    JivGenericInputArchive archive(bytes, formatVersion);
    try {
        readOne(reader, archive);
    } catch (const JivSerializationException&) {
    }
    return 0;
}
