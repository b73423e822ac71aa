/*
 * TarnDataMap: the role-keyed value store on which every observation, class description
 * and output description is built.
 *
 * Concept: an ordered list of nodes; each node holds an int data role (Tarn::
 * ObservationDataRole), a JivVariant value and, optionally, a nested map of its own (its
 * sub-map), which carries per-role details such as the defect count of each class under
 * Tarn::DefectCountRole. A node with an invalid value exists only to carry a sub-map.
 * Nodes keep their order: a new role is appended, replacing a value keeps the node's
 * place, removing a node moves the ones behind it up. Lookups search from the last node
 * to the first, so of nodes repeating a role (only an archive can produce them) the last
 * one answers.
 *
 * Sharing (copy-on-write): a map is a handle to a reference-counted record (never null).
 * Copies share the record; every modifying operation detaches first, also when the new
 * value equals the old one, by cloning the record through its virtual clone(), so that a
 * derived record (an observation) is copied whole. Getters never detach. Copying a
 * record copies the node list one level deep: each copied node gets a new sub-map handle
 * that shares the sub-map's record. Derived classes bring records derived from
 * TarnDataMap::Data and adopt them with TarnDataMap(Data*).
 *
 * Ownership and validity: a node owns its sub-map. A node pointer from find(), a sub-map
 * pointer from dataMap() or an iterator's map(), an iterator and an entry stay valid only
 * until the map they came from is next modified or destroyed. What they reach belongs to
 * a record other copies may share: it is read there and changed only through the map's
 * own operations (setData2 for a value of a sub-map).
 *
 * Memory: the nodes lie in one block of their own (NodeList), allocated with the first
 * node for eight, grown by doubling and freed with the last node (a block reserved for
 * nodes that never came goes with the record), so an empty map costs one small record. A reader that knows how many roles it is about to set reserves room
 * for them and so makes one allocation per map. Nodes are relocatable: the block grows
 * in place where it can, and removing a node moves the ones behind as bytes.
 *
 * Archive form: the data-map body, written and read by TarnDataMapArchive and embedded
 * in every archived observation and description.
 *
 * Thread safety: the count is atomic; copies may live and be modified in different
 * threads, and one record may be read from several threads at once. One map object is
 * not modified while another thread uses that same object; nothing here locks.
 */
#ifndef TARNDATAMAP_H
#define TARNDATAMAP_H

#include "core/tarncore_global.h"

#include "platform/core/jivsharedd.h"
#include "platform/core/jivvariant.h"

#include <QString>

class TarnDataMapArchive;

class TARNCORE_EXPORT TarnDataMap
{
public:
    struct Node;
    class NodeList;

    struct TARNCORE_EXPORT Node
    {
        Node() = default;
        Node(int role, const JivVariant& value);
        Node(int role, JivVariant&& value) noexcept;
        // The copy gets a new sub-map handle that shares the source's sub-map record.
        Node(const Node& other);
        Node& operator=(const Node& other);
        // Moves hand the sub-map over. A node is also relocatable: the node list moves
        // nodes as bytes (a value is relocatable, the sub-map an owning pointer).
        Node(Node&& other) noexcept;
        Node& operator=(Node&& other) noexcept;
        ~Node();

        int role = 0;
        JivVariant value;
        TarnDataMap* map = nullptr;  // owned; null when the node has no sub-map
    };

    // The nodes of one record, in one block (see Memory above). Null until the first
    // node and again after the last one goes; an archive may make a present, empty list.
    class TARNCORE_EXPORT NodeList
    {
    public:
        NodeList() noexcept = default;
        // A copy with the source's room, so that a copy made to be written grows no sooner
        // than its source did.
        NodeList(const NodeList& other);
        NodeList& operator=(const NodeList&) = delete;
        ~NodeList();
        void swap(NodeList& other) noexcept;

        bool isNull() const noexcept { return !_present; }
        qsizetype size() const noexcept { return _size; }
        qsizetype capacity() const noexcept { return _capacity; }
        bool isEmpty() const noexcept { return _size == 0; }
        const Node* constData() const noexcept { return _nodes; }
        const Node* begin() const noexcept { return _nodes; }
        const Node* end() const noexcept { return _nodes + _size; }
        const Node& at(qsizetype i) const noexcept { return _nodes[i]; }
        const Node& operator[](qsizetype i) const noexcept { return _nodes[i]; }
        Node& operator[](qsizetype i) noexcept { return _nodes[i]; }
        Node& last() noexcept { return _nodes[_size - 1]; }
        // True when p points into this list's block (and so moves when the block grows).
        bool holds(const void* p) const noexcept;

        // Room for n nodes in all; never shrinks, leaves a null list null.
        void reserve(int n);
        // A node made in place at the end; the list becomes present. The arguments may
        // come from this list.
        Node& append(int role, const JivVariant& value);
        Node& append(int role, JivVariant&& value);
        Node& append(Node&& node);
        // Makes the list present with no node (an archive's empty list).
        void makePresent() noexcept { _present = true; }
        // Removes the node at i; the last one gone, the list is freed and null again.
        void removeAt(int i);
        // Destroys every node, frees the block; the list is null.
        void clear();

    private:
        // Room for at least needed nodes, doubling.
        void grow(int needed);
        template<class... Args>
        Node& emplace(Args&&... args);

