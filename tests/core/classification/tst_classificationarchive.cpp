// The archive and QVariant forms of the classification values: round trips, the frames
// other programs rely on, and archives from outside that must fail cleanly.

#include "core/tarn.h"
#include "core/classification/tarnandtest.h"
#include "core/classification/tarnclassificationarchive.h"
#include "core/classification/tarnclassinfo.h"
#include "core/classification/tarnexactmatchtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnoutputinfo.h"
#include "core/classification/tarnrangetest.h"
#include "core/classification/tarnruleclassifier.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivqvariantserialization.h"
#include "platform/core/serialization/jivqvariantwrapper.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializer.h"

#include <QtTest>

#include <functional>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// True when the archive type has a keep() that accepts a std::any. recordOutlivesItsFirstHolder()
// asks this at compile time to choose which behaviour it expects of a record whose holder is gone.
template<class Archive>
constexpr bool archiveKeepsWhatItRead = requires(Archive& a) { a.keep(std::any()); };

// Writes archive primitives by hand, for frames and for damaged archives.
class Bytes
{
public:
    // The archive writes straight into _data, so data() shows what has been written so far. The
    // writers below return *this, which lets a test spell a whole archive as one chain.
    Bytes() : _out(&_data) {}
    Bytes& i32(qint32 v) { _out.writeInt32(v); return *this; }
    Bytes& u32(quint32 v) { _out.writeUInt32(v); return *this; }
    Bytes& u8(quint8 v) { _out.writeUInt8(v); return *this; }
    Bytes& f64(double v) { _out.writeDouble(v); return *this; }
    Bytes& cs(const char* v) { _out.writeCString(v); return *this; }
    Bytes& str(const QString& v) { _out.writeString(v); return *this; }
    QByteArray data() const { return _data; }

    // A test pointer to a new range test (number id).
    Bytes& range(qint32 id, int field, double low, double high, quint8 version = 0)
    {
        // In order: object number, class name, class version, the version word before the body,
        // then field and limits. Format version 0 leaves out that word, as formatVersionZero()
        // shows.
        return i32(id).cs("TarnRangeTest").u8(version).u32(0).i32(field).f64(low).f64(high);
    }
    // The head of a test pointer to a new logical test; count children follow.
    Bytes& logical(qint32 id, const char* name, qint32 count, quint8 listVersion = 0)
    {
        // The count is written as given and not compared with the children that follow, so damaged
        // archives can announce more children than they hold.
        return i32(id).cs(name).u8(0).u32(0).u8(listVersion).i32(count);
    }
    // A classifier record (number 0) with one rule (object 1, record 2) whose test the
    // caller writes next (as number 3 and up); then finish().
    Bytes& classifierHead(quint8 recordVersion = 0, quint8 ruleListVersion = 0, quint8 ruleVersion = 0,
                          quint8 ruleRecordVersion = 0)
    {
        // The four version arguments are 0 in a readable archive; damagedArchive_data() raises one
        // at a time to see that the level concerned refuses it.
        i32(0).cs("").u8(recordVersion).u8(ruleListVersion).i32(1);
        return i32(1).u8(ruleVersion).i32(2).cs("").u8(ruleRecordVersion);
    }
    // The class index of the rule and a class list of one class description (object 4,
    // after a test of one node).
    Bytes& finish(quint8 classVersion = 0, quint8 channelVersion = 0, qint32 channelRows = 1)
    {
        i32(0).u8(0).i32(1);
        i32(4).u8(classVersion).u32(0).cs("0").str("holes").str("#ff0000");
        u8(channelVersion).i32(channelRows).i32(1);
        // One value for one row of one column. With -1 rows nothing follows, because the reader
        // must fail at the row count.
        if (channelRows > 0)
            i32(3);
        // The second number is the class id, as the reading of 42 in formatVersionZero() shows.
        return i32(2).i32(10).i32(0);
    }

private:
    // Declared before _out, which is built with its address and must not outlive it.
    QByteArray _data;
    JivGenericOutputArchive _out;
};

// Returns a new test that belongs to the caller. Each pair is a low and a high limit; one matching
// range is enough.
TarnOrTest* orOfRanges(int field, std::initializer_list<std::pair<double, double>> ranges)
{
    auto* test = new TarnOrTest;
    for (const auto& r : ranges)
        test->addTest(new TarnRangeTest(field, r.first, r.second));
    return test;
}

