// Object tracking: tracked pointers, tracked objects, class-named pointers, the factory
// and serializer lookups, and what a damaged or hostile archive gets.

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializationlocation.h"
#include "platform/core/serialization/jivserializertemplate.h"

#include <QTest>
#include <functional>
#include <memory>

namespace L = JivSerializationLocation;

// A small polymorphic family: shapes that may point at another shape.
struct TestShape
{
    // Constructions minus destructions over the whole family. cleanup() expects 0, so a leaked
    // shape or one deleted twice fails the test that caused it.
    static inline int alive = 0;
    TestShape() { ++alive; }
    // A copy would be destroyed without having been counted, so copying is ruled out.
    TestShape(const TestShape&) = delete;
    virtual ~TestShape() { --alive; }
    // Null means the class has no name or version of its own. The archive then writes the name
    // declared for the pointer's static type.
    virtual const JivMetaObject* jivMetaObject() const { return nullptr; }
    TestShape* next = nullptr;   // not owned
    double size = 0;
};
JIV_DECLARE_CLASS_NAME(TestShape, "TestShape")

// Multiple inheritance puts the shape part away from the start of the object, so an
// unadjusted address would be wrong.
struct TestPadding
{
    virtual ~TestPadding() = default;
    double padding[3] = {1, 2, 3};
};

struct TestCircle : TestPadding, TestShape
{
    const JivMetaObject* jivMetaObject() const override;
};
const JivMetaObject* TestCircle::jivMetaObject() const
{
    // Circles are written with this name and version 1, and a reader accepts versions up to that
    // number. The object is static because the archive gets a pointer to it.
    static constexpr JivMetaObject meta{"TestCircle", 1, true};
    return &meta;
}

struct TestSquare : TestShape
{
    // Has to be spelled out, because the constructor below suppresses the implicit default one.
    TestSquare() = default;
    // The archive constructor: an empty square for a reader to fill.
    explicit TestSquare(JivSerialization::Void) { size = -1; }
};

struct TestNotAShape
{
    // Lets typedCreation() prove that an object of the wrong kind was not even built and thrown
    // away again.
    static inline int alive = 0;
    TestNotAShape() { ++alive; }
    ~TestNotAShape() { --alive; }
};

// Writes the size, then the next shape as a tracked pointer, which pulls in the whole chain by
// recursion. A cycle still ends, because a shape already written is stored as its number alone.
// readShapeBody() must keep the same order.
template<typename Shape>
void writeShapeBody(JivGenericOutputArchive& a, const Shape& shape)
{
    a.writeDouble(shape.size);
    JivOutputArchive<>::saveTrackedPointer<TestShape>(a, shape.next);
}

// In a cycle, next may name a shape whose own body is still being read. This works because a new
// object is entered under its number before its body is filled.
template<typename Shape>
void readShapeBody(JivGenericInputArchive& a, Shape& shape)
{
    shape.size = a.readDouble();
    JivInputArchive<>::loadTrackedPointer<TestShape>(a, shape.next);
}

// The serializer templates registered below end up in these overloads. Output and input forms must
// treat the same fields in the same order; the version argument is ignored, as the layout is the
// same for all versions.
void jivSerialize(JivGenericOutputArchive& a, TestCircle& c, unsigned int) { writeShapeBody(a, c); }
void jivSerialize(JivGenericInputArchive& a, TestCircle& c, unsigned int) { readShapeBody(a, c); }
void jivSerialize(JivGenericOutputArchive& a, TestShape& s, unsigned int) { writeShapeBody(a, s); }
void jivSerialize(JivGenericInputArchive& a, TestShape& s, unsigned int) { readShapeBody(a, s); }
// Has no input counterpart: objects of this type are never read, only offered under a name the
// reader must refuse.
void jivSerialize(JivGenericOutputArchive&, TestNotAShape&, unsigned int) {}

