#include "core/tarndatamap.h"

#include "platform/core/jivlog.h"
#include "core/tarn.h"

#include <QByteArray>

TarnDataMap::Data::Data() = default;

TarnDataMap::Data::Data(const Data& other) : JivSharedD(other)
{
    if (other.nodes)
        nodes = new NodeList(*other.nodes);
}

TarnDataMap::Data::~Data()
{
    delete nodes;
}

TarnDataMap::Data* TarnDataMap::Data::clone() const
{
    return new Data(*this);
}

void TarnDataMap::Data::assignFrom(const Data& other)
{
    if (this == &other)
        return;
    NodeList* copy = other.nodes ? new NodeList(*other.nodes) : nullptr;
    delete nodes;
    nodes = copy;
}

TarnDataMap::Node::Node(int r, const JivVariant& v) : role(r), value(v) {}

TarnDataMap::Node::Node(const Node& other)
    : role(other.role), value(other.value), map(other.map ? new TarnDataMap(*other.map) : nullptr)
{
}

TarnDataMap::Node& TarnDataMap::Node::operator=(const Node& other)
{
    if (this == &other)
        return *this;
    // Everything of other is taken before the old sub-map goes: other may live in it.
    TarnDataMap* newMap = other.map ? new TarnDataMap(*other.map) : nullptr;
    const int newRole = other.role;
    JivVariant newValue = other.value;
    delete map;
    map = newMap;
    role = newRole;
    value = std::move(newValue);
    return *this;
}

TarnDataMap::Node::Node(Node&& other) noexcept : role(other.role), value(std::move(other.value)), map(other.map)
{
    other.map = nullptr;
}

TarnDataMap::Node& TarnDataMap::Node::operator=(Node&& other) noexcept
{
    if (this == &other)
        return *this;
    TarnDataMap* newMap = other.map;
    other.map = nullptr;
    const int newRole = other.role;
    JivVariant newValue = std::move(other.value);
    delete map;
    map = newMap;
    role = newRole;
    value = std::move(newValue);
    return *this;
}

TarnDataMap::Node::~Node()
{
    delete map;
}

TarnDataMap::Entry TarnDataMap::Entry::operator[](int role2) const
{
    if (!_node || !_node->map)
        return Entry();
    return Entry(_node->map->find(role2));
}

TarnDataMap::TarnDataMap() : d(new Data) {}

TarnDataMap::TarnDataMap(const TarnDataMap& other) noexcept : d(other.d)
{
    d->ref();
}

TarnDataMap& TarnDataMap::operator=(const TarnDataMap& other)
{
    // The new reference first, so that assigning a map to itself is safe.
    other.d->ref();
    Data* old = d;
    d = other.d;
    old->release();
    return *this;
}

TarnDataMap::TarnDataMap(Data* data) : d(data ? data : new Data) {}

TarnDataMap::~TarnDataMap()
{
    d->release();
}

void TarnDataMap::detach()
{
    if (!d->isShared())
        return;
    Data* copy = d->clone();
    d->release();
    d = copy;
}

int TarnDataMap::indexOf(int role) const
{
    if (!d->nodes)
        return -1;
    const NodeList& nodes = *d->nodes;
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        if (nodes[i].role == role)
            return int(i);
    }
    return -1;
}

const TarnDataMap::Node* TarnDataMap::find(int role) const
{
    const int index = indexOf(role);
    return index < 0 ? nullptr : &d->nodes->at(index);
}

JivVariant TarnDataMap::data(int role) const
{
    const Node* node = find(role);
    return node ? node->value : JivVariant();
}

bool TarnDataMap::hasData(int role) const
{
    const Node* node = find(role);
    return node && node->value.isValid();
}

const TarnDataMap* TarnDataMap::dataMap(int role) const
{
    const Node* node = find(role);
    return node ? node->map : nullptr;
}

JivVariant TarnDataMap::data2(int role, int role2) const
{
    const TarnDataMap* map = dataMap(role);
    return map ? map->data(role2) : JivVariant();
}

TarnDataMap::iterator TarnDataMap::begin() const
{
    return d->nodes ? iterator(d->nodes->constData()) : iterator();
}

TarnDataMap::iterator TarnDataMap::end() const
{
    return d->nodes ? iterator(d->nodes->constData() + d->nodes->size()) : iterator();
}