// Two rules sharing one record, a third with an exact match, three classes with own
// entries, channels and colours.
TarnRuleClassifier fixtureClassifier()
{
    auto* large = new TarnAndTest;
    // Diameter 1 to 2 or from 5 up, and contrast up to -10: the first rule needs both parts.
    large->addTest(orOfRanges(Tarn::DefectDiameterRole, {{1.0, 2.0}, {5.0, inf}}));
    large->addTest(orOfRanges(Tarn::DefectContrastRole, {{-inf, -10.0}}));
    // Both addRule() calls below copy this one rule and so share its record, which the round trip
    // has to bring back as one record.
    const TarnClassificationRule shared(large, 1);

    auto* dark = new TarnOrTest;
    dark->addTest(new TarnExactMatchTest(Tarn::DefectShadeClassRole, Tarn::DarkShade));
    auto* nested = new TarnAndTest;
    nested->addTest(dark);

    TarnRuleClassifier classifier;
    classifier.addRule(shared);
    classifier.addRule(shared);
    classifier.addRule(nested, 2);
    classifier.addRule(new TarnAndTest, Tarn::iRejectedClassIndex);

    QList<TarnClassInfo> classes;
    // The index drives the fields, so a swapped or lost class shows. Class 2 gets id 102, priority
    // 2, storage level 1, entry 1502 = 3.0 and sub-entry (2005, 2) = 2; class 0 gets storage level
    // -1 and a channel matrix without rows.
    for (int i = 0; i < 3; ++i) {
        TarnClassInfo info;
        info.setName(QStringLiteral("class %1").arg(i));
        info.setColor(QColor(10 * i, 20, 30, 128)); // alpha is not stored
        info.setClassId(100 + i);
        info.setPriority(i);
        info.setStorageLevel(i - 1);
        // QList<int>(i, i) in round brackets means i copies of i: {2, 2} for class 2 and empty for
        // class 0. Braces would make a list of two elements whatever i is.
        info.setOutputChannels(JivMatrix<int>(i, 1, QList<int>(i, i)));
        info.setData(1500 + i, JivVariant(i * 1.5));
        info.setData2(2005, i, JivVariant(i));
        classes.append(info);
    }
    classifier.setClassInfos(classes);
    return classifier;
}

TarnDataMap defect(double diameter, double contrast, int shade)
{
    TarnDataMap map;
    map.setData(Tarn::DefectDiameterRole, JivVariant(diameter));
    map.setData(Tarn::DefectContrastRole, JivVariant(contrast));
    map.setData(Tarn::DefectShadeClassRole, JivVariant(shade));
    return map;
}

// Against the first two rules of the fixture: 1.5 / -20 and 7 / -11 meet both parts, 1.5 / 0 fails
// on contrast, 3 / -50 falls in the gap between 2 and 5, and the empty map has no values to test.
QList<TarnDataMap> probes()
{
    return {defect(1.5, -20, 1), defect(1.5, 0, 0), defect(7, -11, 2), defect(3, -50, 0), TarnDataMap()};
}

// The tagged ids and storage level of a map after classifying it.
QString outcome(TarnRuleClassifier classifier, TarnDataMap map)
{
    // classify() writes into the map, so classifier and map are taken by value and the caller's
    // probes stay unchanged.
    classifier.classify(&map);
    const JivMatrix<int> ids = map.data(Tarn::ClassificationRole).value<JivMatrix<int>>();
    QStringList parts;
    for (int r = 0; r < ids.rows(); ++r)
        parts << QString::number(ids.at(r, 0));
    return parts.join(',') + QLatin1Char('/') + QString::number(map.data(Tarn::StorageLevelRole).value<int>());
}

// QCOMPARE and QVERIFY leave only the function they stand in. After a failure here the calling
// test goes on, though it is already marked as failed.
void compareClassifiers(const TarnRuleClassifier& read, const TarnRuleClassifier& written)
{
    QCOMPARE(read.ruleCount(), written.ruleCount());
    for (int i = 0; i < written.ruleCount(); ++i) {
        QVERIFY(read.ruleAt(i) == written.ruleAt(i));
        QCOMPARE(read.ruleAt(i).test()->jivMetaObject()->className,
                 written.ruleAt(i).test()->jivMetaObject()->className);
    }
    QCOMPARE(read.classCount(), written.classCount());
    for (int i = 0; i < written.classCount(); ++i) {
        TarnClassInfo expected = written.classInfo(i);
        QColor opaque = expected.color();
        // The stored colour has no alpha, so 128 is raised to 255 on the expected side before the
        // comparison.
        opaque.setAlpha(255);
        expected.setColor(opaque);
        QVERIFY2(read.classInfo(i) == expected, qPrintable(QStringLiteral("class %1").arg(i)));
    }
    for (const TarnDataMap& probe : probes())
        QCOMPARE(outcome(read, probe), outcome(written, probe));
}

// A call makes one archive, and object numbers start at 0 in it. Values that are to share records
// must therefore be written inside the same callback.
QByteArray saved(const std::function<void(JivGenericOutputArchive&)>& write)
{
    QByteArray data;
    JivGenericOutputArchive out(&data);
    write(out);
    return data;
}