// Registration order of the system: input serializer, output serializer, factory.
static JivSerializerTemplate<JivGenericInputArchive, TestCircle> circleIn("TestCircle");
// The writer looks its serializer up by class name at run time. Without an entry like this one,
// saving a circle would fail with code 3, as noOutputSerializer() shows for another class.
static JivSerializerTemplate<JivGenericOutputArchive, TestCircle> circleOut("TestCircle");
// TestCircle has no constructor taking Void, so the factory template must also cope with types
// that can only be default constructed.
static JivSerializationFactory::Template<TestCircle, JivSerialization::Void> circleFactory("TestCircle");
// Squares have no meta object: they are written under the base name "TestShape".
static JivSerializerTemplate<JivGenericInputArchive, TestShape> shapeIn("TestShape");
static JivSerializerTemplate<JivGenericOutputArchive, TestShape> shapeOut("TestShape");
// Registered under the base name, so reading "TestShape" creates a TestSquare. The archive itself
// never mentions squares.
static JivSerializationFactory::Template<TestSquare, JivSerialization::Void> squareFactory("TestShape");
// Makes the name known to the archive, so that refusing it for a TestShape pointer depends on the
// kind and not on a missing entry.
static JivSerializerTemplate<JivGenericOutputArchive, TestNotAShape> notAShapeOut("TestNotAShape");
static JivSerializationFactory::Template<TestNotAShape, JivSerialization::Void> notAShapeFactory("TestNotAShape");

using Builder = std::function<void(JivGenericOutputArchive&)>;
// Needed to pass builders through the columns of the data-driven tests below.
Q_DECLARE_METATYPE(Builder)

class TestJivTracking : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void nullPointer();
    void repeatedPointer();
    void cyclicGraph();
    void numberingSharedWithObjects();
    void baseNameWithoutMetaObject();
    void noOutputSerializer();
    void badPointerInput_data();
    void badPointerInput();
    void failedBodyReleasesObject();
    void referencesNeverCreate();
    void classNamedPointer();
    void trackedObjectRepeatAndAnonymous();
    void trackedObjectErrors_data();
    void trackedObjectErrors();
    void placeholderReplaced();
    void retargetAfterStore();
    void nestingIsBounded();
    void factoryMaps();
    void typedCreation();
};

// Each call gets a fresh archive, so object numbers start at 0 in every byte sequence. An
// exception thrown by the builder reaches the caller.
static QByteArray write(const Builder& build)
{
    QByteArray bytes;
    JivGenericOutputArchive archive(&bytes);
    build(archive);
    return bytes;
}

// Qt Test calls this after every test function and every data row, when the locals of the test are
// already gone. Whatever is still counted then was leaked.
void TestJivTracking::cleanup()
{
    QCOMPARE(TestShape::alive, 0);
    QCOMPARE(TestNotAShape::alive, 0);
}

void TestJivTracking::nullPointer()
{
    const QByteArray bytes = write([](auto& a) { JivOutputArchive<>::saveTrackedPointer<TestShape>(a, nullptr); });
    // A null pointer is the number -1 alone, four bytes ff, with no class name behind it.
    QCOMPARE(bytes.toHex(), QByteArray("ffffffff"));
    JivGenericInputArchive in(bytes);
    // Starts as a bogus non-null address that is never followed, so the final check proves that
    // the loader itself wrote the null.
    TestShape* shape = reinterpret_cast<TestShape*>(&in);
    // The return value tells whether a new object was created, which for a null pointer it was
    // not.
    QVERIFY(!JivInputArchive<>::loadTrackedPointer(in, shape));
    QVERIFY(!shape);
}

void TestJivTracking::repeatedPointer()
{
    TestCircle circle;
    circle.size = 2.5;
    const QByteArray bytes = write([&](auto& a) {
        JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &circle);
        JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &circle);
    });
    // id 0, "TestCircle", version 1, size, next -1; then the id alone.
    QByteArray expected;
    {
        JivGenericOutputArchive e(&expected);
        e.writeInt32(0);
        e.writeCString("TestCircle");
        e.writeUInt8(1);
        e.writeDouble(2.5);
        e.writeInt32(-1);
        e.writeInt32(0);
    }
    QCOMPARE(bytes.toHex(), expected.toHex());

    JivGenericInputArchive in(bytes);
    TestShape* first = nullptr;
    TestShape* second = nullptr;
    QVERIFY(JivInputArchive<>::loadTrackedPointer(in, first));
    // False for the repeat: second merely points at the object first already owns. A caller that
    // took ownership on every load would delete it twice.
    QVERIFY(!JivInputArchive<>::loadTrackedPointer(in, second));
    std::unique_ptr<TestShape> owner(first);
    QVERIFY(dynamic_cast<TestCircle*>(first));
    QCOMPARE(first, second);
    QCOMPARE(first->size, 2.5);
}