        Node* _nodes = nullptr;
        int _size = 0;
        int _capacity = 0;
        bool _present = false;
    };

    // The shared record. Derived records override clone() to copy their own fields too.
    class TARNCORE_EXPORT Data : public JivSharedD
    {
    public:
        Data();
        Data(const Data& other);
        Data& operator=(const Data&) = delete;
        ~Data() override;
        // A new record of the same dynamic kind copied from this one (count 1).
        virtual Data* clone() const;
        // Replaces the node list by a copy of other's (the base part of an assignment).
        void assignFrom(const Data& other);

        // Null exactly while the map has no node (or after an archive gave an empty list).
        NodeList nodes;
    };

    class TARNCORE_EXPORT iterator
    {
    public:
        iterator() = default;
        explicit iterator(const Node* node) : _node(node) {}

        int role() const { return _node->role; }
        const JivVariant& value() const { return _node->value; }
        const TarnDataMap* map() const { return _node->map; }
        const Node* node() const { return _node; }

        iterator& operator++()
        {
            ++_node;
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++_node;
            return before;
        }
        bool operator==(const iterator& other) const { return _node == other._node; }
        bool operator!=(const iterator& other) const { return _node != other._node; }

    private:
        const Node* _node = nullptr;
    };

    // One node reached by role; indexing it again by a second role reaches a value of
    // its sub-map. A null entry stands for an absent role.
    class TARNCORE_EXPORT Entry
    {
    public:
        Entry() = default;
        explicit Entry(const Node* node) : _node(node) {}

        bool isNull() const { return !_node; }
        // A copy of the value; invalid for a null entry.
        JivVariant operator*() const { return _node ? _node->value : JivVariant(); }
        // The value; null for a null entry.
        const JivVariant* operator->() const { return _node ? &_node->value : nullptr; }
        Entry operator[](int role2) const;

    private:
        const Node* _node = nullptr;
    };

    TarnDataMap();
    TarnDataMap(const TarnDataMap& other) noexcept;
    TarnDataMap& operator=(const TarnDataMap& other);
    // Adopts a record made by a derived class (its count as created, 1).
    explicit TarnDataMap(Data* data);
    ~TarnDataMap();

    // Reading; none of these detaches.
    JivVariant data(int role) const;
    bool hasData(int role) const;
    const Node* find(int role) const;
    const TarnDataMap* dataMap(int role) const;
    JivVariant data2(int role, int role2) const;
    bool isEmpty() const { return d->nodes.isNull(); }
    // The number of nodes.
    int count() const { return int(d->nodes.size()); }
    iterator begin() const;
    iterator end() const;
    iterator begin(int role) const;
    iterator end(int role) const;
    Entry operator[](int role) const { return Entry(find(role)); }

    // Modifying; each detaches first.
    // An invalid value removes a node without sub-map and clears the value of one with.
    void setData(int role, const JivVariant& value);
    // The same, taking the value over.
    void setData(int role, JivVariant&& value);
    // The value of role2 in the sub-map of role; the sub-map (and a node that carried
    // only it) goes away again when it is left empty.
    void setData2(int role, int role2, const JivVariant& value);
    // Takes every valid value of other and merges its sub-maps in, recursively; never
    // removes a node; roles new to this map are appended in other's order.
    void merge(const TarnDataMap& other);
    void clear();
    // Room for n nodes in all, for a reader about to set that many roles; detaches, and
    // changes nothing a reader of the map can see.
    void reserve(int n);

    // The text of one value for dump(): doubles %g, bools, ints, else "0x" + type id.
    QString dump(const JivVariant& value) const;
    // Writes the map to the log (module "TarnCore", debug level), one line per node,
    // sub-maps indented by two more spaces per level.
    void dump(int level = 0) const;

    // True when both share one record.
    bool isSharedWith(const TarnDataMap& other) const { return d == other.d; }
    // The address of the shared record: equal for handles that share it (archives track
    // values by it).
    const void* identity() const noexcept { return d; }
    bool isDetached() const { return !d->isShared(); }

protected:
    // Makes the record this handle's own, cloning it when it is shared.
    void detach();
    // Removes the node at index from a detached record; an index outside is ignored.
    void removeDataAt(int index);

    // A new reference to other's record, for a handle that is to share it.
    static Data* sharedRecordOf(const TarnDataMap& other)
    {
        other.d->ref();
        return other.d;
    }
    // Replaces this handle's record by data (taken over); the old one is released after.
    void adoptRecord(Data* data)
    {
        Data* old = d;
        d = data;
        old->release();
    }

    template<class D>
    D* dataAs() const { return static_cast<D*>(d); }
    // The record after detach(), for setters of derived classes.
    template<class D>
    D* detachedDataAs()
    {
        detach();
        return static_cast<D*>(d);
    }

private:
    friend class TarnDataMapArchive;
    friend class TarnObservationArchive;

    int indexOf(int role) const;
    template<class Value>
    void setValue(int role, Value&& value);
    Node& appendNode(int role, const JivVariant& value);
    void dumpLines(int level) const;

    // Mutable so that the few const members that may replace their object's record (the
    // image observation's lazy read) stay well-defined on const objects.
    mutable Data* d;
};

#endif // TARNDATAMAP_H
