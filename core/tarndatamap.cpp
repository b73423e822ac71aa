/*
 * Keeps values by role in a list of nodes inside a shared, reference-counted record. Reads search
 * that record as it stands; writes make it private first and then search it, because a clone has
 * nodes of its own. The list holds its nodes in malloc memory, so it runs their constructors and
 * destructors by hand and shifts them as raw bytes. Maps nest through the nodes: a write to a
 * sub-map detaches the outer record, then the sub-map's own.
 */
#include "core/tarndatamap.h"

#include "platform/core/jivlog.h"
#include "core/tarn.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The room a list takes with its first node: enough for most maps of a few roles.
constexpr int firstCapacity = 8;

} // namespace

// ---- NodeList ----

TarnDataMap::NodeList::NodeList(const NodeList& other) : _present(other._present)
{
    if (!other._capacity)
        return;
    _nodes = static_cast<Node*>(std::malloc(size_t(other._capacity) * sizeof(Node)));
    if (!_nodes)
        throw std::bad_alloc();
    _capacity = other._capacity;
    // _size counts finished nodes only, so when a copy throws, clear() destroys just those and
    // frees the block. The destructor would not do it, as it does not run for an object whose
    // constructor threw.
    try {
        for (; _size < other._size; ++_size)
            new (_nodes + _size) Node(other._nodes[_size]);
    } catch (...) {
        clear();
        throw;
    }
}

TarnDataMap::NodeList::~NodeList()
{
    clear();
}

void TarnDataMap::NodeList::swap(NodeList& other) noexcept
{
    std::swap(_nodes, other._nodes);
    std::swap(_size, other._size);
    std::swap(_capacity, other._capacity);
    std::swap(_present, other._present);
}

bool TarnDataMap::NodeList::holds(const void* p) const noexcept
{
    const auto at = reinterpret_cast<quintptr>(p);
    return at >= reinterpret_cast<quintptr>(_nodes) && at < reinterpret_cast<quintptr>(_nodes + _size);
}

void TarnDataMap::NodeList::grow(int needed)
{
    // The first node asks for 1 and gets room for 8; the ninth asks for 9 and gets 16. A copied
    // capacity of 3 goes to 8, not 6.
    reserve(std::max({needed, _capacity * 2, firstCapacity}));
}

void TarnDataMap::NodeList::reserve(int n)
{
    if (n <= _capacity)
        return;
    // Nodes are relocatable: realloc may extend the block in place or move it as bytes.
    void* block = std::realloc(static_cast<void*>(_nodes), size_t(n) * sizeof(Node));
    // A failed realloc leaves the old block alive, and _nodes still points to it, so the list is
    // unchanged when this throws.
    if (!block)
        throw std::bad_alloc();
    _nodes = static_cast<Node*>(block);
    _capacity = n;
}

template<class... Args>
TarnDataMap::Node& TarnDataMap::NodeList::emplace(Args&&... args)
{
    Node* place;
    if (_size < _capacity) {
        place = new (_nodes + _size) Node(std::forward<Args>(args)...);
    } else {
        // The arguments may lie in the block that is about to move: the node comes first.
        Node node(std::forward<Args>(args)...);
        grow(_size + 1);
        place = new (_nodes + _size) Node(std::move(node));
    }
    ++_size;
    _present = true;
    return *place;
}

TarnDataMap::Node& TarnDataMap::NodeList::append(int role, const JivVariant& value)
{
    return emplace(role, value);
}

TarnDataMap::Node& TarnDataMap::NodeList::append(int role, JivVariant&& value)
{
    return emplace(role, std::move(value));
}

TarnDataMap::Node& TarnDataMap::NodeList::append(Node&& node)
{
    return emplace(std::move(node));
}

void TarnDataMap::NodeList::removeAt(int i)
{
    _nodes[i].~Node();
    // With four nodes and i = 1, the nodes at 2 and 3 shift to 1 and 2. The bytes left at 3 are a
    // stale duplicate and get no destructor call, which would release the same value twice.
    std::memmove(static_cast<void*>(_nodes + i), static_cast<const void*>(_nodes + i + 1),
                 size_t(_size - i - 1) * sizeof(Node));
    --_size;
    // clear() also resets the presence flag, which TarnDataMap::isEmpty() reads.
    if (!_size)
        clear();
}

void TarnDataMap::NodeList::clear()
{
    // Last to first, as the nodes were taken down before.
    while (_size > 0)
        _nodes[--_size].~Node();
    std::free(static_cast<void*>(_nodes));
    _nodes = nullptr;
    _capacity = 0;
    _present = false;
}

// ---- Data ----

TarnDataMap::Data::Data() = default;

TarnDataMap::Data::Data(const Data& other) : JivSharedD(other), nodes(other.nodes) {}

TarnDataMap::Data::~Data() = default;

TarnDataMap::Data* TarnDataMap::Data::clone() const
{
    return new Data(*this);
}

void TarnDataMap::Data::assignFrom(const Data& other)
{
    if (this == &other)
        return;
    NodeList copy(other.nodes);
    nodes.swap(copy);
}

// ---- Node ----

TarnDataMap::Node::Node(int r, const JivVariant& v) : role(r), value(v) {}