void TestJivTracking::cyclicGraph()
{
    TestCircle a;
    TestSquare b;
    // The circle becomes number 0 and the square number 1. The square's next is then stored as 0,
    // although the circle's body is not finished at that point.
    a.next = &b;
    b.next = &a;
    const QByteArray bytes = write([&](auto& out) { JivOutputArchive<>::saveTrackedPointer<TestShape>(out, &a); });
    JivGenericInputArchive in(bytes);
    TestShape* first = nullptr;
    JivInputArchive<>::loadTrackedPointer(in, first);
    // The archive does not free what it has read, and shapes do not own their next, so both
    // objects need an owner here.
    std::unique_ptr<TestShape> ownA(first);
    std::unique_ptr<TestShape> ownB(first->next);
    QVERIFY(dynamic_cast<TestSquare*>(first->next));
    QCOMPARE(first->next->next, first);
    QCOMPARE(in.bytesLeft(), 0);
}

// Objects and pointers draw their numbers from one sequence, in order of first writing.
void TestJivTracking::numberingSharedWithObjects()
{
    TestSquare square;
    const QByteArray bytes = write([&](auto& a) {
        // Byte arrays are saved without an identity: the same "x" further down becomes a new
        // object with a number of its own.
        JivOutputArchive<>::saveByteArray(a, "x");
        JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &square);
        JivOutputArchive<>::saveByteArray(a, "x");
    });
    JivGenericInputArchive in(bytes);
    // Read by hand, because loading through the tracking functions would hide the numbers. This is
    // the byte array: number 0, version, length 1, one character.
    QCOMPARE(in.readInt32(), 0);
    QCOMPARE(in.readUInt8(), 0);
    QCOMPARE(in.readUInt32(), 1u);
    QCOMPARE(in.readUInt8(), quint8('x'));
    QCOMPARE(in.readInt32(), 1);
    QCOMPARE(in.readCString(), QByteArray("TestShape"));
    in.readUInt8();
    in.readDouble();
    QCOMPARE(in.readInt32(), -1);
    // The second array gets 2, not 0: the array and the square before it took 0 and 1.
    QCOMPARE(in.readInt32(), 2);
}

void TestJivTracking::baseNameWithoutMetaObject()
{
    TestSquare square;
    square.size = 4;
    const QByteArray bytes = write([&](auto& a) { JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &square); });
    JivGenericInputArchive in(bytes);
    TestShape* read = nullptr;
    JivInputArchive<>::loadTrackedPointer(in, read);
    std::unique_ptr<TestShape> owner(read);
    // The class that comes back is decided by the factory registered under "TestShape", not by
    // anything stored about the square.
    QVERIFY(dynamic_cast<TestSquare*>(read));
    QCOMPARE(read->size, 4.0);
}

void TestJivTracking::noOutputSerializer()
{
    // A shape with a class name for which no serializer is registered. Falling back to the base
    // name would silently drop the real type, so the writer has to refuse it.
    struct Unknown : TestShape
    {
        const JivMetaObject* jivMetaObject() const override
        {
            static constexpr JivMetaObject meta{"TestUnknownShape", 0, true};
            return &meta;
        }
    } unknown;
    try {
        write([&](auto& a) { JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &unknown); });
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        // Code 3 belongs to the writing side; the message carries the class name, so the missing
        // registration can be found.
        QCOMPARE(e.code(), 3);
        QCOMPARE(e.message(), QStringLiteral("TestUnknownShape"));
        QCOMPARE(e.location(), QStringLiteral("JivOutputArchive:235"));
    }
}

