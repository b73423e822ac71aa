#include "core/serialization/tarndatamaparchive.h"

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializationlocation.h"
#include "platform/core/serialization/jivserializationvoid.h"
#include "platform/core/serialization/jivserializertemplate.h"
#include "platform/core/jivvariantserialization.h"

#include <vector>

namespace L = JivSerializationLocation;

namespace {

// Registered while the library loads, removed when it is unloaded.
const JivSerializerTemplate<JivGenericInputArchive, TarnDataMap> dataMapReader(TarnDataMapArchive::className);
const JivSerializerTemplate<JivGenericOutputArchive, TarnDataMap> dataMapWriter(TarnDataMapArchive::className);
const JivSerializationFactory::Template<TarnDataMap, JivSerialization::Void> dataMapFactory(TarnDataMapArchive::className);

using Node = TarnDataMap::Node;

// The smallest encoding of a node: its object number alone.
constexpr qint64 minimumNodeBytes = 4;

[[noreturn]] void badMarker(const QString& message)
{
    throw JivSerializationException(JivSerializationException::BadVersion, message, L::inputArchive, L::marker);
}

void aim(JivArchivePointerInfo& record, Node* node)
{
    const bool loaded = record.loaded;
    record.setObject(node, &typeid(Node), &JivSerializationDetail::raise<Node>, nullptr);
    record.loaded = loaded;
}

// The sub-map of a node, read as the tracked pointer the writer wrote. The class name is
// not compared: any name but "0" is a data map. A number that names a map read before
// gives a new handle sharing its record (an owner of its own).
TarnDataMap* loadSubMap(JivGenericInputArchive& archive)
{
    const qint32 id = archive.readInt32();
    if (id == -1)
        return nullptr;
    auto& records = archive.trackedRecords();
    const qint64 count = qint64(records.size());
    if (id < -1 || id > count)
        throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
    if (id < count) {
        // Only a data map whose body is complete: a map still being read, or an
        // observation (itself a data map), would make a map contain itself.
        const JivArchivePointerInfo& record = records[size_t(id)];
        if (!record.loaded || !record.object || !record.type || *record.type != typeid(TarnDataMap))
            throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
        return new TarnDataMap(*static_cast<const TarnDataMap*>(record.object));
    }

    const QByteArray name = archive.readCString();
    if (name == "0")
        return nullptr;
    auto* map = new TarnDataMap;
    JivArchivePointerInfo record;
    record.setObject(map, &typeid(TarnDataMap), &JivSerializationDetail::raise<TarnDataMap>, nullptr);
    records.push_back(std::move(record));
    const size_t index = records.size() - 1;
    try {
        if (archive.readUInt8() != 0)
            badMarker(QString::fromUtf8(name));
        TarnDataMapArchive::load(archive, *map);
    } catch (...) {
        archive.trackedRecords()[index].setObject(nullptr, nullptr, nullptr, nullptr);
        delete map;
        throw;
    }
    archive.trackedRecords()[index].loaded = true;
    return map;
}

} // namespace

void TarnDataMapArchive::save(JivGenericOutputArchive& archive, const TarnDataMap& map)
{
    const TarnDataMap::NodeList& nodes = map.d->nodes;
    if (nodes.isNull()) {
        archive.writeCString("0");
        return;
    }
    // The nodes are tracked by address: the archive holds the record until it is gone.
    archive.keep(std::any(map));
    archive.writeCString("");
    archive.writeUInt8(0);
    archive.writeInt32(qint32(nodes.size()));
    for (const Node& node : nodes) {
        JivOutputArchive<>::saveTrackedObject(archive, &node, std::any(), [&node](JivGenericOutputArchive& a) {
            a.writeInt32(node.role);
            Jiv::saveVariant(a, node.value);
            JivOutputArchive<>::saveTrackedPointer(a, node.map, TarnDataMapArchive::className);
        });
    }
}

void TarnDataMapArchive::load(JivGenericInputArchive& archive, TarnDataMap& map)
{
    JivGenericInputArchive::NestingGuard nesting(archive);
    map.detach();
    TarnDataMap::Data* d = map.d;

    const QByteArray marker = archive.readCString();
    d->nodes.clear();
    if (marker == "0")
        return;
    d->nodes.makePresent();
    if (archive.readUInt8() != 0)
        badMarker(QString::fromUtf8(marker));
    const qint32 count = archive.readInt32();
    archive.checkCount(count, minimumNodeBytes, L::inputArchive, L::objectId);

    // Records of the nodes this list holds, so that they follow the nodes when the list
    // grows and moves them.
    std::vector<std::pair<size_t, qsizetype>> ownRecords;
    TarnDataMap::NodeList& nodes = d->nodes;
    // One block for a map's nodes as written; a sub-map inside may claim the same bytes.
    if (count > 0)
        nodes.reserve(JivGenericInputArchive::reservation(count));
    for (qint32 i = 0; i < count; ++i) {
        const qint32 id = archive.readInt32();
        auto& records = archive.trackedRecords();
        const qint64 known = qint64(records.size());
        if (id < 0 || id > known)
            throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::objectId);

        const Node* const before = nodes.constData();
        if (id < known) {
            const JivArchivePointerInfo& record = records[size_t(id)];
            const Node* earlier = record.loaded ? record.as<Node>() : nullptr;
            if (!earlier)
                throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::objectId);
            nodes.append(Node(*earlier));
        } else {
            // A fresh node, registered, read and then appended; its record follows it.
            Node fresh;
            JivArchivePointerInfo record;
            record.setObject(&fresh, &typeid(Node), &JivSerializationDetail::raise<Node>, nullptr);
            record.loaded = true;
            records.push_back(std::move(record));
            const size_t recordIndex = records.size() - 1;
            try {
                if (archive.readUInt8() != 0)
                    badMarker(QString());
                fresh.role = archive.readInt32();
                Jiv::loadVariant(archive, fresh.value);
                fresh.map = loadSubMap(archive);
            } catch (...) {
                archive.trackedRecords()[recordIndex].setObject(nullptr, nullptr, nullptr, nullptr);
                throw;
            }
            nodes.append(std::move(fresh));
            ownRecords.emplace_back(recordIndex, nodes.size() - 1);
            aim(archive.trackedRecords()[recordIndex], &nodes.last());
        }
        if (nodes.constData() != before) {
            for (const auto& [recordIndex, nodeIndex] : ownRecords)
                aim(archive.trackedRecords()[recordIndex], &nodes[nodeIndex]);
        }
    }
}

void jivSerialize(JivGenericOutputArchive& archive, TarnDataMap& map, unsigned int)
{
    TarnDataMapArchive::save(archive, map);
}

void jivSerialize(JivGenericInputArchive& archive, TarnDataMap& map, unsigned int)
{
    TarnDataMapArchive::load(archive, map);
}
