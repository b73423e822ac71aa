// The archived form of every operation class of the plug-in: version words, property
// lists, the image source's camera driver, the image measure's compound part and its
// damaged forms, reading of format version 0 archives, every class with all its settings
// changed, and a graph of all operations saved and read back equal.
//
// The plug-in is loaded by name, as a host loads it; the test links none of its code
// and reaches its operations through the framework's interfaces only.
#include "platform/keel/jivcameradriver.h"
#include "platform/keel/jivcameraoperation.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/keel/jivoutputsocket.h"
#include "platform/core/registry/jivpluginloader.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivqvariantserialization.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "core/classification/tarnclassinfo.h"
#include "core/classification/tarnrangetest.h"
#include "core/classification/tarnruleclassifier.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QRect>
#include <QSizeF>
#include <QTime>
#include <QTest>
#include <memory>

namespace {
using Out = JivOutputArchive<JivGenericOutputArchive>;
using In = JivInputArchive<JivGenericInputArchive>;

// The classes archived as two version words and their property list.
const char* const plainClasses[] = {
    "TarnDefectShadeMeasure", "TarnDatabaseWriter", "TarnDefectSizeMeasure", "TarnDetectionJoiner",
    "TarnEdgeDetector", "TarnImageOverlapper", "TarnObservationPacker", "TarnObservationUnpacker",
    "TarnProductClassifier", "TarnRollChanger", "TarnSheetDetector", "TarnTextFileWriter",
    "TarnThresholdingDetector", "TarnWebObservationCombiner", "TarnSheetObservationCombiner",
    "TarnDefectClassifier", "TarnDefectDensityMeasure", "TarnRepetitionCounter", "TarnLaneMarker",
    "TarnObservationIndexer"};

// Every class of the plug-in, in the order of its registration table.
const char* const allClasses[] = {
    "TarnDefectShadeMeasure", "TarnDatabaseWriter", "TarnDefectSizeMeasure", "TarnDetectionJoiner",
    "TarnEdgeDetector", "TarnImageOverlapper", "TarnImageSource", "TarnObservationPacker",
    "TarnObservationUnpacker", "TarnProductClassifier", "TarnRollChanger", "TarnSheetDetector",
    "TarnTextFileWriter", "TarnThresholdingDetector", "TarnWebObservationCombiner",
    "TarnSheetObservationCombiner", "TarnDefectClassifier", "TarnDefectDensityMeasure",
    "TarnRepetitionCounter", "TarnLaneMarker", "TarnObservationIndexer", "TarnImageMeasure"};

bool registered(const char* className)
{
    return JivSerializationFactory::factory<JivSerialization::Void>(className) != nullptr;
}

std::unique_ptr<JivOperation> create(const char* className)
{
    JivSerializationFactory* factory = JivSerializationFactory::factory<JivSerialization::Void>(className);
    return std::unique_ptr<JivOperation>(factory ? factory->createAs<JivOperation>(nullptr) : nullptr);
}

// The compound made for reading: no children, no proxies.
std::unique_ptr<JivOperationCompound> createEmptyMeasure()
{
    JivSerializationFactory* factory = JivSerializationFactory::factory<JivGenericInputArchive>("TarnImageMeasure");
    return std::unique_ptr<JivOperationCompound>(factory ? factory->createAs<JivOperationCompound>(nullptr) : nullptr);
}

QByteArray save(const JivOperation* operation)
{
    QByteArray bytes;
    JivGenericOutputArchive archive(&bytes);
    Out::saveTrackedPointer<JivOperation>(archive, operation);
    return bytes;
}

std::unique_ptr<JivOperation> load(const QByteArray& bytes, int formatVersion = 1)
{
    JivGenericInputArchive archive(bytes, formatVersion);
    JivOperation* operation = nullptr;
    In::loadTrackedPointer<JivOperation>(archive, operation);
    return std::unique_ptr<JivOperation>(operation);
}

// The start of a tracked pointer to a new object: id 0, class name, version byte 0. The
// object is entered in the archive's table, so that what follows is numbered as in a
// real record.
void writeHeader(JivGenericOutputArchive& archive, const QObject* object, const char* className)
{
    archive.addTracked(dynamic_cast<const void*>(object), false);
    archive.writeInt32(0);
    archive.writeCString(className);
    archive.writeUInt8(0);
}

void writeWords(JivGenericOutputArchive& archive, int count)
{
    for (int i = 0; i < count; ++i)
        archive.writeUInt32(0);
}

// The compound part of a compound without children: the child list's version byte, then
// the counts of children, exposed sockets and aliases, all 0.
void writeEmptyCompoundPart(JivGenericOutputArchive& archive)
{
    archive.writeUInt8(0);
    archive.writeInt32(0);
    archive.writeInt32(0);
    archive.writeInt32(0);
}

// The image measure's own items after its compound part: its property list, the version
// byte and its configuration map, its file name.
void writeMeasureItems(JivGenericOutputArchive& archive, const QObject* measure, const QVariantMap& configuration,
                       const QString& fileName)
{
    JivSerialization::saveProperties(archive, measure, "TarnBase");
    archive.writeUInt8(0);
    JivSerialization::save(archive, configuration, 0, "TarnBase");
    archive.writeString(fileName);
}

// Every stored property (declared, readable, writable and stored; then dynamic ones), each
// value in its archived form: values of types without an equality (JivVariant) compare too.
QMap<QString, QByteArray> storedProperties(const QObject* object)
{
    QMap<QString, QByteArray> result;
    auto archived = [](const QVariant& value) {
        QByteArray bytes;
        JivGenericOutputArchive archive(&bytes);
        JivSerialization::save(archive, value, 0, "TarnBase");
        return bytes.toHex();
    };
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isReadable() && p.isWritable() && p.isStored())
            result.insert(QString::fromLatin1(p.name()), archived(p.read(object)));
    }
    for (const QByteArray& name : object->dynamicPropertyNames())
        result.insert(QString::fromLatin1(name), archived(object->property(name.constData())));
    return result;
}

