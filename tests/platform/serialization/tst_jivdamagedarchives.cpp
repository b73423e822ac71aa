// Archives from files and peers may be cut short or damaged. A realistic archive (a small
// graph of configured objects carrying values of every kind) is read back cut at every
// byte and with every byte altered: each read must end in success or in a
// JivSerializationException, never in a crash, a hang or a leak. Runs without a
// QGuiApplication, as the engine server does.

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

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTest>
#include <memory>

// A configured object with owned children and a non-owning reference to another node.
class TestNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant payload READ payload WRITE setPayload)
    Q_PROPERTY(int weight READ weight WRITE setWeight)

public:
    // Number of nodes now in existence. QObject cannot be copied, so the constructor and
    // destructor see every node, and a value other than 0 after a read has been cleaned up means a
    // leak.
    static inline int alive = 0;
    TestNode() { ++alive; }
    ~TestNode() override { --alive; }
    virtual const JivMetaObject* jivMetaObject() const;

    QVariant payload() const { return _payload; }
    void setPayload(const QVariant& v) { _payload = v; }
    int weight() const { return _weight; }
    void setWeight(int v) { _weight = v; }

    QList<TestNode*> children;   // owned (QObject children)
    TestNode* peer = nullptr;    // not owned
    // Targets with a label. The pointers are not owned and may be null, so a target has to be kept
    // alive by something else, here the children list of its parent.
    QList<QPair<TestNode*, QString>> links;

private:
    QVariant _payload;
    int _weight = 0;
};

const JivMetaObject* TestNode::jivMetaObject() const
{
    // Static storage keeps the returned pointer valid for the whole run, and all nodes share the
    // one descriptor.
    static constexpr JivMetaObject meta{"TestNode", 0, true};
    return &meta;
}

// The write order (version byte, children, peer, links, properties) is the format. The reading
// overload below takes the parts in the same order, so a change to one has to be made in both.
void jivSerialize(JivGenericOutputArchive& a, TestNode& node, unsigned int)
{
    a.writeUInt8(0);
    a.writeInt32(qint32(node.children.size()));
    // Children go before peer and links, so links that point to them find them already in the
    // archive.
    for (TestNode* child : node.children)
        JivOutputArchive<>::saveTrackedPointer<TestNode>(a, child);
    JivOutputArchive<>::saveTrackedPointer<TestNode>(a, node.peer);
    JivSerialization::saveVersionedValue(a, node.links);
    JivSerialization::saveProperties(a, &node);
}

void jivSerialize(JivGenericInputArchive& a, TestNode& node, unsigned int)
{
    JivSerialization::loadVersionByte(a);
    const qint32 count = a.readInt32();
    // Refuses a negative count, or one that would need more than the remaining bytes at 4 bytes
    // per child, before the loop starts. A damaged count thus cannot drive the loop far past the
    // data.
    a.checkCount(count, 4, "TestNode", 1);
    for (qint32 i = 0; i < count; ++i) {
        TestNode* child = nullptr;
        // Only an object made by this read can become a child: a number naming an object
        // read before (an ancestor in a hostile archive) must not be adopted.
        if (!JivInputArchive<>::loadTrackedPointer(a, child) && child)
            throw JivSerializationException(1, QString(), "TestNode", 2);
        // A null child is accepted but not stored, so children holds no null pointers after
        // loading.
        if (!child)
            continue;
        // From here on the parent deletes the child. If a later part of the archive throws,
        // destroying the parent is enough to free the children adopted so far.
        child->setParent(&node);
        node.children.append(child);
    }
    // peer is not owned, so it is loaded as a reference and gets no parent here, unlike the
    // children above.
    JivInputArchive<>::loadTrackedReference(a, node.peer);
    JivSerialization::loadVersionedValue(a, node.links);
    JivSerialization::loadProperties(a, node);
}

// These static objects register the reader, the writer and the factory before the first test runs.
// They use the same class name as the descriptor returned by jivMetaObject().
static JivSerializerTemplate<JivGenericInputArchive, TestNode> nodeIn("TestNode");
static JivSerializerTemplate<JivGenericOutputArchive, TestNode> nodeOut("TestNode");
static JivSerializationFactory::Template<TestNode, JivSerialization::Void> nodeFactory("TestNode");