void TestJivTracking::badPointerInput_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line");
    // Among negative numbers only -1 has a meaning, the null pointer.
    QTest::newRow("id -2") << Builder([](auto& a) { a.writeInt32(-2); }) << 1 << QString() << L::pointerId;
    // A number is either one seen before or exactly the next free one. In an empty archive that is
    // 0, so 1 would leave a gap.
    QTest::newRow("id beyond next") << Builder([](auto& a) { a.writeInt32(1); }) << 1 << QString() << L::pointerId;
    QTest::newRow("unknown class") << Builder([](auto& a) {
        a.writeInt32(0);
        a.writeCString("TestHexagon");
    }) << 2 << QStringLiteral("TestHexagon") << L::noFactory;
    // The name has a factory, but it does not make a TestShape. The outcome is the same as for an
    // unknown name.
    QTest::newRow("class of another kind") << Builder([](auto& a) {
        a.writeInt32(0);
        a.writeCString("TestNotAShape");
    }) << 2 << QStringLiteral("TestNotAShape") << L::noFactory;
    QTest::newRow("name differs in case") << Builder([](auto& a) {
        a.writeInt32(0);
        a.writeCString("testCircle");
    }) << 2 << QStringLiteral("testCircle") << L::noFactory;
    // The class declares version 1, so 2 is the first that must fail. No body follows, which shows
    // that the version is checked before the body is read; otherwise the row would end in code 1.
    QTest::newRow("version above class version") << Builder([](auto& a) {
        a.writeInt32(0);
        a.writeCString("TestCircle");
        a.writeUInt8(2);
    }) << 4 << QStringLiteral("TestCircle") << L::classVersion;
    // A class without a meta object counts as version 0, so here already 1 is too high.
    QTest::newRow("version above 0 without meta object") << Builder([](auto& a) {
        a.writeInt32(0);
        a.writeCString("TestShape");
        a.writeUInt8(1);
    }) << 4 << QStringLiteral("TestShape") << L::classVersion;
}

void TestJivTracking::badPointerInput()
{
    QFETCH(Builder, build);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, line);
    JivGenericInputArchive in(write(build));
    TestShape* shape = nullptr;
    try {
        JivInputArchive<>::loadTrackedPointer(in, shape);
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(e.message(), message);
        QCOMPARE(e.line(), line);
        QCOMPARE(e.sourceName(), QStringLiteral("JivInputArchive"));
    }
    // The target must stay null even in the version rows, where the class name was valid and an
    // object could already exist.
    QVERIFY(!shape);
}

// An object whose version or body cannot be read is released, not leaked or handed out.
void TestJivTracking::failedBodyReleasesObject()
{
    TestCircle circle;
    TestSquare square;
    // Gives the circle a nested object, so that some cuts fall inside the square while the circle
    // is itself half read. Both must then be released.
    circle.next = &square;
    QByteArray bytes = write([&](auto& a) { JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &circle); });
    // The two originals above are alive throughout, so this is 2 and not 0.
    const int before = TestShape::alive;
    // Tries every shorter length, from an empty archive to one byte missing. The cuts hit the
    // number, the class name, the version and the body of both shapes.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        JivGenericInputArchive in(bytes.left(cut));
        TestShape* shape = nullptr;
        QVERIFY_THROWS_EXCEPTION(JivSerializationException, JivInputArchive<>::loadTrackedPointer(in, shape));
        QVERIFY(!shape);
        QCOMPARE(TestShape::alive, before);
    }
}

// A non-owning reference may only name an object read before; a number that would make a
// new object is refused before anything is constructed.
void TestJivTracking::referencesNeverCreate()
{
    TestSquare square;
    const QByteArray bytes = write([&](auto& a) {
        JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &square);
        JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &square);
        JivOutputArchive<>::saveTrackedPointer<TestShape>(a, nullptr);
    });
    JivGenericInputArchive in(bytes);
    TestShape* owner = nullptr;
    JivInputArchive<>::loadTrackedPointer(in, owner);
    std::unique_ptr<TestShape> own(owner);
    TestShape* reference = nullptr;
    // The second entry is number 0 again, which the reader already knows, so the reference
    // resolves to the object that own holds.
    JivInputArchive<>::loadTrackedReference(in, reference);
    QCOMPARE(reference, owner);
    // Null is allowed for a reference too, since it creates nothing.
    JivInputArchive<>::loadTrackedReference(in, reference);
    QVERIFY(!reference);

    // The first mention of an object, read as a reference.
    JivGenericInputArchive fresh(bytes);
    try {
        JivInputArchive<>::loadTrackedReference(fresh, reference);
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), 1);
        QCOMPARE(e.line(), L::pointerId);
    }
    // The original and the one read from the first archive; the refused reference added none.
    QCOMPARE(TestShape::alive, 2);
    QCOMPARE(fresh.bytesLeft(), bytes.size() - 4);   // only the number was read
}