// Holds a classifier and a list of outputs as Qt properties, to test saving and loading through
// the property system. The outputs sit in a QVariantList, so they are stored as QVariants and not
// by their own type.
class PropertyHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TarnRuleClassifier ruleClassifier READ ruleClassifier WRITE setRuleClassifier)
    Q_PROPERTY(QVariantList digitalOutputs READ digitalOutputs WRITE setDigitalOutputs)

public:
    TarnRuleClassifier ruleClassifier() const { return _classifier; }
    void setRuleClassifier(const TarnRuleClassifier& c) { _classifier = c; }
    QVariantList digitalOutputs() const { return _outputs; }
    void setDigitalOutputs(const QVariantList& o) { _outputs = o; }

private:
    TarnRuleClassifier _classifier;
    QVariantList _outputs;
};

} // namespace

// The tests draw on two sources of bytes: saved(), for what the writers produce, and Bytes, for
// layouts spelled by hand. Bytes pins the layout itself, which a round trip alone cannot do: a
// reader and a writer changed together would still agree.
class TestClassificationArchive : public QObject
{
    Q_OBJECT

private slots:
    void classifierRoundTrip();
    void sharedRecordsStayShared();
    void testTreeRoundTrip();
    void formatVersionZero();
    void classInfoListNumbering();
    void outputInfoRoundTrip();
    void qvariantFrame();
    void qvariantRoundTrip();
    void classifierAsProperty();
    void registrations();
    void recordOutlivesItsFirstHolder();
    void testOfDroppedRuleIsStillCloned();
    void earlierTestIsCloned();
    void nullChildrenAndRecordsAreDropped();
    void damagedArchive_data();
    void damagedArchive();
};

void TestClassificationArchive::classifierRoundTrip()
{
    const TarnRuleClassifier written = fixtureClassifier();
    const QByteArray data = saved([&](JivGenericOutputArchive& out) { written.save(out); });

    TarnRuleClassifier read;
    read.addRule(new TarnAndTest, 0); // replaced by the read
    JivGenericInputArchive in(data);
    read.load(in);
    QCOMPARE(in.bytesLeft(), 0);
    compareClassifiers(read, written);
    // Rules that shared a record share one again.
    QVERIFY(read.ruleAt(0).sharesRecordWith(read.ruleAt(1)));
    QVERIFY(!read.ruleAt(1).sharesRecordWith(read.ruleAt(2)));
    // Own entries and sub-maps of the classes came along, in node order.
    QCOMPARE(read.classInfo(2).data(1502).value<double>(), 3.0);
    QCOMPARE(read.classInfo(2).data2(2005, 2).value<int>(), 2);
    QCOMPARE(read.classInfo(2).begin().role(), 1502);
}

void TestClassificationArchive::sharedRecordsStayShared()
{
    const TarnRuleClassifier first = fixtureClassifier();
    const TarnRuleClassifier second = first;
    const QByteArray data = saved([&](JivGenericOutputArchive& out) {
        first.save(out);
        // Object count and size are noted between the two saves: the second may add one 32-bit
        // number, 4 bytes, and no new object.
        const qint32 before = out.trackedCount();
        const qint64 size = out.bytesWritten();
        second.save(out);
        // The second classifier is the record's number alone.
        QCOMPARE(out.bytesWritten() - size, qint64(4));
        QCOMPARE(out.trackedCount(), before);
    });
    // Both loads use one archive, because b consists only of a number that this archive resolved
    // while reading a.
    JivGenericInputArchive in(data);
    TarnRuleClassifier a;
    TarnRuleClassifier b;
    a.load(in);
    b.load(in);
    QVERIFY(a.sharesRecordWith(b));
    compareClassifiers(b, first);
}

void TestClassificationArchive::testTreeRoundTrip()
{
    // An AND of two ORs of range tests, as a test pointer on its own.
    TarnAndTest tree;
    tree.addTest(orOfRanges(1002, {{0, 1}, {5, 6}}));
    tree.addTest(orOfRanges(1003, {{-inf, 0}}));
    const QByteArray data = saved([&](JivGenericOutputArchive& out) { TarnClassificationArchive::saveTest(out, &tree); });

    JivGenericInputArchive in(data);
    const std::unique_ptr<TarnClassificationTest> read = TarnClassificationArchive::loadTest(in);
    auto* andTest = dynamic_cast<TarnAndTest*>(read.get());
    QVERIFY(andTest);
    QCOMPARE(andTest->testCount(), 2);
    // The trees are compared through rules with the same class index 0. Both are cloned because a
    // rule takes over the test it is given, while read and tree keep theirs.
    QVERIFY(TarnClassificationRule(read->clone(), 0) == TarnClassificationRule(tree.clone(), 0));
    auto* second = dynamic_cast<TarnOrTest*>(andTest->testAt(1));
    QVERIFY(second);
    QCOMPARE(std::string(second->testAt(0)->jivMetaObject()->className), std::string("TarnRangeTest"));
    for (double diameter : {0.0, 0.5, 1.0, 5.5, 6.0}) {
        TarnDataMap map;
        map.setData(1002, JivVariant(diameter));
        // The -1 lies in the range up to 0 of field 1003, so field 1002 alone decides; 0, 1 and 6
        // are limits of its ranges.
        map.setData(1003, JivVariant(-1));
        QCOMPARE(read->matches(map), tree.matches(map));
    }
}