// Product rules with one class: a value of the classifier type that differs from the
// default in every part the archive holds.
TarnRuleClassifier someRules()
{
    TarnRuleClassifier rules;
    TarnClassInfo info;
    info.setClassId(42);
    info.setName(QStringLiteral("long"));
    info.setStorageLevel(1);
    rules.setClassInfo(0, info);
    rules.addRule(new TarnRangeTest(2000, 1000, 1e9), 0);
    return rules;
}

// A value of the property's type away from the current one; invalid for a type the
// test does not know.
QVariant changed(const QMetaProperty& p, const QVariant& value)
{
    if (p.isEnumType()) {
        // Another key of the enumeration.
        const QMetaEnum e = p.enumerator();
        for (int i = e.keyCount() - 1; i >= 0; --i)
            if (e.value(i) != value.toInt())
                return e.value(i);
        return QVariant();
    }
    const int type = p.typeId();
    if (type == qMetaTypeId<TarnRuleClassifier>())
        return QVariant::fromValue(someRules());
    if (type == qMetaTypeId<JivVariant>()) {
        JivMatrix<int> channels(2, 1);
        channels(0, 0) = 3;
        channels(1, 0) = 5;
        return QVariant::fromValue(JivVariant(channels));
    }
    switch (type) {
    case QMetaType::Int: return value.toInt() + 3;
    case QMetaType::Double: return value.toDouble() + 2.5;
    case QMetaType::Bool: return !value.toBool();
    case QMetaType::QString: return QStringLiteral("X-0007");
    case QMetaType::QTime: return QTime(6, 30, 15);
    case QMetaType::QSize: return QSize(7, 9);
    case QMetaType::QSizeF: return QSizeF(0.25, 0.5);
    case QMetaType::QRect: return QRect(2, 4, 60, 30);
    case QMetaType::QVariantList: return QVariantList{10.5, 20.25, 40.0};
    default: return QVariant();
    }
}