void TestJivTracking::classNamedPointer()
{
    TestCircle circle;
    circle.size = 1;
    const QByteArray bytes = write([&](auto& a) {
        JivOutputArchive<>::saveUntrackedPointer<TestShape>(a, &circle);
        JivOutputArchive<>::saveUntrackedPointer<TestShape>(a, nullptr);
        JivOutputArchive<>::saveUntrackedPointer<TestShape>(a, &circle);
    });
    JivGenericInputArchive in(bytes);
    // Class-named pointers carry no number: each is written in full.
    TestShape* a = nullptr;
    // Preset to a valid shape, so that the later check shows the null overwriting it.
    TestShape* b = &circle;
    TestShape* c = nullptr;
    JivInputArchive<>::loadUntrackedPointer(in, a);
    JivInputArchive<>::loadUntrackedPointer(in, b);
    JivInputArchive<>::loadUntrackedPointer(in, c);
    std::unique_ptr<TestShape> ownA(a), ownC(c);
    // The same circle written twice comes back as two separate objects, each with its own owner.
    // Sharing and cycles are therefore lost with this form of pointer.
    QVERIFY(a && c && a != c);
    QVERIFY(!b);
    QCOMPARE(c->size, 1.0);
    // Nothing is recorded, so these objects cannot be the target of a later tracked pointer
    // either.
    QVERIFY(in.trackedRecords().size() == 0);

    JivGenericInputArchive unknown(write([](auto& o) { o.writeCString("TestHexagon"); }));
    try {
        // Reusing a is harmless: ownA keeps the earlier object whatever happens to this variable.
        JivInputArchive<>::loadUntrackedPointer(unknown, a);
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), 2);
        QCOMPARE(e.message(), QStringLiteral("TestHexagon"));
        QCOMPARE(e.line(), L::noFactory);
    }
}

void TestJivTracking::trackedObjectRepeatAndAnonymous()
{
    const int value = 42;
    auto body = [&](JivGenericOutputArchive& a) { a.writeInt32(value); };
    const QByteArray bytes = write([&](auto& a) {
        // The address of value is the identity. The second call finds it already written and
        // stores the number 0 alone, without running body again.
        JivOutputArchive<>::saveTrackedObject(a, &value, std::any(), body);
        JivOutputArchive<>::saveTrackedObject(a, &value, std::any(), body);
        // Without identity every write is a new object, even of the same value.
        JivOutputArchive<>::saveTrackedObject(a, nullptr, std::any(), body);
        JivOutputArchive<>::saveTrackedObject(a, nullptr, std::any(), body);
    });
    JivGenericInputArchive in(bytes);
    int targets[4] = {0, -7, 0, 0};
    auto read = [](JivGenericInputArchive& a, int& t) { t = a.readInt32(); };
    // Like the pointer loader, this returns true when the object's contents were read and false
    // for a repeat.
    QVERIFY(JivInputArchive<>::loadTrackedObject(in, targets[0], read));
    QVERIFY(!JivInputArchive<>::loadTrackedObject(in, targets[1], read));
    QVERIFY(JivInputArchive<>::loadTrackedObject(in, targets[2], read));
    QVERIFY(JivInputArchive<>::loadTrackedObject(in, targets[3], read));
    QCOMPARE(targets[0], 42);
    QCOMPARE(targets[1], -7);   // a repeat leaves the target as it was
    QCOMPARE(targets[2], 42);
    QCOMPARE(targets[3], 42);
    // Four writes but three objects: the numbers stored are 0, 0, 1 and 2.
    QCOMPARE(in.trackedCount(), 3);
}

void TestJivTracking::trackedObjectErrors_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<bool>("pointerFirst");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("line");
    // An object is always there, so unlike a pointer it has no null form and -1 is refused.
    QTest::newRow("id -1") << Builder([](auto& a) { a.writeInt32(-1); }) << false << 1 << L::objectId;
    QTest::newRow("id beyond next") << Builder([](auto& a) { a.writeInt32(3); }) << false << 1 << L::objectId;
    QTest::newRow("version 1") << Builder([](auto& a) {
        a.writeInt32(0);
        a.writeUInt8(1);
    }) << false << 4 << L::marker;
    // A pointer made a shape numbered 0; an int cannot replace it.
    QTest::newRow("object of another kind than its placeholder") << Builder([](auto& a) {
        TestSquare square;
        JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &square);
        // Number 0 comes again, this time as a full object with version byte and contents, because
        // so far it has been written only through a pointer.
        a.writeInt32(0);
        a.writeUInt8(0);
        a.writeInt32(5);
    }) << true << 1 << L::objectId;
}