TarnDataMap::Node::Node(int r, JivVariant&& v) noexcept : role(r), value(std::move(v)) {}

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
    // other may be a node inside this old sub-map and die with it, so nothing of other is read
    // from here on.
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

// A null argument becomes a fresh empty record, because the other methods dereference d without a
// test.
TarnDataMap::TarnDataMap(Data* data) : d(data ? data : new Data) {}

TarnDataMap::~TarnDataMap()
{
    d->release();
}

void TarnDataMap::detach()
{
    if (!d->isShared())
        return;
    // Cloned before the release, so a clone that throws leaves this handle on its old record.
    Data* copy = d->clone();
    d->release();
    d = copy;
}

int TarnDataMap::indexOf(int role) const
{
    const NodeList& nodes = d->nodes;
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        if (nodes[i].role == role)
            return int(i);
    }
    return -1;
}

const TarnDataMap::Node* TarnDataMap::find(int role) const
{
    const int index = indexOf(role);
    return index < 0 ? nullptr : &d->nodes.at(index);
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
    return iterator(d->nodes.begin());
}

TarnDataMap::iterator TarnDataMap::end() const
{
    return iterator(d->nodes.end());
}

// Without a sub-map, begin(role) and end(role) both give a default iterator; the two compare
// equal, so a loop over them does nothing.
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
    return d->nodes.append(role, value);
}

// value must not lie in this record's own nodes, since the detach may give up the record holding
// it; both setData() overloads check that first. An invalid value for an absent role adds nothing,
// yet still detaches.
template<class Value>
void TarnDataMap::setValue(int role, Value&& value)
{
    detach();
    const int index = indexOf(role);
    if (index < 0) {
        if (value.isValid())
            d->nodes.append(role, std::forward<Value>(value));
        return;
    }
    Node& node = d->nodes[index];
    // After removeDataAt() the reference node names the next node or freed memory, so it is not
    // used again.
    if (!value.isValid() && !node.map)
        removeDataAt(index);
    else
        node.value = std::forward<Value>(value);
}

void TarnDataMap::setData(int role, const JivVariant& value)
{
    // value may be a node of this record, which the detach may leave to another thread's
    // handle: then a copy is set. Values from anywhere else are read where they are.
    if (d->nodes.holds(&value))
        setValue(role, JivVariant(value));
    else
        setValue(role, value);
}

void TarnDataMap::setData(int role, JivVariant&& value)
{
    // The copy is made through a const reference, since moving out of a record that may be shared
    // would empty the value for its other handles.
    if (d->nodes.holds(&value))
        setValue(role, JivVariant(std::as_const(value)));
    else
        setValue(role, std::move(value));
}

void TarnDataMap::setData2(int role, int role2, const JivVariant& value)
{
    // Taken before anything changes: value may lie in this map, where the detach or a growing list
    // could pull it away.
    const JivVariant v = value;
    detach();
    int index = indexOf(role);
    if (index < 0) {
        if (!v.isValid())
            return;
        // On an empty map, setData2(2005, 3, v) appends a node for 2005 with an invalid value,
        // then gives it a sub-map holding v under 3. The new node is the last, hence the index.
        appendNode(role, JivVariant());
        index = int(d->nodes.size()) - 1;
    }
    Node& node = d->nodes[index];
    if (!node.map) {
        if (!v.isValid())
            return;
        node.map = new TarnDataMap;
    }
    // After a clone this sub-map handle is the node's own, but its record can still be shared;
    // setData() detaches that one in turn.
    node.map->setData(role2, v);
    // Setting 3 to an invalid value in the example above empties the sub-map, so the handle goes,
    // and the node for 2005 too, since it has no value of its own.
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
        // Invalid values are skipped, since setData() would take them as a removal.
        if (it.value().isValid())
            setData(it.role(), it.value());
        if (!it.map())
            continue;
        // Needed when setData() was skipped above. The search comes after it because setData() may
        // have just appended the node.
        detach();
        int index = indexOf(it.role());
        if (index < 0) {
            appendNode(it.role(), JivVariant());
            index = int(d->nodes.size()) - 1;
        }
        Node& node = d->nodes[index];
        if (!node.map)
            node.map = new TarnDataMap(*it.map());
        else
            node.map->merge(*it.map());
    }
}

void TarnDataMap::clear()
{
    // A shared record is cloned even though its nodes go at once, because a derived record's other
    // fields must stay.
    detach();
    d->nodes.clear();
}

void TarnDataMap::reserve(int n)
{
    detach();
    d->nodes.reserve(n);
}

void TarnDataMap::removeDataAt(int index)
{
    if (index < 0 || index >= d->nodes.size())
        return;
    d->nodes.removeAt(index);
}

QString TarnDataMap::dump(const JivVariant& value) const
{
    switch (value.type()) {
    case JivVariant::Double:
        // Six significant digits: 1234567.0 reads 1.23457e+06.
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
    // A list that is present but empty gets past this test and writes no line.
    if (d->nodes.isNull()) {
        log(indent + QStringLiteral("(null)"));
        return;
    }
    for (const Node& node : d->nodes) {
        const char* name = Tarn::observationRoleName(node.role);
        log(QStringLiteral("%1%2: %3")
                .arg(indent, name ? QString::fromLatin1(name) : QString::number(node.role), dump(node.value)));
        if (node.map)
            node.map->dumpLines(level + 1);
    }
}