static QImage testImage()
{
    // Unequal sides and a single red pixel off the centre column make a transposed image, or one
    // mirrored left to right, compare unequal.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setPixel(2, 1, qRgb(255, 0, 0));
    return image;
}

// The archive: a root with two children; values of every supported kind on the nodes.
static QByteArray richArchive()
{
    TestNode root;
    root.setObjectName(QStringLiteral("root"));
    auto* a = new TestNode;
    auto* b = new TestNode;
    // Each child is entered twice: setParent() makes the root on the stack delete it when this
    // function returns, and the children list is what jivSerialize() writes.
    a->setParent(&root);
    b->setParent(&root);
    root.children = {a, b};
    a->setObjectName(QStringLiteral("a"));
    b->setObjectName(QStringLiteral("b"));
    // References to objects met before (an ancestor, an earlier sibling) are numbers alone.
    a->peer = &root;
    b->peer = a;
    // The last entry has neither target nor label, so null references and null strings are in the
    // archive too.
    root.links = {{a, QStringLiteral("image")}, {b, QStringLiteral("edges")}, {nullptr, QString()}};
    root.setWeight(3);
    root.setPayload(QVariantMap{
        {QStringLiteral("list"), QVariantList{1, 2.5, true, QStringLiteral("s"), QVariant()}},
        {QStringLiteral("strings"), QStringList{QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\x02", 3)},
        {QStringLiteral("when"), QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9), Qt::UTC)},
        {QStringLiteral("rect"), QRectF(1, 2, 3, 4)},
        {QStringLiteral("big"), qint64(1) << 50},
    });
    // These two payloads are the program's own variant types wrapped in a QVariant, beside the
    // plain Qt types used on the root.
    a->setPayload(QVariant::fromValue(JivVariantList{JivVariant(7), JivVariant(QStringLiteral("v"))}));
    b->setPayload(QVariant::fromValue(JivVariant(2.5)));
    // TestNode declares no property of this name, so Qt makes a dynamic one, which is archived
    // after the declared ones.
    b->setProperty("dynamic", QSize(5, 6));

    QByteArray bytes;
    JivGenericOutputArchive out(&bytes);
    JivOutputArchive<>::saveTrackedPointer<TestNode>(out, &root);
    return bytes;
}