void TestJivTracking::trackedObjectErrors()
{
    QFETCH(Builder, build);
    QFETCH(bool, pointerFirst);
    QFETCH(int, code);
    QFETCH(int, line);
    JivGenericInputArchive in(write(build));
    TestShape* shape = nullptr;
    if (pointerFirst)
        JivInputArchive<>::loadTrackedPointer(in, shape);
    // The shape is still the caller's when the replacement is refused, so it is owned here before
    // the failing call; otherwise the exception would leak it.
    std::unique_ptr<TestShape> owner(shape);
    int target = 0;
    try {
        JivInputArchive<>::loadTrackedObject(in, target, [](JivGenericInputArchive& a, int& t) { t = a.readInt32(); },
                                             "TestValue");
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(e.line(), line);
        // The name passed to loadTrackedObject() appears in the message for a version error; the
        // code 1 rows carry no message.
        QCOMPARE(e.message(), code == 4 ? QStringLiteral("TestValue") : QString());
    }
}

// A pointer read before its object: the placeholder made for it is replaced by the object
// read later, and the pointer is re-aimed.
void TestJivTracking::placeholderReplaced()
{
    TestSquare square;
    square.size = 3;
    const QByteArray bytes = write([&](auto& a) {
        JivOutputArchive<>::saveTrackedPointer<TestShape>(a, &square);
        // The same address as the pointer above gives the same number. The object is nevertheless
        // written in full, since the archive has met it only through a pointer; a second full
        // write would be a repeat.
        JivOutputArchive<>::saveTrackedObject(a, static_cast<const void*>(&square), std::any(),
                                              [&](JivGenericOutputArchive& o) { o.writeDouble(7); });
    });
    JivGenericInputArchive in(bytes);
    // Must stay in place until the object is read: the archive keeps the address of this variable
    // to re-aim it. It gets no owner, because the archive itself deletes the placeholder.
    TestShape* pointer = nullptr;
    JivInputArchive<>::loadTrackedPointer(in, pointer);
    // The original square and the placeholder.
    QCOMPARE(TestShape::alive, 2);
    TestSquare target;
    QVERIFY(JivInputArchive<>::loadTrackedObject(in, target, [](JivGenericInputArchive& a, TestSquare& t) {
        t.size = a.readDouble();
    }));
    // The pointer variable was not passed to the second load, yet it now points at target.
    QCOMPARE(pointer, static_cast<TestShape*>(&target));
    QCOMPARE(target.size, 7.0);
    QCOMPARE(TestShape::alive, 2);   // the placeholder is gone
}

void TestJivTracking::retargetAfterStore()
{
    const QByteArray bytes = write([](auto& a) {
        for (int i = 0; i < 3; ++i)
            JivOutputArchive<>::saveTrackedObject(a, nullptr, std::any(), [i](JivGenericOutputArchive& o) { o.writeInt32(i); });
    });
    JivGenericInputArchive in(bytes);
    std::vector<int> stored;
    // Growing the vector would move the elements and leave the archive with addresses that are no
    // longer valid, so the space is reserved before the first address is handed over.
    stored.reserve(3);
    for (int i = 0; i < 3; ++i) {
        // Remembers how far the records reach, so that retarget() touches only those made by the
        // load that follows.
        const auto mark = JivInputArchive<>::mark(in);
        int temporary = -1;
        JivInputArchive<>::loadTrackedObject(in, temporary, [](JivGenericInputArchive& a, int& t) { t = a.readInt32(); });
        stored.push_back(temporary);
        // The record still points at temporary, which dies at the end of this round. It has to be
        // aimed at the stored copy now, or later references to this number would dangle.
        JivInputArchive<>::retarget(in, mark, &temporary, &stored.back());
    }
    for (int i = 0; i < 3; ++i)
        QCOMPARE(in.trackedRecords()[size_t(i)].as<int>(), &stored[size_t(i)]);

    // An object read by a protocol of the caller's own takes the next number.
    TestSquare own;
    // The three loads took 0, 1 and 2, so the next number is 3.
    QCOMPARE(JivInputArchive<>::addRecord<TestShape>(in, &own, true), 3);
    QCOMPARE(in.trackedRecords()[3].as<TestShape>(), static_cast<TestShape*>(&own));
}