void TestClassificationArchive::formatVersionZero()
{
    // Archives of format version 0 carry no version words before the bodies.
    Bytes b;
    // Like Bytes::logical() and Bytes::range(), but without the 32-bit word after the class
    // version; the archive is told so by its second argument, 0.
    b.i32(0).cs("TarnOrTest").u8(0).u8(0).i32(1);
    b.i32(1).cs("TarnRangeTest").u8(0).i32(1002).f64(2).f64(4);
    JivGenericInputArchive in(b.data(), 0);
    const std::unique_ptr<TarnClassificationTest> read = TarnClassificationArchive::loadTest(in);
    QVERIFY(read);
    QCOMPARE(in.bytesLeft(), 0);
    auto* range = dynamic_cast<TarnRangeTest*>(static_cast<TarnOrTest*>(read.get())->testAt(0));
    QVERIFY(range);
    QCOMPARE(range->field(), 1002);
    QCOMPARE(range->highLimit(), 4.0);

    Bytes info;
    // The body alone, without number and class version, since load() is called on the object
    // itself. Of the last three numbers, 42 is the class id.
    info.cs("0").str("plain").str("#00ff00").u8(0).i32(0).i32(0).i32(1).i32(42).i32(3);
    JivGenericInputArchive infoIn(info.data(), 0);
    TarnClassInfo classInfo;
    classInfo.load(infoIn);
    QCOMPARE(classInfo.name(), QStringLiteral("plain"));
    QCOMPARE(classInfo.color(), QColor(Qt::green));
    QCOMPARE(classInfo.classId(), 42);
    QCOMPARE(infoIn.bytesLeft(), 0);
}