// Moves every stored setting away from its default, so that a round trip proves more
// than defaults. Returns the settings it could not change (a type it does not know, or a
// setter that kept the old value). Rule classifiers stay as they are unless asked for.
QStringList perturb(JivOperation* operation, bool ruleClassifiers = true)
{
    QStringList unchanged;
    const QMetaObject* meta = operation->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // The driver is chosen by name (a made-up one cannot be created); objectName names.
        if (!p.isWritable() || !p.isStored() || qstrcmp(p.name(), "objectName") == 0 || qstrcmp(p.name(), "driverName") == 0)
            continue;
        if (!ruleClassifiers && p.typeId() == qMetaTypeId<TarnRuleClassifier>())
            continue;
        const QVariant before = p.read(operation);
        const QVariant value = changed(p, before);
        if (!value.isValid() || !operation->setProperty(p.name(), value) || p.read(operation) == before)
            unchanged.append(QString::fromLatin1(p.name()));
    }
    return unchanged;
}

// "child.output -> child.input" for every connection inside a compound.
QStringList connections(const JivOperationCompound* compound)
{
    QStringList result;
    for (const JivOperation* child : compound->childOperations()) {
        for (const JivOutputSocket* output : child->outputs()) {
            for (const JivOperationCompound::EndPoint& end : JivOperationCompound::buildEndPointList(output, compound))
                result.append(QStringLiteral("%1.%2 -> %3.%4")
                                  .arg(child->objectName(), child->socketName(output),
                                       end.first ? end.first->objectName() : QStringLiteral("?"), end.second));
        }
    }
    return result;
}

// Compares archive bytes and, on a difference, shows the bytes around the first one.
bool sameBytes(const QByteArray& actual, const QByteArray& expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    if (at == actual.size() && at == expected.size())
        return true;
    qWarning("archives differ at byte %lld of %lld/%lld:\n  actual   ...%s\n  expected ...%s", qint64(at),
             qint64(actual.size()), qint64(expected.size()), actual.mid(qMax<qsizetype>(0, at - 16), 48).toHex().constData(),
             expected.mid(qMax<qsizetype>(0, at - 16), 48).toHex().constData());
    return false;
}

void expectSerializationError(const std::function<void()>& read, int code, int line)
{
    try {
        read();
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(e.line(), line);
    }
}
} // namespace