// Chains of pointers deeper than the limit end in code 1 instead of exhausting the stack.
void TestJivTracking::nestingIsBounded()
{
    std::vector<std::unique_ptr<TestSquare>> chain;
    // One shape more than the limit, each reached through the next of the one before, so that
    // reading has to go one level too deep.
    for (int i = 0; i < JivGenericInputArchive::maxNesting + 1; ++i) {
        chain.push_back(std::make_unique<TestSquare>());
        if (i > 0)
            chain[size_t(i - 1)]->next = chain.back().get();
    }
    // Writing the chain succeeds; the limit is expected on the reading side.
    const QByteArray bytes = write([&](auto& a) { JivOutputArchive<>::saveTrackedPointer<TestShape>(a, chain.front().get()); });
    JivGenericInputArchive in(bytes);
    TestShape* read = nullptr;
    try {
        JivInputArchive<>::loadTrackedPointer(in, read);
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), 1);
        QCOMPARE(e.line(), L::nesting);
    }
    QVERIFY(!read);
    // Only the originals are left: the shapes created on the way down were all released when the
    // exception passed through them.
    QCOMPARE(TestShape::alive, int(chain.size()));
}

void TestJivTracking::factoryMaps()
{
    using F = JivSerializationFactory;
    QCOMPARE(F::factory<JivSerialization::Void>("TestCircle"), static_cast<F*>(&circleFactory));
    // Names must match to the last character; even a trailing space makes another name.
    QVERIFY(!F::factory<JivSerialization::Void>("TestCircle "));
    // Each constructor argument type has its own map, so the circle, registered for Void, is not
    // found under the archive.
    QVERIFY(!F::factory<JivGenericInputArchive>("TestCircle"));
    {
        // A later registration wins in its own map only; removal takes it out by pointer.
        F::Template<TestSquare, JivGenericInputArchive> later("TestCircle");
        QCOMPARE(F::factory<JivGenericInputArchive>("TestCircle"), static_cast<F*>(&later));
        QCOMPARE(F::factory<JivSerialization::Void>("TestCircle"), static_cast<F*>(&circleFactory));
        // With both maps holding the name, the factory that constructs from the archive is
        // preferred to the one for Void.
        QCOMPARE(F::readerFactory("TestCircle"), static_cast<F*>(&later));
        {
            F::Template<TestSquare, JivSerialization::Void> replacement("TestCircle");
            QCOMPARE(F::factory<JivSerialization::Void>("TestCircle"), static_cast<F*>(&replacement));
        }
        // The earlier registration does not come back: replacing overwrote it, and removal erased
        // the entry.
        QVERIFY(!F::factory<JivSerialization::Void>("TestCircle"));
    }
    QVERIFY(!F::factory<JivGenericInputArchive>("TestCircle"));
    // The registration destroyed above took the name with it; restore it for the other tests.
    F::enter(F::map<JivSerialization::Void>(), "TestCircle", &circleFactory);
    QVERIFY(F::factory<JivSerialization::Void>("TestCircle"));
}

void TestJivTracking::typedCreation()
{
    JivSerialization::Void v;
    // Returns a raw pointer the caller owns, already converted to the requested base type, or null
    // when that is impossible.
    std::unique_ptr<TestShape> circle(JivSerializationFactory::create<TestShape, JivSerialization::Void>("TestCircle", v));
    QVERIFY(circle);
    QVERIFY(dynamic_cast<TestCircle*>(circle.get()));
    // The shape part of a circle does not start the object: the pointer must be adjusted.
    QVERIFY(static_cast<void*>(circle.get()) != dynamic_cast<void*>(circle.get()));
    // The wrong kind is never constructed.
    QVERIFY(!(JivSerializationFactory::create<TestShape, JivSerialization::Void>("TestNotAShape", v)));
    // Null alone would not show this: the object could have been built, found unsuitable and
    // deleted.
    QCOMPARE(TestNotAShape::alive, 0);
    QVERIFY(!(JivSerializationFactory::create<TestShape, JivSerialization::Void>("TestHexagon", v)));
}

// Nothing here uses GUI classes, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestJivTracking)
#include "tst_jivtracking.moc"