TarnDataMap::iterator TarnDataMap::begin(int role) const
{
    const TarnDataMap* map = dataMap(role);
    return map ? map->begin() : iterator();
}

TarnDataMap::iterator TarnDataMap::end(int role) const
{
    const TarnDataMap* map = dataMap(role);
    return map ? map->end() : iterator();
}

TarnDataMap::Node& TarnDataMap::appendNode(int role, const JivVariant& value)
{
    if (!d->nodes)
        d->nodes = new NodeList;
    d->nodes->append(Node(role, value));
    return d->nodes->last();
}

void TarnDataMap::setData(int role, const JivVariant& value)
{
    // A copy first: value may live in this map's own record.
    const JivVariant v = value;
    detach();
    const int index = indexOf(role);
    if (index < 0) {
        if (v.isValid())
            appendNode(role, v);
        return;
    }
    Node& node = (*d->nodes)[index];
    if (!v.isValid() && !node.map)
        removeDataAt(index);
    else
        node.value = v;
}

void TarnDataMap::setData2(int role, int role2, const JivVariant& value)
{
    const JivVariant v = value;
    detach();
    int index = indexOf(role);
    if (index < 0) {
        if (!v.isValid())
            return;
        appendNode(role, JivVariant());
        index = int(d->nodes->size()) - 1;
    }
    Node& node = (*d->nodes)[index];
    if (!node.map) {
        if (!v.isValid())
            return;
        node.map = new TarnDataMap;
    }
    node.map->setData(role2, v);
    if (node.map->isEmpty()) {
        delete node.map;
        node.map = nullptr;
        if (!node.value.isValid())
            removeDataAt(index);
    }
}

void TarnDataMap::merge(const TarnDataMap& other)
{
    // Iterate a handle of our own on other's record: other may be this map, or a sub-map
    // reached through it, and detaching below must not pull the nodes from under us.
    const TarnDataMap source = other;
    for (iterator it = source.begin(); it != source.end(); ++it) {
        if (it.value().isValid())
            setData(it.role(), it.value());
        if (!it.map())
            continue;
        detach();
        int index = indexOf(it.role());
        if (index < 0) {
            appendNode(it.role(), JivVariant());
            index = int(d->nodes->size()) - 1;
        }
        Node& node = (*d->nodes)[index];
        if (!node.map)
            node.map = new TarnDataMap(*it.map());
        else
            node.map->merge(*it.map());
    }
}

void TarnDataMap::clear()
{
    detach();
    if (!d->nodes)
        return;
    while (!d->nodes->isEmpty())
        d->nodes->removeLast();
    delete d->nodes;
    d->nodes = nullptr;
}

void TarnDataMap::removeDataAt(int index)
{
    if (!d->nodes || index < 0 || index >= d->nodes->size())
        return;
    NodeList& nodes = *d->nodes;
    for (qsizetype i = index; i + 1 < nodes.size(); ++i)
        nodes[i] = std::move(nodes[i + 1]);
    nodes.removeLast();
    if (nodes.isEmpty()) {
        delete d->nodes;
        d->nodes = nullptr;
    }
}

QString TarnDataMap::dump(const JivVariant& value) const
{
    switch (value.type()) {
    case JivVariant::Double:
        return QString::number(value.value<double>(), 'g', 6);
    case JivVariant::Bool:
        return value.value<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case JivVariant::Int:
        return QString::number(value.value<int>());
    default:
        return QStringLiteral("0x%1").arg(value.type(), 0, 16);
    }
}

void TarnDataMap::dump(int level) const
{
    dumpLines(level);
}

void TarnDataMap::dumpLines(int level) const
{
    auto log = [](const QString& line) { jivLog("TarnCore", QtDebugMsg, "%s", line.toLocal8Bit().constData()); };
    const QString indent(qMax(0, level) * 2, QLatin1Char(' '));
    if (!d->nodes) {
        log(indent + QStringLiteral("(null)"));
        return;
    }
    for (const Node& node : *d->nodes) {
        const char* name = Tarn::observationRoleName(node.role);
        log(QStringLiteral("%1%2: %3")
                .arg(indent, name ? QString::fromLatin1(name) : QString::number(node.role), dump(node.value)));
        if (node.map)
            node.map->dumpLines(level + 1);
    }
}