// Reads the archive; returns whether it was read completely.
static bool readArchive(const QByteArray& bytes, QString* failure = nullptr)
{
    // A refused archive is an expected result and gives false with failure left empty. A message
    // is set in failure for the two outcomes that are not allowed: a foreign exception, or a root
    // pointer that was set although the read threw.
    JivGenericInputArchive in(bytes);
    TestNode* root = nullptr;
    try {
        JivInputArchive<>::loadTrackedPointer(in, root);
    } catch (const JivSerializationException&) {
        // After an exception the caller has no complete object to take over, so the pointer must
        // still be null. Freeing the partly built nodes is up to the loading code, and the callers
        // check it through TestNode::alive.
        if (root && failure)
            *failure = QStringLiteral("pointer set after an exception");
        return false;
    } catch (const std::exception& e) {
        if (failure)
            *failure = QStringLiteral("foreign exception: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    // Deletes the children as well, through their QObject parent. An altered archive may also read
    // successfully as a null root, which delete accepts.
    delete root;
    return true;
}

// A pixmap value as a GUI process writes it: a tracked object holding tracked XPM bytes.
static QVariant loadedPixmap(const QByteArray& xpm)
{
    QByteArray bytes;
    {
        // The archive is built by hand in the order load() expects: the type tag first, then the
        // tracked object, whose body is written by the callback. The scope ends the writer before
        // the bytes are read.
        JivGenericOutputArchive out(&bytes);
        out.writeInt32(65);
        JivOutputArchive<>::saveTrackedObject(out, nullptr, std::any(),
                                              [&](JivGenericOutputArchive& a) { JivOutputArchive<>::saveByteArray(a, xpm); });
    }
    JivGenericInputArchive in(bytes);
    QVariant value;
    JivSerialization::load(in, value);
    return value;
}

// The tests share one archive, built once and then only copied or read. Each damaged variant goes
// through readArchive(), and the count of living nodes is compared with 0 afterwards.
class TestJivDamagedArchives : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void completeArchiveReads();
    void truncatedAtEveryByte();
    void alteredAtEveryByte();
    void pixmapWithoutGui();
    void xpmPromisingMorePixelsThanItHolds();
    void hugeCounts_data();
    void hugeCounts();

private:
    QByteArray _bytes;
};

void TestJivDamagedArchives::initTestCase()
{
    _bytes = richArchive();
    // The source graph must be gone already, or each later leak check would start from a wrong
    // count.
    QCOMPARE(TestNode::alive, 0);
}

// Qt Test calls this after every test function and data row, so a leak is reported next to the
// test that caused it.
void TestJivDamagedArchives::cleanup()
{
    QCOMPARE(TestNode::alive, 0);
}

// The baseline for the damage tests: the undamaged archive has to load in full, or a refusal of a
// cut one would prove nothing.
void TestJivDamagedArchives::completeArchiveReads()
{
    JivGenericInputArchive in(_bytes);
    TestNode* object = nullptr;
    QVERIFY(JivInputArchive<>::loadTrackedPointer(in, object));
    // Takes ownership before the next checks, because a failing QVERIFY or QCOMPARE returns from
    // the function and would otherwise leak the graph.
    std::unique_ptr<TestNode> root(object);
    QVERIFY(root);
    QCOMPARE(in.bytesLeft(), 0);
    QCOMPARE(root->children.size(), 2);
    TestNode* a = root->children[0];
    TestNode* b = root->children[1];
    QCOMPARE(a->objectName(), QStringLiteral("a"));
    // Compares addresses, not contents: a reference has to lead back to the very node that was
    // read, not to a second copy of it.
    QCOMPARE(a->peer, root.get());
    QCOMPARE(b->peer, a);
    QCOMPARE(root->links.size(), 3);
    QCOMPARE(root->links[0].first, a);
    QCOMPARE(root->links[1], (QPair<TestNode*, QString>(b, QStringLiteral("edges"))));
    QCOMPARE(root->weight(), 3);
    const QVariantMap payload = root->payload().toMap();
    QCOMPARE(payload.value(QStringLiteral("bytes")).toByteArray(), QByteArray("\x00\x01\x02", 3));
    QCOMPARE(payload.value(QStringLiteral("big")).toLongLong(), qint64(1) << 50);
    QCOMPARE(a->payload().value<JivVariantList>().size(), 2);
    QCOMPARE(b->payload().value<JivVariant>().value<double>(), 2.5);
    QCOMPARE(b->property("dynamic"), QVariant(QSize(5, 6)));
}

void TestJivDamagedArchives::truncatedAtEveryByte()
{
    // Runs from the empty archive to the one lacking its last byte. The full length is left out
    // because it would load. As the complete read leaves no bytes over, each shorter one has to be
    // refused.
    for (int cut = 0; cut < _bytes.size(); ++cut) {
        QString failure;
        QVERIFY2(!readArchive(_bytes.left(cut), &failure), qPrintable(QStringLiteral("cut at %1").arg(cut)));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Checked inside the loop, so that a leak is found at the cut that caused it.
        QCOMPARE(TestNode::alive, 0);
    }
}

void TestJivDamagedArchives::alteredAtEveryByte()
{
    Jiv::LogCapture quiet;   // damaged tags warn
    for (int at = 0; at < _bytes.size(); ++at) {
        // The values set no bits, the lowest, all but the highest, the highest alone, and all. In
        // the last byte of a little-endian count they make it huge or negative, or switch the
        // UTF-16 mark of a string: 02 00 00 00 becomes 0xff000002 with 0xff.
        for (char value : {char(0x00), char(0x01), char(0x7f), char(0x80), char(0xff)}) {
            // Writing the same value would leave the archive undamaged.
            if (_bytes[at] == value)
                continue;
            QByteArray damaged = _bytes;
            damaged[at] = value;
            QString failure;
            // The result is ignored on purpose. A changed byte inside a plain number, such as
            // weight, still gives a readable archive with another value.
            readArchive(damaged, &failure);
            QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("byte %1: %2").arg(at).arg(failure)));
            QCOMPARE(TestNode::alive, 0);
        }
    }
}