class TestTarnOperationArchives : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        JivPluginLoader::load(QStringLiteral("tarnbase"));
        JivPluginLoader::load(QStringLiteral("jivops"));
    }

    void plainLayout_data()
    {
        QTest::addColumn<QByteArray>("className");
        for (const char* name : plainClasses)
            QTest::newRow(name) << QByteArray(name);
    }

    // Id, class name, version byte 0, two version words 0, the property list.
    void plainLayout()
    {
        QFETCH(QByteArray, className);
        QVERIFY2(registered(className.constData()), "not registered");
        std::unique_ptr<JivOperation> operation = create(className.constData());
        QVERIFY(operation);
        operation->setObjectName(QStringLiteral("plain"));
        perturb(operation.get());

        QByteArray expected;
        {
            JivGenericOutputArchive archive(&expected);
            writeHeader(archive, operation.get(), className.constData());
            writeWords(archive, 2);
            JivSerialization::saveProperties(archive, operation.get(), "TarnBase");
        }
        const QByteArray bytes = save(operation.get());
        QVERIFY(sameBytes(bytes, expected));

        // The property list starts with objectName.
        JivGenericInputArchive reader(bytes);
        reader.readInt32();
        QCOMPARE(reader.readCString(), className);
        QCOMPARE(reader.readUInt8(), quint8(0));
        QCOMPARE(reader.readUInt32(), 0u);
        QCOMPARE(reader.readUInt32(), 0u);
        QVERIFY(reader.readInt32() > 0);
        QCOMPARE(reader.readString(), QStringLiteral("objectName"));

        std::unique_ptr<JivOperation> copy = load(bytes);
        QVERIFY(copy);
        QCOMPARE(QByteArray(copy->metaObject()->className()), className);
        QCOMPARE(storedProperties(copy.get()), storedProperties(operation.get()));
    }

    void everyClassByName_data()
    {
        QTest::addColumn<QByteArray>("className");
        for (const char* name : allClasses)
            QTest::newRow(name) << QByteArray(name);
    }

    // Each class, made by its name and with every stored setting changed, is read back
    // through the class-name factories as the same class with the same settings, and
    // saves to the very same bytes again.
    void everyClassByName()
    {
        QFETCH(QByteArray, className);
        QVERIFY2(registered(className.constData()), "not registered");
        std::unique_ptr<JivOperation> operation = create(className.constData());
        QVERIFY(operation);
        operation->setObjectName(QStringLiteral("byName"));
        QCOMPARE(perturb(operation.get()), QStringList());

        const QByteArray bytes = save(operation.get());
        std::unique_ptr<JivOperation> copy = load(bytes);
        QVERIFY(copy);
        QCOMPARE(QByteArray(copy->metaObject()->className()), className);
        QCOMPARE(copy->objectName(), QStringLiteral("byName"));
        QCOMPARE(storedProperties(copy.get()), storedProperties(operation.get()));
        QVERIFY(sameBytes(save(copy.get()), bytes));
    }

    // At format version 0 no version word is read: the property list follows the header.
    void formatVersionZero_data()
    {
        QTest::addColumn<QByteArray>("className");
        QTest::newRow("roll changer") << QByteArray("TarnRollChanger");
        QTest::newRow("product classifier") << QByteArray("TarnProductClassifier");
        QTest::newRow("lane marker") << QByteArray("TarnLaneMarker");
    }

    void formatVersionZero()
    {
        QFETCH(QByteArray, className);
        QVERIFY2(registered(className.constData()), "not registered");
        std::unique_ptr<JivOperation> operation = create(className.constData());
        operation->setObjectName(QStringLiteral("old"));
        // A rule classifier writes version words of its own whatever the archive's format
        // version, so a version 0 archive made here could hold one only at its default.
        perturb(operation.get(), false);
        QByteArray bytes;
        {
            JivGenericOutputArchive archive(&bytes, 0);
            writeHeader(archive, operation.get(), className.constData());
            JivSerialization::saveProperties(archive, operation.get(), "TarnBase");
        }
        std::unique_ptr<JivOperation> copy = load(bytes, 0);
        QVERIFY(copy);
        QCOMPARE(copy->objectName(), QStringLiteral("old"));
        QCOMPARE(storedProperties(copy.get()), storedProperties(operation.get()));
    }

    void productSettingsSurvive()
    {
        std::unique_ptr<JivOperation> changer = create("TarnRollChanger");
        changer->setProperty("changesPerDay", 24);
        changer->setProperty("startTime", QTime(6, 30, 15));
        changer->setProperty("delay", 5);
        changer->setProperty("changeAtStartup", false);
        std::unique_ptr<JivOperation> combiner = create("TarnWebObservationCombiner");
        combiner->setProperty("sourceOffsets", QVariantList{0.0, 1.5});
        combiner->setProperty("cutterOffset", 12.5);
        combiner->setProperty("defectsBlocked", true);

        std::unique_ptr<JivOperation> changerCopy = load(save(changer.get()));
        QCOMPARE(changerCopy->property("changesPerDay").toInt(), 24);
        QCOMPARE(changerCopy->property("startTime").toTime(), QTime(6, 30, 15));
        QCOMPARE(changerCopy->property("delay").toInt(), 5);
        QCOMPARE(changerCopy->property("changeAtStartup").toBool(), false);
        std::unique_ptr<JivOperation> combinerCopy = load(save(combiner.get()));
        QCOMPARE(combinerCopy->property("sourceOffsets").toList(), (QVariantList{0.0, 1.5}));
        QCOMPARE(combinerCopy->property("cutterOffset").toDouble(), 12.5);
        QCOMPARE(combinerCopy->property("defectsBlocked").toBool(), true);
    }

    // Three version words, the property list, then -1 for no driver.
    void imageSourceWithoutDriver()
    {
        std::unique_ptr<JivOperation> source = create("TarnImageSource");
        QVERIFY(source);
        source->setProperty("lengthStep", 9);
        QByteArray expected;
        {
            JivGenericOutputArchive archive(&expected);
            writeHeader(archive, source.get(), "TarnImageSource");
            writeWords(archive, 3);
            JivSerialization::saveProperties(archive, source.get(), "TarnBase");
            archive.writeInt32(-1);
        }
        const QByteArray bytes = save(source.get());
        QVERIFY(sameBytes(bytes, expected));
        std::unique_ptr<JivOperation> copy = load(bytes);
        auto* camera = qobject_cast<JivCameraOperation*>(copy.get());
        QVERIFY(camera);
        QVERIFY(!camera->driver());
        QCOMPARE(camera->property("lengthStep").toInt(), 9);
    }

    void imageSourceWithDriver()
    {
        std::unique_ptr<JivOperation> source = create("TarnImageSource");
        QVERIFY(source->setProperty("driverName", QStringLiteral("JivTestCameraDriver")));
        auto* camera = qobject_cast<JivCameraOperation*>(source.get());
        QVERIFY(camera->driver());
        QVERIFY(camera->driver()->setProperty("frameSize", QSize(32, 8)));

        std::unique_ptr<JivOperation> copy = load(save(source.get()));
        auto* copied = qobject_cast<JivCameraOperation*>(copy.get());
        QVERIFY(copied && copied->driver());
        QVERIFY(copied->driver() != camera->driver());
        QCOMPARE(copied->driver()->parent(), copied);
        QCOMPARE(copied->driver()->listener(), static_cast<JivCameraDriver::Listener*>(copied));
        QCOMPARE(copied->driver()->property("frameSize").toSize(), QSize(32, 8));
        QCOMPARE(copied->property("driverName").toString(), QStringLiteral("JivTestCameraDriver"));
    }

    // A driver read earlier belongs to the image source that read it; a second image
    // source naming it is refused.
    void sharedDriverIsRefused()
    {
        std::unique_ptr<JivOperation> source = create("TarnImageSource");
        source->setProperty("driverName", QStringLiteral("JivTestCameraDriver"));
        QByteArray bytes;
        {
            JivGenericOutputArchive archive(&bytes);
            Out::saveTrackedPointer<JivOperation>(archive, source.get()); // ids 0 (source) and 1 (driver)
            std::unique_ptr<JivOperation> other = create("TarnImageSource");
            archive.writeInt32(2);
            archive.writeCString("TarnImageSource");
            archive.writeUInt8(0);
            writeWords(archive, 3);
            JivSerialization::saveProperties(archive, other.get(), "TarnBase");
            archive.writeInt32(1);
        }
        JivGenericInputArchive archive(bytes);
        JivOperation* first = nullptr;
        In::loadTrackedPointer<JivOperation>(archive, first);
        std::unique_ptr<JivOperation> owner(first);
        QVERIFY(qobject_cast<JivCameraOperation*>(first)->driver());
        expectSerializationError(
            [&] {
                JivOperation* second = nullptr;
                In::loadTrackedPointer<JivOperation>(archive, second);
                delete second;
            },
            JivSerializationException::BadNumber, 210);
        QCOMPARE(qobject_cast<JivCameraOperation*>(first)->driver()->parent(), first);
    }

    // An empty compound part: two words, version byte 0, three counts 0; then the image
    // measure's property list, its configuration map and its file name.
    void emptyImageMeasure()
    {
        std::unique_ptr<JivOperationCompound> measure = createEmptyMeasure();
        QVERIFY(measure);
        QVERIFY(measure->setProperty("firstRole", 1600));
        QByteArray expected;
        {
            JivGenericOutputArchive archive(&expected);
            writeHeader(archive, measure.get(), "TarnImageMeasure");
            writeWords(archive, 1);
            writeWords(archive, 2);
            writeEmptyCompoundPart(archive);
            writeMeasureItems(archive, measure.get(), QVariantMap(), measure->property("fileName").toString());
        }
        const QByteArray bytes = save(measure.get());
        QVERIFY(sameBytes(bytes, expected));

        std::unique_ptr<JivOperation> copy = load(bytes);
        QCOMPARE(copy->property("firstRole").toInt(), 1600);
    }

    // The compound part of a measure with children: child list, exposed proxy and alias,
    // every child output with its end points (unconnected ones with an empty list).
    void imageMeasureCompoundPart()
    {
        QVERIFY(registered("TarnWebObservationCombiner") && registered("TarnProductClassifier"));
        std::unique_ptr<JivOperationCompound> measure = createEmptyMeasure();
        JivOperation* combiner = measure->createOperation(QStringLiteral("TarnWebObservationCombiner"), QStringLiteral("combiner"));
        JivOperation* products = measure->createOperation(QStringLiteral("TarnProductClassifier"), QStringLiteral("products"));
        JivOperation* defects = measure->createOperation(QStringLiteral("TarnDefectClassifier"), QStringLiteral("defects"));
        QVERIFY(combiner && products && defects);
        // "product id" feeds two inputs, "observation" none.
        QVERIFY(combiner->connectOutput(QStringLiteral("product id"), products, QStringLiteral("product id")));
        QVERIFY(combiner->connectOutput(QStringLiteral("product id"), defects, QStringLiteral("observation")));
        // A proxy input that feeds "length", an alias of "cutter", a proxy output.
        JivInputProxy* lengthProxy = measure->createInputProxy(QStringLiteral("edges"));
        QVERIFY(lengthProxy);
        QVERIFY(measure->exposeInput(combiner->input(QStringLiteral("length")), QStringLiteral("edges")));
        QVERIFY(measure->exposeInput(combiner->input(QStringLiteral("cutter")), QStringLiteral("cutter"),
                                     JivOperationCompound::AliasExposure));
        QVERIFY(measure->exposeOutput(products->output(QStringLiteral("observation")), QStringLiteral("result")));

        const QByteArray bytes = save(measure.get());
        QByteArray expected;
        {
            JivGenericOutputArchive archive(&expected);
            writeHeader(archive, measure.get(), "TarnImageMeasure");
            writeWords(archive, 3);
            archive.writeUInt8(0);
            archive.writeInt32(3);
            for (JivOperation* child : {combiner, products, defects})
                Out::saveTrackedPointer<JivOperation>(archive, child);
            archive.writeInt32(2);
            archive.writeString(QStringLiteral("edges"));
            archive.writeBool(true);
            archive.writeString(QStringLiteral("cutter"));
            archive.writeBool(false);
            archive.writeInt32(1);
            archive.writeString(QStringLiteral("result"));
            archive.writeBool(true);
            Out::saveTrackedPointer<JivOperation>(archive, combiner); // the alias: its owner and input name
            archive.writeString(QStringLiteral("cutter"));
            // combiner: "product id" with two end points, "observation" with none
            archive.writeInt32(2);
            archive.writeString(QStringLiteral("product id"));
            archive.writeUInt8(0);
            archive.writeInt32(2);
            Out::saveTrackedPointer<JivOperation>(archive, products);
            archive.writeString(QStringLiteral("product id"));
            Out::saveTrackedPointer<JivOperation>(archive, defects);
            archive.writeString(QStringLiteral("observation"));
            archive.writeString(QStringLiteral("observation"));
            archive.writeUInt8(0);
            archive.writeInt32(0);
            // products: "product" unconnected, "observation" into the output proxy, whose
            // inner side the compound itself shows under the proxy's name
            archive.writeInt32(2);
            archive.writeString(QStringLiteral("product"));
            archive.writeUInt8(0);
            archive.writeInt32(0);
            archive.writeString(QStringLiteral("observation"));
            archive.writeUInt8(0);
            archive.writeInt32(1);
            Out::saveTrackedPointer<JivOperation>(archive, measure.get());
            archive.writeString(QStringLiteral("result"));
            // defects: "observation" unconnected
            archive.writeInt32(1);
            archive.writeString(QStringLiteral("observation"));
            archive.writeUInt8(0);
            archive.writeInt32(0);
            // proxy connections: "edges" feeds combiner "length"; "result" feeds nothing inside
            archive.writeUInt8(0);
            archive.writeInt32(1);
            Out::saveTrackedPointer<JivOperation>(archive, combiner);
            archive.writeString(QStringLiteral("length"));
            archive.writeUInt8(0);
            archive.writeInt32(0);
        }
        // The compound part is followed by the measure's own items.
        QVERIFY(sameBytes(bytes.left(expected.size()), expected));

        std::unique_ptr<JivOperation> copy = load(bytes);
        auto* restored = qobject_cast<JivOperationCompound*>(copy.get());
        QVERIFY(restored);
        QCOMPARE(restored->childOperations().size(), 3);
        QCOMPARE(connections(restored), connections(measure.get()));
        QCOMPARE(restored->exposedInputs().size(), 2);
        QCOMPARE(restored->exposedInputs()[1].type, int(JivOperationCompound::AliasExposure));
        QCOMPARE(restored->exposedInputs()[1].socket, restored->childOperation(QStringLiteral("combiner"))->input(QStringLiteral("cutter")));
        QVERIFY(sameBytes(save(restored), bytes));
    }

    void badVersionByteBeforeTheChildList()
    {
        std::unique_ptr<JivOperationCompound> measure = createEmptyMeasure();
        QByteArray bytes = save(measure.get());
        // id, name, version byte, measure word and two compound words, then the child list's byte
        const int at = 4 + 4 + int(qstrlen("TarnImageMeasure")) + 1 + 4 + 8;
        QCOMPARE(bytes.at(at), char(0));
        bytes[at] = 1;
        expectSerializationError([&] { load(bytes); }, JivSerializationException::BadVersion, 343);
    }

    void damagedCompoundPart_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("refused");
        QTest::newRow("alias without owner") << 0 << true;
        QTest::newRow("alias of an input its owner lacks") << 1 << true;
        QTest::newRow("output the child lacks") << 2 << true;
        QTest::newRow("end point at an input the child lacks") << 3 << true;
        // The same parts with names that resolve.
        QTest::newRow("intact alias") << 4 << false;
        QTest::newRow("intact output") << 5 << false;
    }

    // Names in a compound part that do not resolve, and an alias whose owner is the null
    // marker, make a damaged archive (code 1), never a null socket handed on.
    void damagedCompoundPart()
    {
        QFETCH(int, damage);
        QFETCH(bool, refused);
        std::unique_ptr<JivOperationCompound> measure = createEmptyMeasure();
        std::unique_ptr<JivOperation> combiner = create("TarnWebObservationCombiner");
        QByteArray bytes;
        {
            JivGenericOutputArchive archive(&bytes);
            writeHeader(archive, measure.get(), "TarnImageMeasure");
            writeWords(archive, 3);
            archive.writeUInt8(0);
            if (damage == 0) {
                archive.writeInt32(0);
            } else {
                archive.writeInt32(1);
                Out::saveTrackedPointer<JivOperation>(archive, combiner.get()); // id 1
            }
            const bool alias = damage <= 1 || damage == 4;
            archive.writeInt32(alias ? 1 : 0);
            if (alias) {
                archive.writeString(QStringLiteral("edges"));
                archive.writeBool(false);
            }
            archive.writeInt32(0);
            if (alias) {
                archive.writeInt32(damage == 0 ? -1 : 1);
                archive.writeString(damage == 1 ? QStringLiteral("lenght") : QStringLiteral("length"));
            }
            if (damage != 0) {
                // The child's outputs: one name with its end points.
                archive.writeInt32(damage == 2 || damage == 3 || damage == 5 ? 1 : 0);
                if (damage == 2 || damage == 3 || damage == 5) {
                    archive.writeString(damage == 2 ? QStringLiteral("products") : QStringLiteral("product id"));
                    archive.writeUInt8(0);
                    archive.writeInt32(damage == 3 ? 1 : 0);
                    if (damage == 3) {
                        archive.writeInt32(1);
                        archive.writeString(QStringLiteral("lenght"));
                    }
                }
            }
            // The measure's own items, for the parts that read through.
            writeMeasureItems(archive, measure.get(), QVariantMap(), QString());
        }
        if (refused) {
            expectSerializationError([&] { load(bytes); }, JivSerializationException::BadNumber, 210);
            return;
        }
        std::unique_ptr<JivOperation> copy = load(bytes);
        auto* restored = qobject_cast<JivOperationCompound*>(copy.get());
        QVERIFY(restored);
        QCOMPARE(restored->childOperations().size(), 1);
        if (damage == 4)
            QCOMPARE(restored->exposedInputs().first().socket, restored->childOperations().first()->input(QStringLiteral("length")));
    }

    // The image measure's configuration map and file name come back, the file name
    // although it is no writable property.
    void imageMeasureFields()
    {
        std::unique_ptr<JivOperationCompound> measure = createEmptyMeasure();
        QByteArray bytes;
        {
            JivGenericOutputArchive archive(&bytes);
            writeHeader(archive, measure.get(), "TarnImageMeasure");
            writeWords(archive, 3);
            writeEmptyCompoundPart(archive);
            measure->setProperty("firstRole", 1700);
            writeMeasureItems(archive, measure.get(), QVariantMap{{"threshold", 0.5}}, QStringLiteral("/tmp/measure.eng"));
        }
        std::unique_ptr<JivOperation> copy = load(bytes);
        QCOMPARE(copy->property("fileName").toString(), QStringLiteral("/tmp/measure.eng"));
        QCOMPARE(copy->property("firstRole").toInt(), 1700);

        // A format version 0 archive has none of the three words.
        QByteArray old;
        {
            JivGenericOutputArchive archive(&old, 0);
            writeHeader(archive, measure.get(), "TarnImageMeasure");
            writeEmptyCompoundPart(archive);
            writeMeasureItems(archive, measure.get(), QVariantMap(), QStringLiteral("old.eng"));
        }
        std::unique_ptr<JivOperation> oldCopy = load(old, 0);
        QCOMPARE(oldCopy->property("fileName").toString(), QStringLiteral("old.eng"));

        // A configuration map behind another version byte is refused.
        QByteArray bad = bytes;
        const int at = bad.lastIndexOf(QByteArray::fromHex("00" "01000000")); // version byte, count 1
        QVERIFY(at > 0);
        bad[at] = 1;
        expectSerializationError([&] { load(bad); }, JivSerializationException::BadVersion, 343);
    }

    // Every operation of the plug-in, made by its class name in one graph, wired and
    // configured, saved and read back: the same classes, names, settings and
    // connections, and the copy saves to the very same bytes.
    void graphOfAllOperations()
    {
        JivOperationCompound graph;
        graph.setObjectName(QStringLiteral("graph"));
        QStringList created;
        QStringList missing;
        auto add = [&](const char* className) {
            const QString name = QString::fromLatin1(className).mid(4);
            if (!registered(className)) {
                missing.append(QString::fromLatin1(className));
                return;
            }
            JivOperation* op = graph.createOperation(QString::fromLatin1(className), name);
            QVERIFY(op);
            perturb(op);
            created.append(name);
        };
        for (const char* name : plainClasses)
            add(name);
        add("TarnImageSource");
        add("TarnImageMeasure");
        QCOMPARE(missing, QStringList());
        QCOMPARE(created.size(), 22);

        // The web path of the engine, where its operations exist.
        auto wire = [&](const char* from, const char* output, const char* to, const char* input) {
            JivOperation* a = graph.childOperation(QString::fromLatin1(from));
            JivOperation* b = graph.childOperation(QString::fromLatin1(to));
            if (a && b)
                QVERIFY2(a->connectOutput(QString::fromLatin1(output), b, QString::fromLatin1(input)), output);
        };
        wire("ImageSource", "image", "ImageOverlapper", "image");
        wire("DefectSizeMeasure", "location", "RepetitionCounter", "location");
        wire("RepetitionCounter", "location", "LaneMarker", "observation");
        wire("LaneMarker", "observation", "DefectClassifier", "observation");
        wire("DefectClassifier", "observation", "WebObservationCombiner", "observation");
        wire("RollChanger", "time", "WebObservationCombiner", "cutter");
        wire("WebObservationCombiner", "product id", "ProductClassifier", "product id");
        wire("WebObservationCombiner", "observation", "ProductClassifier", "observation");
        wire("ProductClassifier", "observation", "ObservationIndexer", "observation");
        QVERIFY(connections(&graph).size() >= 6);

        const QByteArray bytes = save(&graph);
        std::unique_ptr<JivOperation> copy = load(bytes);
        auto* restored = qobject_cast<JivOperationCompound*>(copy.get());
        QVERIFY(restored);
        const QList<JivOperation*> before = graph.childOperations();
        const QList<JivOperation*> after = restored->childOperations();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(QByteArray(after[i]->metaObject()->className()), QByteArray(before[i]->metaObject()->className()));
            QCOMPARE(after[i]->objectName(), before[i]->objectName());
            QCOMPARE(storedProperties(after[i]), storedProperties(before[i]));
        }
        QCOMPARE(connections(restored), connections(&graph));
        QVERIFY(sameBytes(save(restored), bytes));
    }
};

QTEST_GUILESS_MAIN(TestTarnOperationArchives)
#include "tst_tarnoperationarchives.moc"