void TestClassificationArchive::classInfoListNumbering()
{
    const QList<TarnClassInfo> three{TarnClassInfo(), TarnClassInfo(), TarnClassInfo()};
    const QByteArray data = saved([&](JivGenericOutputArchive& out) { TarnClassInfo::saveList(out, three); });

    JivGenericInputArchive in(data);
    // The list starts with its length; an entry then has its number, its class version and its
    // body. In a fresh archive the numbers are 0, 1 and 2.
    QCOMPARE(in.readInt32(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(in.readInt32(), i);
        QCOMPARE(in.readUInt8(), quint8(0));
        TarnClassInfo skipped;
        skipped.load(in);
    }
    QCOMPARE(in.bytesLeft(), 0);

    // Reading a list replaces what the list held.
    QList<TarnClassInfo> target{TarnClassInfo(), TarnClassInfo(), TarnClassInfo(), TarnClassInfo()};
    // Had the read appended to the four entries, there would be seven, and had it merged into
    // them, the name would still be "old".
    target.first().setName(QStringLiteral("old"));
    JivGenericInputArchive again(data);
    TarnClassInfo::loadList(again, target);
    QCOMPARE(target.size(), 3);
    QCOMPARE(target.first().name(), QStringLiteral("Undefined"));
}

void TestClassificationArchive::outputInfoRoundTrip()
{
    TarnOutputInfo info;
    info.setName(QStringLiteral("Marker"));
    // 0 differs from the default duration of 100, so it can only have come from the archive.
    info.setDuration(0); // until acknowledged
    info.setData(50001, JivVariant(QStringLiteral("own")));
    const QByteArray data = saved([&](JivGenericOutputArchive& out) { info.save(out); });
    JivGenericInputArchive in(data);
    TarnOutputInfo read;
    read.load(in);
    QVERIFY(read == info);
    QCOMPARE(read.duration(), 0);
    QCOMPARE(read.data(50001).value<QString>(), QStringLiteral("own"));
}

void TestClassificationArchive::qvariantFrame()
{
    TarnRuleClassifier classifier;
    classifier.addRule(new TarnAndTest, 0);
    classifier.addRule(new TarnOrTest, 1);
    classifier.setClassInfos({TarnClassInfo(), TarnClassInfo(), TarnClassInfo()});
    const QVariant value = QVariant::fromValue(classifier);
    QCOMPARE(value.typeName(), "TarnRuleClassifier");
    const QByteArray data = saved([&](JivGenericOutputArchive& out) { JivSerialization::save(out, value); });

    // Two readers walk the same bytes: this one checks the frame field by field, the one below
    // reads the value as a program would.
    JivGenericInputArchive frame(data);
    QCOMPARE(frame.readInt32(), 127);
    // The class name in the frame is the wrapper's, not the classifier's; programs that read these
    // bytes depend on the exact text.
    QCOMPARE(frame.readCString(), QByteArray("JivQVariantWrapper<TarnRuleClassifier>"));
    QCOMPARE(frame.readUInt8(), quint8(0));
    QCOMPARE(frame.readInt32(), 0);
    QCOMPARE(frame.readUInt8(), quint8(0));

    JivGenericInputArchive in(data);
    QVariant read;
    JivSerialization::load(in, read);
    QCOMPARE(read.metaType(), QMetaType::fromName("TarnRuleClassifier"));
    const TarnRuleClassifier back = read.value<TarnRuleClassifier>();
    QCOMPARE(back.ruleCount(), 2);
    QCOMPARE(back.classCount(), 3);
    QCOMPARE(back.ruleAt(1).test()->type(), 1);
    QCOMPARE(in.bytesLeft(), 0);
}

void TestClassificationArchive::qvariantRoundTrip()
{
    const TarnRuleClassifier classifier = fixtureClassifier();
    TarnClassInfo info = classifier.classInfo(2);
    TarnOutputInfo output;
    output.setName(QStringLiteral("Alarm"));
    output.setDuration(5000);
    const QVariantList values{QVariant::fromValue(classifier), QVariant::fromValue(info), QVariant::fromValue(output)};

    const QByteArray data = saved([&](JivGenericOutputArchive& out) {
        for (const QVariant& v : values)
            JivSerialization::save(out, v);
    });
    JivGenericInputArchive in(data);
    QVariantList read;
    for (int i = 0; i < values.size(); ++i) {
        QVariant v;
        JivSerialization::load(in, v);
        QCOMPARE(v.metaType(), values.at(i).metaType());
        read.append(v);
    }
    QCOMPARE(in.bytesLeft(), 0);
    compareClassifiers(read.at(0).value<TarnRuleClassifier>(), classifier);
    // The alpha of 128 does not come back, so the class is compared by single fields; the output
    // info has no such loss and is compared whole.
    QCOMPARE(read.at(1).value<TarnClassInfo>().name(), info.name());
    QCOMPARE(read.at(1).value<TarnClassInfo>().outputChannels(), info.outputChannels());
    QVERIFY(read.at(2) == values.at(2));
}

void TestClassificationArchive::classifierAsProperty()
{
    PropertyHolder source;
    source.setRuleClassifier(fixtureClassifier());
    TarnOutputInfo output;
    output.setName(QStringLiteral("Reject gate"));
    source.setDigitalOutputs({QVariant::fromValue(output), QVariant::fromValue(TarnOutputInfo())});
    const QByteArray data = saved([&](JivGenericOutputArchive& out) { JivSerialization::saveProperties(out, &source); });

    PropertyHolder target;
    JivGenericInputArchive in(data);
    JivSerialization::loadProperties(in, target);
    compareClassifiers(target.ruleClassifier(), source.ruleClassifier());
    QCOMPARE(target.digitalOutputs().size(), 2);
    QCOMPARE(target.digitalOutputs().at(0).value<TarnOutputInfo>().name(), QStringLiteral("Reject gate"));
    QCOMPARE(target.digitalOutputs().at(1).value<TarnOutputInfo>().duration(), 100);
    // Read through the property system as a QVariant, as the pages do.
    QVERIFY(target.property("ruleClassifier").value<TarnRuleClassifier>() == target.ruleClassifier());
}

void TestClassificationArchive::registrations()
{
    // These names must be known in three places: the serializers for reading, those for writing,
    // and the factories that make an object from its name.
    for (const char* name : {"TarnClassInfo", "TarnOutputInfo", "TarnRuleClassifier", "TarnClassificationRule",
                             "TarnAndTest", "TarnOrTest", "TarnRangeTest", "TarnExactMatchTest",
                             "JivQVariantWrapper<TarnClassInfo>", "JivQVariantWrapper<TarnOutputInfo>",
                             "JivQVariantWrapper<TarnRuleClassifier>"}) {
        QVERIFY2(JivSerializer<JivGenericInputArchive>::find(name), name);
        QVERIFY2(JivSerializer<JivGenericOutputArchive>::find(name), name);
        QVERIFY2(JivSerializationFactory::factory<JivSerialization::Void>(name), name);
    }
    // These cannot be created by name; damagedArchive_data() relies on it for "TarnLeafTest".
    for (const char* name : {"TarnClassificationTest", "TarnLeafTest", "TarnLogicalTest"})
        QVERIFY2(!JivSerializationFactory::factory<JivSerialization::Void>(name), name);
    for (const char* name : {"TarnClassInfo", "TarnOutputInfo", "TarnRuleClassifier"})
        QVERIFY2(QMetaType::fromName(name).isValid(), name);

    // A wrapper made by its factory hands over a default value.
    JivSerialization::Void none;
    std::unique_ptr<JivQVariantWrapper> wrapper(
        JivSerializationFactory::create<JivQVariantWrapper, JivSerialization::Void>("JivQVariantWrapper<TarnClassInfo>", none));
    QVERIFY(wrapper);
    QCOMPARE(std::string(wrapper->jivMetaObject()->className), std::string("JivQVariantWrapper<TarnClassInfo>"));
    QVariant v;
    wrapper->moveTo(v);
    QCOMPARE(v.metaType(), QMetaType::fromType<TarnClassInfo>());
    QCOMPARE(v.value<TarnClassInfo>().classId(), -1);

    // A test made by name has its defaults before its fields are read.
    std::unique_ptr<TarnClassificationTest> test(
        JivSerializationFactory::create<TarnClassificationTest, JivSerialization::Void>("TarnRangeTest", none));
    auto* range = dynamic_cast<TarnRangeTest*>(test.get());
    QVERIFY(range);
    QCOMPARE(range->field(), -1);
    QCOMPARE(range->lowLimit(), -inf);
    QCOMPARE(std::string(TarnAndTest().jivMetaObject()->className), std::string("TarnAndTest"));
    QCOMPARE(TarnAndTest().jivMetaObject()->version, 0);
    QVERIFY(TarnAndTest().jivMetaObject()->versionStored);
}

void TestClassificationArchive::recordOutlivesItsFirstHolder()
{
    // Two properties holding copies of one classifier: the second names the record that the
    // first wrote. Whoever took the first value may drop it before the second is read.
    const TarnRuleClassifier classifier = fixtureClassifier();
    const QByteArray data = saved([&](JivGenericOutputArchive& out) {
        JivSerialization::save(out, QVariant::fromValue(classifier));
        JivSerialization::save(out, QVariant::fromValue(TarnRuleClassifier(classifier)));
    });
    {
        // Kept: the second shares the first's record.
        JivGenericInputArchive in(data);
        QVariant first;
        QVariant second;
        JivSerialization::load(in, first);
        JivSerialization::load(in, second);
        QVERIFY(first.value<TarnRuleClassifier>().sharesRecordWith(second.value<TarnRuleClassifier>()));
    }
    JivGenericInputArchive in(data);
    {
        // Its block ends before the second load, and with it goes the only QVariant that held the
        // record.
        QVariant first;
        JivSerialization::load(in, first);
    }
    QVariant second;
    // The function is no template, so both branches have to compile; the constant only decides
    // which one runs.
    if constexpr (archiveKeepsWhatItRead<JivGenericInputArchive>) {
        JivSerialization::load(in, second);
        compareClassifiers(second.value<TarnRuleClassifier>(), classifier);
    } else {
        // Until the archive can pin what it read, a record that is gone fails the read
        // instead of being touched.
        try {
            JivSerialization::load(in, second);
            QFAIL("a record that is gone was shared");
        } catch (const JivSerializationException& e) {
            QCOMPARE(e.code(), 1);
            QCOMPARE(e.line(), 210);
        }
    }
}

void TestClassificationArchive::testOfDroppedRuleIsStillCloned()
{
    Bytes b;
    b.i32(0).cs("").u8(0).range(1, 1002, 0, 1).i32(0); // a rule with a new test, number 1
    b.i32(2).cs("").u8(0).i32(1).i32(3);                // a rule whose test names number 1
    {
        // First both rules stay alive: the test of the second is a copy, so two rules do not own
        // one object.
        JivGenericInputArchive in(b.data());
        TarnClassificationRule first;
        TarnClassificationRule second;
        first.load(in);
        second.load(in);
        QVERIFY(second.test() && second.test() != first.test());
        QCOMPARE(second.classIndex(), 3);
    }
    // The first rule is dropped before the second is read: the archive keeps its record,
    // and so the test it names, alive until the archive ends.
    JivGenericInputArchive in(b.data());
    {
        TarnClassificationRule first;
        first.load(in);
    }
    TarnClassificationRule second;
    second.load(in);
    QVERIFY(second.test());
    QCOMPARE(second.test()->jivMetaObject()->className, "TarnRangeTest");
    QCOMPARE(second.classIndex(), 3);
}

void TestClassificationArchive::earlierTestIsCloned()
{
    // A child whose number names its sibling: read as a copy, never as a second owner.
    Bytes b;
    // The AND announces two children: range test number 1 in full, then only the number 1 again.
    b.logical(0, "TarnAndTest", 2).range(1, 1002, 1, 2).i32(1);
    JivGenericInputArchive in(b.data());
    const std::unique_ptr<TarnClassificationTest> read = TarnClassificationArchive::loadTest(in);
    auto* andTest = static_cast<TarnAndTest*>(read.get());
    QCOMPARE(andTest->testCount(), 2);
    QVERIFY(andTest->testAt(0) != andTest->testAt(1));
    // Changing the copy to 9 must leave the sibling at 2; a shared object would show 9 in both.
    static_cast<TarnRangeTest*>(andTest->testAt(1))->setHighLimit(9);
    QCOMPARE(static_cast<TarnRangeTest*>(andTest->testAt(0))->highLimit(), 2.0);

    // Also across rules: the second rule's test names the first rule's test.
    Bytes rules;
    rules.i32(0).cs("").u8(0).u8(0).i32(2);
    // Rule 1 with record 2 and test 3 is followed by rule 4 with record 5, whose test is only the
    // number 3. Their class indices are 0 and 1.
    rules.i32(1).u8(0).i32(2).cs("").u8(0).range(3, 1002, 0, 1).i32(0);
    rules.i32(4).u8(0).i32(5).cs("").u8(0).i32(3).i32(1);
    rules.u8(0).i32(0);
    JivGenericInputArchive rulesIn(rules.data());
    TarnRuleClassifier classifier;
    classifier.load(rulesIn);
    QCOMPARE(classifier.ruleCount(), 2);
    QVERIFY(classifier.ruleAt(0).test() != classifier.ruleAt(1).test());
    QVERIFY(classifier.ruleAt(0).test() && classifier.ruleAt(1).test());
    QCOMPARE(classifier.ruleAt(1).classIndex(), 1);
}

void TestClassificationArchive::nullChildrenAndRecordsAreDropped()
{
    Bytes b;
    // Two spellings of no child, the number -1 and a number with the class name "0", then a real
    // one. The null entry uses up no number, so the range test is number 1 again.
    b.logical(0, "TarnOrTest", 3).i32(-1).i32(1).cs("0").range(1, 5, 0, 1);
    JivGenericInputArchive in(b.data());
    const std::unique_ptr<TarnClassificationTest> read = TarnClassificationArchive::loadTest(in);
    QCOMPARE(static_cast<TarnOrTest*>(read.get())->testCount(), 1);
    TarnDataMap map;
    map.setData(5, JivVariant(0));
    QVERIFY(read->matches(map));

    // A rule and a classifier without a record read as defaults.
    Bytes none;
    none.i32(-1).i32(0).cs("0");
    JivGenericInputArchive noneIn(none.data());
    TarnClassificationRule rule(new TarnAndTest, 3);
    rule.load(noneIn);
    QVERIFY(!rule.isValid());
    // Starts out filled, so the zero counts below prove that the old content went.
    TarnRuleClassifier classifier = fixtureClassifier();
    classifier.load(noneIn);
    QCOMPARE(classifier.ruleCount(), 0);
    QCOMPARE(classifier.classCount(), 0);
}

void TestClassificationArchive::damagedArchive_data()
{
    // The code, message and line are what the thrown JivSerializationException must report; a
    // message of "*" accepts any text.
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line");

    const QString none;
    auto row = [](const char* name, Bytes& b) -> QTestData& { return QTest::newRow(name) << b.data(); };
    {
        Bytes b;
        // Number 3 is the AND itself, still being read when its only child names it; accepting it
        // would give a test that contains itself.
        b.classifierHead().logical(3, "TarnAndTest", 1).i32(3);
        row("child refers back to its parent", b) << 1 << none << 210;
    }
    {
        Bytes b;
        // The same loop over two levels: the OR is number 4, its first child 5, and its second
        // child names the AND, 3.
        b.classifierHead().logical(3, "TarnAndTest", 1).logical(4, "TarnOrTest", 2).range(5, 1, 0, 1).i32(3);
        row("child refers back to its grandparent", b) << 1 << none << 210;
    }
    {
        Bytes b;
        // The archive ends after the name: the class is refused before anything of its body is
        // read.
        b.classifierHead().i32(3).cs("TarnFooTest");
        row("unknown test class", b) << 2 << QStringLiteral("TarnFooTest") << 298;
    }
    {
        Bytes b;
        b.classifierHead().i32(3).cs("TarnLeafTest").u8(0);
        row("abstract test class", b) << 2 << QStringLiteral("TarnLeafTest") << 298;
    }
    {
        Bytes b;
        // TarnClassInfo has a factory, as registrations() checks, so what refuses it here is that
        // it is no TarnClassificationTest.
        b.classifierHead().i32(3).cs("TarnClassInfo").u8(0);
        row("registered class that is no test", b) << 2 << QStringLiteral("TarnClassInfo") << 298;
    }
    {
        Bytes b;
        b.classifierHead().range(3, 1, 0, 1, 1);
        row("test version above its class", b) << 4 << QStringLiteral("TarnRangeTest") << 313;
    }
    {
        Bytes b;
        b.classifierHead().logical(3, "TarnOrTest", 0, 1);
        row("child list version", b) << 4 << none << 343;
    }
    {
        Bytes b;
        // A count of 100 million with no byte behind it fails as a read error instead of being
        // taken at its word.
        b.classifierHead().logical(3, "TarnOrTest", 100000000);
        row("child count beyond the bytes left", b) << 1 << QStringLiteral("*") << 210;
    }
    {
        Bytes b;
        // Numbers 0 to 2 are given, so a new object must be 3; 7 is neither known nor next.
        b.classifierHead().i32(7);
        row("test number beyond the next", b) << 1 << none << 210;
    }
    {
        Bytes b;
        // Number 2 is known but is the rule's record and no test, so a known number is not enough:
        // its type must fit too.
        b.classifierHead().i32(2);
        row("test number names the rule's record", b) << 1 << none << 210;
    }
    {
        Bytes b;
        // From here on the raised version is that of the rule record, the rule, the rule list and
        // the classifier record, working outwards. No test follows the head, so the refusal has to
        // come before one is read.
        b.classifierHead(0, 0, 0, 1);
        row("rule record version", b) << 4 << QString() << 313;
    }
    {
        Bytes b;
        b.classifierHead(0, 0, 1);
        row("rule class version", b) << 4 << QStringLiteral("TarnClassificationRule") << 343;
    }
    {
        Bytes b;
        b.classifierHead(0, 1);
        row("rule list version", b) << 4 << none << 343;
    }
    {
        Bytes b;
        b.classifierHead(1);
        row("classifier record version", b) << 4 << none << 313;
    }
    {
        Bytes b;
        b.classifierHead().range(3, 1, 0, 1).finish(1);
        row("class description version", b) << 4 << QStringLiteral("TarnClassInfo") << 343;
    }
    {
        Bytes b;
        b.classifierHead().range(3, 1, 0, 1).finish(0, 1);
        row("channel matrix version", b) << 4 << none << 343;
    }
    {
        Bytes b;
        b.classifierHead().range(3, 1, 0, 1).finish(0, 0, -1);
        row("negative channel rows", b) << 1 << none << 38;
    }
    {
        Bytes b;
        b.classifierHead().i32(3).cs("TarnRangeTest").u8(0).u32(0).i32(1);
        row("truncated inside a test", b) << 1 << QStringLiteral("*") << 101;
    }
    {
        Bytes b;
        // Unlike -1, which stands for no object, -5 is damage.
        b.i32(0).cs("").u8(0).u8(0).i32(1).i32(1).u8(0).i32(-5);
        row("negative record number", b) << 1 << none << 210;
    }
    {
        Bytes b;
        b.i32(0).cs("").u8(0).u8(0).i32(200000000);
        row("rule count beyond the bytes left", b) << 1 << QStringLiteral("*") << 232;
    }
    {
        Bytes b;
        // Number 0 is the classifier's record, known but of another kind than a rule's record.
        b.i32(0).cs("").u8(0).u8(0).i32(1).i32(1).u8(0).i32(0);
        row("rule record names the classifier record", b) << 1 << none << 210;
    }
}

void TestClassificationArchive::damagedArchive()
{
    QFETCH(QByteArray, archive);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, line);

    TarnRuleClassifier classifier = fixtureClassifier();
    // Shares the record of classifier, so a load that wrote into the old record instead of
    // replacing it would change kept as well.
    const TarnRuleClassifier kept = classifier;
    JivGenericInputArchive in(archive);
    try {
        classifier.load(in);
        QFAIL("the archive was read");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), code);
        if (message != QStringLiteral("*"))
            QCOMPARE(e.message(), message);
        QCOMPARE(e.line(), line);
    }
    // Whatever was read stays usable and destructible; copies of the old record are intact.
    TarnDataMap map;
    classifier.classify(&map);
    QVERIFY(map.hasData(Tarn::ClassificationRole));
    for (int i = 0; i < classifier.ruleCount(); ++i)
        (void)classifier.ruleAt(i).matches(map);
    // kept is compared with a freshly built fixture and not with classifier, which the load may
    // have changed.
    QVERIFY(kept == fixtureClassifier());
}

// No GUI application is needed although the fixture uses QColor, which is a plain value type.
QTEST_GUILESS_MAIN(TestClassificationArchive)
#include "tst_classificationarchive.moc"