void TestJivDamagedArchives::pixmapWithoutGui()
{
    // The test depends on this: without a QGuiApplication no QPixmap can be made, so the value has
    // to arrive as a QImage.
    QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    QByteArray xpm;
    {
        QBuffer buffer(&xpm);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(testImage().save(&buffer, "XPM"));
    }
    const QVariant value = loadedPixmap(xpm);
    QCOMPARE(value.metaType().id(), int(QMetaType::QImage));
    // The XPM reader may choose another pixel format, and images of different formats do not
    // compare equal, so the image is converted first.
    QCOMPARE(value.value<QImage>().convertToFormat(QImage::Format_RGB32), testImage());
}

void TestJivDamagedArchives::xpmPromisingMorePixelsThanItHolds()
{
    // The header announces 30000 x 30000 pixels, 900 million in all, with one colour and one
    // character per pixel, but a single row of one character follows.
    const QByteArray xpm = "/* XPM */\nstatic char *x[] = {\n\"30000 30000 1 1\",\n\"a c #ff0000\",\n\"a\"};\n";
    const QVariant value = loadedPixmap(xpm);
    // The expected result is a null image and not an exception: load() is called without a handler
    // here, so a throw would fail the test.
    QVERIFY(value.value<QImage>().isNull());
}

void TestJivDamagedArchives::hugeCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Runs build on an archive over a local buffer and returns the bytes. Each row writes a type
    // tag and the fields before the count, then a huge count with no elements behind it.
    auto make = [](auto build) {
        QByteArray b;
        JivGenericOutputArchive a(&b);
        build(a);
        return b;
    };
    QTest::newRow("list of 2^31-1 values") << make([](auto& a) {
        a.writeInt32(9);
        a.writeUInt8(0);
        a.writeInt32(0x7fffffff);
    });
    QTest::newRow("string list of 2^31-1 strings") << make([](auto& a) {
        a.writeInt32(11);
        a.writeUInt8(0);
        a.writeInt32(0x7fffffff);
    });
    QTest::newRow("map of 2^31-1 entries") << make([](auto& a) {
        a.writeInt32(8);
        a.writeUInt8(0);
        a.writeInt32(0x7fffffff);
    });
    // A byte array is a tracked object, so one more int32 stands between the tag and the version
    // byte. Its count is unsigned and is set to the maximum, 4294967295.
    QTest::newRow("byte array of 4 GiB") << make([](auto& a) {
        a.writeInt32(12);
        a.writeInt32(0);
        a.writeUInt8(0);
        a.writeUInt32(0xffffffffu);
    });
    QTest::newRow("string of 2^31-1 units") << make([](auto& a) {
        a.writeInt32(10);
        // One below 0xffffffff, because that value is the mark of a null string and would be read
        // without an error.
        a.writeUInt32(0xffffffffu - 1);
    });
    QTest::newRow("variant list of 2^31-1 variants") << make([](auto& a) {
        a.writeInt32(127);
        // For this tag the name of the wrapper class follows, and the wrapped list comes after it
        // with its own version byte and count.
        a.writeCString("JivQVariantWrapper<JivVariantList>");
        a.writeUInt8(0);
        a.writeInt32(0);
        a.writeUInt8(0);
        a.writeInt32(0x7fffffff);
    });
}

void TestJivDamagedArchives::hugeCounts()
{
    QFETCH(QByteArray, bytes);
    JivGenericInputArchive in(bytes);
    QVariant value;
    try {
        JivSerialization::load(in, value);
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), 1);
    }
}

// The guiless main creates a QCoreApplication, which pixmapWithoutGui() relies on.
QTEST_GUILESS_MAIN(TestJivDamagedArchives)
#include "tst_jivdamagedarchives.moc"
