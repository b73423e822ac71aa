// The archive forms of the data map and of the six observation kinds: byte layout, round
// trips, repeated and shared records, older formats, and input that must be refused
// (archives also arrive from network peers).

#include "core/serialization/tarndatamaparchive.h"
#include "tests/support/addressspacelimit.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/serialization/tarnobservationarchive.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/jivvariantserialization.h"

#include <QTest>

#include <functional>

namespace {

// All values go through one archive, which numbers the objects it writes. A record that turns up
// again in the list is therefore written as a reference, which separate calls would not do.
QByteArray save(const QList<JivVariant>& values, int formatVersion = 1)
{
    QByteArray bytes;
    JivGenericOutputArchive archive(&bytes, formatVersion);
    for (const JivVariant& value : values)
        Jiv::saveVariant(archive, value);
    return bytes;
}

// The bytes hold neither the number of values nor the format version, so both must be the ones
// used for saving. One input archive reads all values, because references only make sense within
// the archive that numbered the objects.
QList<JivVariant> load(const QByteArray& bytes, int count, int formatVersion = 1)
{
    JivGenericInputArchive archive(bytes, formatVersion);
    QList<JivVariant> values(count);
    for (JivVariant& value : values)
        Jiv::loadVariant(archive, value);
    return values;
}

JivVariant throughArchive(const JivVariant& value, int formatVersion = 1)
{
    return load(save({value}, formatVersion), 1, formatVersion).first();
}

// Each node becomes role:type=value, with the type in hexadecimal and a sub-map in braces by
// recursion. A map without a node list gives "(no list)", one with a list of no nodes gives an
// empty text, so the two stay distinguishable in a comparison.
QString mapText(const TarnDataMap& map)
{
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it) {
        QString part = QStringLiteral("%1:%2=%3").arg(it.role()).arg(it.value().type(), 0, 16).arg(map.dump(it.value()));
        if (it.map())
            part += QLatin1Char('{') + mapText(*it.map()) + QLatin1Char('}');
        parts << part;
    }
    return map.isEmpty() ? QStringLiteral("(no list)") : parts.join(QLatin1Char(' '));
}

QString timeText(const QDateTime& time)
{
    // The number of the time spec is appended so that a local and a UTC time with the same digits
    // do not compare as equal.
    return time.isValid() ? time.toString(Qt::ISODateWithMs) + QString::number(int(time.timeSpec())) : QStringLiteral("-");
}

// Every archived field of an observation variant, as text.
QString describe(const JivVariant& value)
{
    const TarnObservation* o = TarnObservation::fromVariant(value);
    if (!o)
        return QStringLiteral("no observation");
    // The fields common to all kinds come first; the blocks below add those of the value's own
    // kind. A newly archived field has to be added here, or the round trip tests will not notice
    // when it gets lost.
    QString text = QStringLiteral("type %1 map %2 time %3 source %4 product %5 index %6")
                       .arg(value.type(), 0, 16)
                       .arg(mapText(*o), timeText(o->time()))
                       .arg(o->source())
                       .arg(o->productId())
                       .arg(o->index());
    // This asks for a family of types, not for one: kinds that build on the length observation
    // pass too and are read through its class. The location check further down works the same way.
    if (Tarn::isLengthObservationType(value.type())) {
        const auto* l = value.constData<TarnLengthObservation>();
        text += QStringLiteral(" y %1 yres %2").arg(l->y()).arg(l->yResolution());
    }
    if (value.type() == Tarn::EndEdgeObservation)
        text += QStringLiteral(" edge %1").arg(value.constData<TarnEndEdgeObservation>()->edgeType());
    if (Tarn::isLocationObservationType(value.type())) {
        const auto* l = value.constData<TarnLocationObservation>();
        text += QStringLiteral(" xres %1 x %2 w %3 l %4").arg(l->xResolution()).arg(l->x()).arg(l->width()).arg(l->length());
    }
    if (value.type() == Tarn::SideEdgeObservation) {
        const auto* s = value.constData<TarnSideEdgeObservation>();
        text += QStringLiteral(" xres %1 left %2 right %3 margins %4 %5 imageWidth %6")
                    .arg(s->xResolution())
                    .arg(s->left())
                    .arg(s->right())
                    .arg(s->leftSafetyMargin())
                    .arg(s->rightSafetyMargin())
                    .arg(s->imageWidth());
    }
    if (value.type() == Tarn::ProductObservation) {
        const auto* p = value.constData<TarnProductObservation>();
        text += QStringLiteral(" end %1 width %2 code %3").arg(timeText(p->endTime())).arg(p->width()).arg(p->productCode());
    }
    if (value.type() == Tarn::ImageObservation) {
        const auto* i = value.constData<TarnImageObservation>();
        const JivVariant image = i->image();
        text += QStringLiteral(" image %1 roi %2x%3 mask %4x%5 roiType %6 uri '%7'")
                    .arg(image.type(), 0, 16)
                    .arg(i->roi().rows())
                    .arg(i->roi().columns())
                    .arg(i->roiMask().rows())
                    .arg(i->roiMask().columns())
                    .arg(i->roiType())
                    .arg(i->imageUri());
        // The fixed positions set a minimum size for test data: a grey picture needs 2 rows and 3
        // columns, an ROI with rows 4 columns, and a mask 2 columns.
        if (image.type() == JivVariant::UCharMatrix)
            text += QStringLiteral(" pixel %1").arg(image.value<JivMatrix<uchar>>().at(1, 2));
        if (!i->roi().isEmpty())
            text += QStringLiteral(" roi0 %1").arg(i->roi().at(0, 3));
        if (!i->roiMask().isEmpty())
            text += QStringLiteral(" mask0 %1").arg(i->roiMask().at(0, 1));
    }
    return text;
}

// Works for any kind since it uses only setters that the kinds share. It overwrites the product id
// given to a constructor, so values that belong to one kind are set after it or left untouched by
// it.
template<class Kind>
void fillObservation(Kind& o)
{
    o.setTime(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0, 123), Qt::UTC));
    o.setSource(2);
    o.setProductId(1715941800123);
    o.setIndex(17);
    // The roles are given values of different types, a matrix, a double and a string list, so that
    // more than one way of storing a value is exercised.
    o.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 2, {4, 9})));
    o.setData(Tarn::DefectAreaRole, JivVariant(12.5));
    o.setData(50001, JivVariant(QStringList{QStringLiteral("Hole")}));
    // setData2 stores below a second key and so creates a sub-map. Key -1 checks a negative key,
    // and 2 to the power of 40 a value that does not fit into 32 bits.
    o.setData2(Tarn::DefectCountRole, 3, JivVariant(7));
    o.setData2(Tarn::DefectCountRole, -1, JivVariant(qint64(1) << 40));
}

JivVariant lengthValue()
{
    TarnLengthObservation o(300);
    fillObservation(o);
    o.setYResolution(0.25);
    // The type id is passed explicitly because the archive writes it in front of the record and
    // picks the kind by it when reading.
    return JivVariant::fromValue(o, Tarn::LengthObservation);
}

JivVariant endEdgeValue()
{
    TarnEndEdgeObservation o(TarnEndEdgeObservation::EndEdge, 40);
    fillObservation(o);
    return JivVariant::fromValue(o, Tarn::EndEdgeObservation);
}

JivVariant locationValue()
{
    TarnLocationObservation o(5, 6, 7, 8);
    fillObservation(o);
    o.setXResolution(0.3);
    return JivVariant::fromValue(o, Tarn::LocationObservation);
}

// The image width is not archived. It defaults to 0 so that a value read back can be equal to the
// original; only the test for fields left out passes another number.
JivVariant sideEdgeValue(int imageWidth = 0)
{
    TarnSideEdgeObservation o;
    fillObservation(o);
    o.setLeft(100);
    o.setRight(-1);
    o.setLeftSafetyMargin(20);
    o.setRightSafetyMargin(30);
    o.setXResolution(0.5);
    o.setImageWidth(imageWidth);
    return JivVariant::fromValue(o, Tarn::SideEdgeObservation);
}

JivVariant productValue()
{
    TarnProductObservation o(1715941800123);
    fillObservation(o);
    // A local end time next to the UTC start time checks that the spec is stored for each time and
    // not once for the record.
    o.setEndTime(QDateTime(QDate(2024, 5, 17), QTime(11, 0), Qt::LocalTime));
    o.setWidth(1500.5);
    // The last letter is outside ASCII, so a code written in a narrower encoding would not come
    // back the same.
    o.setProductCode(QStringLiteral("ROLL-0042 ü"));
    return JivVariant::fromValue(o, Tarn::ProductObservation);
}

JivVariant imageValue(const QString& uri = QString())
{
    JivMatrix<uchar> pixels(3, 4);
    // Row 1, column 2 is the pixel that describe prints. In a picture of zeros a swap of rows and
    // columns would show up there.
    pixels(1, 2) = 77;
    TarnImageObservation o(JivVariant(pixels), 10, 20);
    fillObservation(o);
    // The mask creates an ROI of its size at the origin, and setRoi then moves it to (1, 1). With
    // another size than 2 by 2 the mask would be dropped and the ROI type would change from 1 to
    // 2.
    o.setRoiMask(JivMatrix<uchar>(2, 2, {0, 255, 255, 0}));
    o.setRoi(1, 1, 2, 2);
    o.setImageUri(uri);
    return JivVariant::fromValue(o, Tarn::ImageObservation);
}

// A hand-written end-edge record, field by field, with a chosen time spec word.
QByteArray handWrittenEndEdge(qint32 timeSpec, int formatVersion = 1, quint32 baseVersion = 0)
{
    // The fields are written one after the other as the archive lays them out, without the code
    // under test. The offsets used in refused_data and in the self-reference test count on this
    // order and on format version 1.
    QByteArray bytes;
    JivGenericOutputArchive a(&bytes, formatVersion);
    a.writeUInt8(0);
    a.writeUInt32(Tarn::EndEdgeObservation);
    a.writeInt32(0);  // tracking id
    a.writeUInt8(0);  // class version
    // Format 1 adds one version word for each of three base classes, 12 bytes in all; a record in
    // format 0 goes straight on to the node list.
    if (formatVersion > 0)
        for (int i = 0; i < 3; ++i)
            a.writeUInt32(baseVersion);
    // An empty C string followed by a zero byte announces a node list. It takes 4 bytes for its
    // length and has no terminator, which puts the byte after it at offset 26.
    a.writeCString("");
    a.writeUInt8(0);
    a.writeInt32(1);    // one node
    // Record and nodes are numbered in one sequence. The record took 0, so the first node is 1.
    a.writeInt32(1);    // its tracking id
    a.writeUInt8(0);
    a.writeInt32(1000); // role
    a.writeUInt8(0);    // variant marker
    a.writeUInt32(JivVariant::Int);
    a.writeInt32(2);
    a.writeInt32(-1);   // no sub-map
    // The date is packed into one word: the day in the low 5 bits, the month from bit 5, the year
    // from bit 11. For 17 May 2024 this is 4145152 + 160 + 17 = 4145329.
    a.writeInt32((2024 << 11) | (5 << 5) | 17);
    // Milliseconds take the low 10 bits, enough for 999, then come 6 bits each for seconds and
    // minutes and the hour from bit 22. 10:30:00.123 becomes 41943040 + 1966080 + 0 + 123 =
    // 43909243.
    a.writeInt32((10 << 22) | (30 << 16) | (0 << 10) | 123);
    a.writeInt32(timeSpec);
    a.writeInt32(2);    // source
    a.writeInt64(99);   // product id
    a.writeInt32(4);    // index
    // Fields follow from base to derived class: resolution and y belong to the length observation,
    // the edge type comes last.
    a.writeDouble(0.5);
    a.writeUInt32(7);
    a.writeInt32(TarnEndEdgeObservation::EndEdge);
    return bytes;
}

// The same record built through the setters. Its values must be kept in step with those in
// handWrittenEndEdge, as the layout test compares the two byte for byte.
JivVariant endEdgeLikeHandWritten()
{
    TarnEndEdgeObservation o(TarnEndEdgeObservation::EndEdge, 7);
    o.setYResolution(0.5);
    o.setTime(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0, 123), Qt::UTC));
    o.setSource(2);
    o.setProductId(99);
    o.setIndex(4);
    o.setData(1000, JivVariant(2));
    return JivVariant::fromValue(o, Tarn::EndEdgeObservation);
}

// The line is the number that the exception itself carries, and -1 skips that check. A null
// message skips the text, while an empty one that is not null requires the exception to have no
// text.
void expectFailure(const QByteArray& bytes, int code, int line, const QString& message = QString(), int formatVersion = 1)
{
    try {
        load(bytes, 1, formatVersion);
        // QFAIL and QCOMPARE return from this helper only. The test is marked as failed, but the
        // function that called it goes on, so a loop over several inputs can report more than one
        // failure.
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), code);
        if (line >= 0)
            QCOMPARE(e.line(), line);
        if (!message.isNull())
            QCOMPARE(e.message(), message);
    }
}

// A bare data map (no record around it) whose reading must fail with code and line (-1: any).
void expectMapFailure(const QByteArray& bytes, int code, int line)
{
    // What the map holds after the failure is not examined; the caller of a failed load gets no
    // promise about it here.
    TarnDataMap map;
    JivGenericInputArchive in(bytes);
    try {
        TarnDataMapArchive::load(in, map);
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), code);
        if (line >= 0)
            QCOMPARE(e.line(), line);
    }
}

} // namespace

class TestTarnObservationArchive : public QObject
{
    Q_OBJECT

private slots:
    void layoutOfARecord();
    void roundTrip_data();
    void roundTrip();
    void notArchivedFields();
    void imageWithoutPicture();
    void sameValueTwice();
    void copiesShareOneRecord();
    void temporariesAreNotRepeats();
    void formatVersionZero();
    void baseVersionsAreIgnored();
    void timeSpecs_data();
    void timeSpecs();
    void dateTimes_data();
    void dateTimes();
    void emptyMaps();
    void roiWithoutRows();
    void sharedMapRecordsInOneArchive();
    void repeatedRoleAnswersLast();
    void subMapBackReference();
    void selfContainingMapsAreRefused();
    void nestedMapsClaimingTheRestReserveLittle();
    void standaloneDataMap();
    void refused_data();
    void refused();
    void truncatedAnywhere();
};

void TestTarnObservationArchive::layoutOfARecord()
{
    // Comparing with hand-written bytes catches a change that saving and loading make alike, which
    // a round trip cannot see.
    QCOMPARE(save({endEdgeLikeHandWritten()}), handWrittenEndEdge(Qt::UTC));
}

void TestTarnObservationArchive::roundTrip_data()
{
    QTest::addColumn<JivVariant>("value");
    QTest::newRow("length") << lengthValue();
    QTest::newRow("end edge") << endEdgeValue();
    QTest::newRow("location") << locationValue();
    QTest::newRow("side edge") << sideEdgeValue();
    QTest::newRow("product") << productValue();
    QTest::newRow("image") << imageValue();
}

void TestTarnObservationArchive::roundTrip()
{
    QFETCH(JivVariant, value);
    const JivVariant back = throughArchive(value);
    QCOMPARE(back.type(), value.type());
    // Comparing the texts shows in the test output which field differs.
    QCOMPARE(describe(back), describe(value));
    // The value read is a fresh record of its own.
    QVERIFY(!TarnObservation::fromVariant(back)->isSharedWith(*TarnObservation::fromVariant(value)));
}

void TestTarnObservationArchive::notArchivedFields()
{
    const JivVariant edge = throughArchive(sideEdgeValue(1024));
    // The 1024 is gone and the default is back, while the neighbouring left edge survives. Code
    // that needs the image width after loading has to get it from elsewhere.
    QCOMPARE(edge.constData<TarnSideEdgeObservation>()->imageWidth(), 0);
    QCOMPARE(edge.constData<TarnSideEdgeObservation>()->left(), 100);
    const JivVariant image = throughArchive(imageValue(QStringLiteral("http://store/images/")));
    QVERIFY(image.constData<TarnImageObservation>()->imageUri().isEmpty());
    // Dropping the address must not touch the mask: type 1 still arrives.
    QCOMPARE(image.constData<TarnImageObservation>()->roiType(), 1);
}

void TestTarnObservationArchive::imageWithoutPicture()
{
    TarnImageObservation stripped(JivVariant(JivMatrix<uchar>(3, 3)), 1, 2);
    // Removing the picture keeps the size taken from it, so the record has a width and a length
    // but no pixels.
    stripped.setImage(JivVariant());
    const QByteArray bytes = save({JivVariant::fromValue(stripped, Tarn::ImageObservation)});
    // ... x resolution, x, width, length, then the image field: marker 0 and the invalid id.
    QByteArray tail;
    JivGenericOutputArchive a(&tail);
    a.writeUInt8(0);
    a.writeUInt32(0xffffffffu);
    Jiv::saveMatrix(a, JivMatrix<int>());
    Jiv::saveMatrix(a, JivMatrix<uchar>());
    a.writeInt32(2);
    // The tail is the image field, two empty matrices and the ROI type, 5 + 9 + 9 + 4 = 27 bytes.
    // Only the end is compared, as the fields before it are covered elsewhere.
    QVERIFY(bytes.endsWith(tail));
    const JivVariant back = throughArchive(JivVariant::fromValue(stripped, Tarn::ImageObservation));
    QVERIFY(!back.constData<TarnImageObservation>()->image().isValid());
}

void TestTarnObservationArchive::sameValueTwice()
{
    const JivVariant value = locationValue();
    const QByteArray once = save({value});
    const QByteArray twice = save({value, value});
    // The second is its header and its tracking id alone.
    QCOMPARE(twice.size(), once.size() + 1 + 4 + 4);
    const QList<JivVariant> back = load(twice, 2);
    QCOMPARE(describe(back.at(0)), describe(value));
    QCOMPARE(back.at(1).type(), uint(Tarn::LocationObservation));
    // Reading does not fill the repeat from the first value: it comes back with the right type but
    // as a default observation.
    QCOMPARE(describe(back.at(1)), describe(JivVariant::fromValue(TarnLocationObservation(), Tarn::LocationObservation)));
}

void TestTarnObservationArchive::copiesShareOneRecord()
{
    // Two variants of one observation are one object of the archive, like one value twice.
    const JivVariant first = productValue();
    // Building a variant from the observation shares its record instead of copying it, and the
    // archive goes by the record. The 9 bytes are again header and tracking id.
    const JivVariant second = JivVariant::fromValue(*first.constData<TarnProductObservation>(), Tarn::ProductObservation);
    QCOMPARE(save({first, second}).size(), save({first}).size() + 9);
}

void TestTarnObservationArchive::temporariesAreNotRepeats()
{
    // Each temporary may take the address of the one before; the archive pins records,
    // so none of them is mistaken for a repeat.
    QByteArray bytes;
    {
        JivGenericOutputArchive archive(&bytes);
        // o and its variant end with each turn, so without the archive holding on to them the next
        // record could get the same address and be written as a reference without its y.
        for (int i = 0; i < 5; ++i) {
            TarnLengthObservation o{unsigned(i)};
            Jiv::saveVariant(archive, JivVariant::fromValue(o, Tarn::LengthObservation));
        }
    }
    const QList<JivVariant> back = load(bytes, 5);
    // Each y was set to the loop number, so a record mistaken for a repeat would show up with a
    // default y.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(back.at(i).constData<TarnLengthObservation>()->y(), unsigned(i));
}

void TestTarnObservationArchive::formatVersionZero()
{
    for (const JivVariant& value : {lengthValue(), imageValue(), productValue()}) {
        const QByteArray version0 = save({value}, 0);
        // Version 0 has no base class versions and must therefore be shorter. The check makes sure
        // that the version argument has an effect on writing at all.
        QVERIFY(version0.size() < save({value}, 1).size());
        QCOMPARE(describe(load(version0, 1, 0).first()), describe(value));
    }
    QCOMPARE(describe(load(handWrittenEndEdge(Qt::UTC, 0), 1, 0).first()), describe(endEdgeLikeHandWritten()));
}

void TestTarnObservationArchive::baseVersionsAreIgnored()
{
    // All three base version words are 7 instead of 0, and the record still has to read the same.
    // Unlike these, the class version is checked, as the refused rows show.
    QCOMPARE(describe(load(handWrittenEndEdge(Qt::UTC, 1, 7), 1).first()), describe(endEdgeLikeHandWritten()));
}

void TestTarnObservationArchive::timeSpecs_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("spec");
    // The word is the value of Qt's enumeration, in which local time is 0 and UTC is 1. Numbers
    // outside the known range are clamped and not refused.
    QTest::newRow("local") << 0 << int(Qt::LocalTime);
    QTest::newRow("utc") << 1 << int(Qt::UTC);
    // 7 clamps to an offset from UTC, which Qt 6 keeps as UTC (the offset is not stored).
    QTest::newRow("7 clamps to 2") << 7 << int(Qt::UTC);
    QTest::newRow("-1 clamps to 0") << -1 << int(Qt::LocalTime);
}

void TestTarnObservationArchive::timeSpecs()
{
    QFETCH(int, word);
    QFETCH(int, spec);
    const JivVariant back = load(handWrittenEndEdge(word), 1).first();
    const QDateTime time = back.constData<TarnEndEdgeObservation>()->time();
    QCOMPARE(int(time.timeSpec()), spec);
    // Date and time of day stay as written whatever the spec; the digits are reinterpreted, not
    // converted.
    QCOMPARE(time.time(), QTime(10, 30, 0, 123));
    QCOMPARE(time.date(), QDate(2024, 5, 17));
}

void TestTarnObservationArchive::dateTimes_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::newRow("invalid") << QDateTime();
    // The largest month, hour, minute, second and millisecond together: a field that was packed
    // too narrow would spill into its neighbour.
    QTest::newRow("local") << QDateTime(QDate(2010, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime);
    QTest::newRow("utc") << QDateTime(QDate(1999, 1, 1), QTime(0, 0, 0, 1), Qt::UTC);
    // The year sits in the upper bits of the date word, so a negative one must keep its sign when
    // it is shifted back down.
    QTest::newRow("before year 1") << QDateTime(QDate(-44, 3, 15), QTime(12, 0), Qt::UTC);
}

void TestTarnObservationArchive::dateTimes()
{
    QFETCH(QDateTime, time);
    QByteArray bytes;
    JivGenericOutputArchive out(&bytes);
    TarnObservationArchive::saveDateTime(out, time);
    // Three words of 4 bytes, for date, time and spec. An invalid time takes the same room, so the
    // fields behind it do not move.
    QCOMPARE(bytes.size(), 12);
    JivGenericInputArchive in(bytes);
    // The target starts with a valid time, so that loading an invalid one has to overwrite it and
    // cannot pass by doing nothing.
    QDateTime back(QDate(2000, 1, 1), QTime(1, 1));
    TarnObservationArchive::loadDateTime(in, back);
    QCOMPARE(back.isValid(), time.isValid());
    if (time.isValid()) {
        QCOMPARE(back, time);
        // QDateTime compares moments, so a local time and a UTC time can be equal. The spec
        // therefore needs its own check.
        QCOMPARE(back.timeSpec(), time.timeSpec());
    }
}

void TestTarnObservationArchive::emptyMaps()
{
    TarnLengthObservation emptied;
    emptied.setData(1, JivVariant(1));
    // Storing an invalid variant removes the role. With its only role gone, the map is written
    // like one that never had a list.
    emptied.setData(1, JivVariant());
    QByteArray bytes;
    JivGenericOutputArchive a(&bytes);
    TarnDataMapArchive::save(a, emptied);
    // The literal is split because "\0" followed directly by "0" would be read as one octal
    // escape. The first four bytes are the length 1, lowest byte first.
    QCOMPARE(bytes, QByteArray("\x01\0\0\0" "0", 5)); // the C string "0" alone

    // A list read with a count of 0 exists and is empty; it writes the empty marker again.
    QByteArray zeroCount;
    JivGenericOutputArchive z(&zeroCount);
    z.writeCString("");
    z.writeUInt8(0);
    z.writeInt32(0);
    TarnDataMap map;
    JivGenericInputArchive in(zeroCount);
    TarnDataMapArchive::load(in, map);
    // isEmpty tells whether there is a list at all, not whether it has nodes, so here it is false
    // while count is 0. Use count to ask for nodes.
    QVERIFY(!map.isEmpty());
    QCOMPARE(map.count(), 0);
    QByteArray again;
    JivGenericOutputArchive r(&again);
    TarnDataMapArchive::save(r, map);
    QCOMPARE(again, zeroCount);
}

void TestTarnObservationArchive::roiWithoutRows()
{
    TarnImageObservation o;
    // A matrix can have columns without rows. The shape has to survive, so a reader must not turn
    // it into 0 by 0.
    o.setRoi(JivMatrix<int>(0, 4));
    const QByteArray bytes = save({JivVariant::fromValue(o, Tarn::ImageObservation)});
    QByteArray tail;
    JivGenericOutputArchive a(&tail);
    // A matrix is a version byte, the rows and the columns, followed by the elements, of which
    // there are none here.
    a.writeUInt8(0);
    a.writeInt32(0);
    a.writeInt32(4);
    Jiv::saveMatrix(a, JivMatrix<uchar>());
    a.writeInt32(2);
    QVERIFY(bytes.endsWith(tail));
    const JivVariant value = throughArchive(JivVariant::fromValue(o, Tarn::ImageObservation));
    const TarnImageObservation* back = value.constData<TarnImageObservation>();
    QCOMPARE(back->roi().rows(), 0);
    QCOMPARE(back->roi().columns(), 4);
}

void TestTarnObservationArchive::sharedMapRecordsInOneArchive()
{
    // Two data maps sharing one record: the second's nodes are written as repeats, and
    // the reader gives it copies of the nodes, not a map of empty nodes.
    TarnDataMap first;
    first.setData(7, JivVariant(70));
    first.setData2(2005, 1, JivVariant(3));
    // The copy shares the record with first, so the archive meets the same nodes again in the
    // second save.
    const TarnDataMap second = first;
    QByteArray bytes;
    {
        JivGenericOutputArchive a(&bytes);
        TarnDataMapArchive::save(a, first);
        TarnDataMapArchive::save(a, second);
    }
    JivGenericInputArchive in(bytes);
    TarnDataMap readFirst, readSecond;
    TarnDataMapArchive::load(in, readFirst);
    TarnDataMapArchive::load(in, readSecond);
    // Nothing may be left over: a reader that took a body for the repeated nodes, or missed one,
    // would stop at the wrong place.
    QCOMPARE(in.bytesLeft(), qint64(0));
    QCOMPARE(mapText(readFirst), mapText(first));
    QCOMPARE(mapText(readSecond), mapText(first));
    // A change below a second key must stay in the map it was made in, which shows that the copied
    // nodes do not tie the two maps together.
    readSecond.setData2(2005, 1, JivVariant(4));
    QCOMPARE(readFirst.data2(2005, 1).value<int>(), 3);
}

void TestTarnObservationArchive::repeatedRoleAnswersLast()
{
    QByteArray bytes;
    JivGenericOutputArchive a(&bytes);
    a.writeCString("");
    a.writeUInt8(0);
    a.writeInt32(2);
    for (int i = 0; i < 2; ++i) {
        // A bare map is not itself numbered, so its nodes start at 0, unlike in a record, where
        // the observation takes 0.
        a.writeInt32(i);
        a.writeUInt8(0);
        a.writeInt32(5);
        a.writeUInt8(0);
        a.writeUInt32(JivVariant::Int);
        a.writeInt32(10 + i);
        a.writeInt32(-1);
    }
    TarnDataMap map;
    JivGenericInputArchive in(bytes);
    TarnDataMapArchive::load(in, map);
    // Both nodes are kept on reading; the duplicate role is neither merged nor refused. A lookup
    // answers with the later one, 11 and not 10.
    QCOMPARE(map.count(), 2);
    QCOMPARE(map.data(5).value<int>(), 11);
}

void TestTarnObservationArchive::subMapBackReference()
{
    // Never written by the system; a crafted archive must not give one map two owners.
    QByteArray bytes;
    JivGenericOutputArchive a(&bytes);
    a.writeCString("");
    a.writeUInt8(0);
    a.writeInt32(2);
    a.writeInt32(0);            // node 0
    a.writeUInt8(0);
    a.writeInt32(1);
    a.writeUInt8(0);
    // This id stands for an invalid variant, so no value follows and the next word is already the
    // id of the sub-map.
    a.writeUInt32(0xffffffffu);
    a.writeInt32(1);            // sub-map, new object 1
    a.writeCString("AnyName");  // the class name is not compared
    a.writeUInt8(0);
    a.writeCString("0");        // its body: no node list... then give it one value instead
    a.writeInt32(2);            // node 2
    a.writeUInt8(0);
    a.writeInt32(2);
    a.writeUInt8(0);
    a.writeUInt32(0xffffffffu);
    // An id that has been used before carries no class name and no body, so the archive ends here.
    a.writeInt32(1);            // back reference to map 1
    TarnDataMap map;
    JivGenericInputArchive in(bytes);
    TarnDataMapArchive::load(in, map);
    QVERIFY(map.dataMap(1));
    QVERIFY(map.dataMap(2));
    // The two nodes must hold different map objects, since each one owns its own. Sharing the
    // record behind them is fine, because a later change to one detaches it.
    QVERIFY(map.dataMap(1) != map.dataMap(2));
    QVERIFY(map.dataMap(1)->isSharedWith(*map.dataMap(2)));
}

void TestTarnObservationArchive::selfContainingMapsAreRefused()
{
    // A sub-map that names the map still being read would make the map contain itself
    // (a reference cycle: leaked, and endless for every recursive walk).
    QByteArray bytes;
    JivGenericOutputArchive a(&bytes);
    a.writeCString("");
    a.writeUInt8(0);
    a.writeInt32(1);
    a.writeInt32(0);            // node 0
    a.writeUInt8(0);
    a.writeInt32(1);
    a.writeUInt8(0);
    a.writeUInt32(0xffffffffu);
    a.writeInt32(1);            // sub-map: new object 1
    a.writeCString("TarnDataMap");
    a.writeUInt8(0);
    a.writeCString("");
    a.writeUInt8(0);
    a.writeInt32(1);
    a.writeInt32(2);            // node 2 inside map 1
    a.writeUInt8(0);
    a.writeInt32(2);
    a.writeUInt8(0);
    a.writeUInt32(0xffffffffu);
    a.writeInt32(1);            // names map 1, whose body is not complete
    // The id 1 is known by now but its body is still being read. Only a map that is complete may
    // be referred to; the map of the test above was, and is accepted.
    expectMapFailure(bytes, 1, 210);

    // The observation being read is a data map too, but never a sub-map of itself.
    QByteArray record = handWrittenEndEdge(Qt::UTC);
    const qint32 selfReference = 0;
    // The node's value starts at 40, with marker, type and integer taking 1 + 4 + 4 bytes, so
    // offset 49 holds the sub-map id. It changes from -1, no sub-map, to 0, the id of the
    // observation itself.
    record.replace(40 + 9, 4, QByteArray(reinterpret_cast<const char*>(&selfReference), 4));
    expectFailure(record, 1, 210);
}

void TestTarnObservationArchive::nestedMapsClaimingTheRestReserveLittle()
{
    // Maps nested 200 deep, each claiming as many nodes as the rest of 32 MiB could hold,
    // then no node at all. Each count fits the bytes left, but room for every count at
    // once would be hundreds of times the input: the read must fail at the missing node
    // with an archive error, not run out of memory on the way.
    constexpr int depth = 200;
    // A node takes at least the 4 bytes of its id, which makes (33554432 - 65536) / 4 = 8372224
    // nodes. The 64 KiB taken off leave room for the headers of all levels, about 43 bytes each,
    // so that the count still fits the bytes left at the deepest level.
    constexpr qint32 claimed = ((32 << 20) - (64 << 10)) / 4;
    QByteArray bytes;
    {
        JivGenericOutputArchive a(&bytes);
        for (int level = 0; level <= depth; ++level) {
            if (level > 0) {
                a.writeCString("TarnDataMap");
                a.writeUInt8(0);
            }
            a.writeCString("");
            a.writeUInt8(0);
            a.writeInt32(claimed);
            // The innermost map states its count and stops; the filler bytes stand where its first
            // node should be.
            if (level == depth)
                break;
            // New objects must take the next free number. Each level uses two, so nodes get 0, 2,
            // 4 and the sub-maps 1, 3, 5.
            a.writeInt32(2 * level);            // a new node
            a.writeUInt8(0);
            a.writeInt32(1);
            a.writeUInt8(0);
            a.writeUInt32(0xffffffffu);
            a.writeInt32(2 * level + 1);        // its sub-map: a new object
        }
    }
    // The filler brings the input to 32 MiB, which is what makes the claimed counts believable.
    bytes.append(QByteArray((32 << 20) - bytes.size(), '\xff'));   // node id -1
    // The limit holds while this object lives. At only 8 bytes reserved for each claimed node one
    // level would need about 64 MiB, so some eight levels would use up the 512 MiB long before
    // level 200.
    const AddressSpaceLimit limit(512 << 20);
    expectMapFailure(bytes, 1, -1);
}

void TestTarnObservationArchive::standaloneDataMap()
{
    TarnDataMap map;
    map.setData(3, JivVariant(QStringLiteral("x")));
    map.setData2(4, 5, JivVariant(6.5));
    QByteArray bytes;
    {
        JivGenericOutputArchive a(&bytes);
        // The pointer is written with a tracking id and the class name, the way a sub-map is, and
        // not as a bare map as in the tests above.
        JivOutputArchive<>::saveTrackedPointer(a, &map, "TarnDataMap");
    }
    JivGenericInputArchive in(bytes);
    TarnDataMap* back = nullptr;
    // Loading creates the map and hands it to the caller, who deletes it at the end.
    QVERIFY(JivInputArchive<>::loadTrackedPointer(in, back));
    QVERIFY(back);
    QCOMPARE(mapText(*back), mapText(map));
    delete back;
}

void TestTarnObservationArchive::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("line"); // -1: any
    QTest::addColumn<QString>("message"); // null: any

    const QByteArray good = handWrittenEndEdge(Qt::UTC);
    // The patch replaces as many bytes as it brings, so the record keeps its length and later
    // offsets stay right. It works on a copy, so each row has exactly one damaged field.
    auto patched = [&good](int offset, const QByteArray& with) {
        QByteArray b = good;
        b.replace(offset, with.size(), with);
        return b;
    };
    auto int32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // Offsets in the hand-written record: 0 marker, 1 type, 5 tracking id, 9 class version,
    // 10 base versions, 22 node-list marker (C string), 26 uint8, 27 node count, 31 node id,
    // 35 node version, 36 role, 40 value marker.
    QTest::newRow("variant marker") << patched(0, "\x01") << 4 << 343 << QStringLiteral("JivVariant");
    // The first object has to be number 0. An id of 1 would leave a gap and -1 is below the range,
    // and both are refused at the same place.
    QTest::newRow("tracking id beyond") << patched(5, int32(1)) << 1 << 232 << QString();
    QTest::newRow("negative tracking id") << patched(5, int32(-1)) << 1 << 232 << QString();
    // The message is empty but not null, so the exception must come without text. QString() in
    // other rows means that the text is not checked.
    QTest::newRow("class version") << patched(9, "\x01") << 4 << 343 << QString("");
    QTest::newRow("node-list uint8") << patched(26, "\x01") << 4 << -1 << QString("");
    // At 4 bytes or more for each node this count stands for at least 1 GiB. It has to be refused
    // by comparing it with the bytes left, before room is made for the nodes.
    QTest::newRow("node count beyond the bytes") << patched(27, int32(1 << 28)) << 1 << -1 << QString();
    QTest::newRow("negative node count") << patched(27, int32(-1)) << 1 << -1 << QString();
    // The record has used id 0, so a new node can only be 1; 9 skips ahead.
    QTest::newRow("node id beyond") << patched(31, int32(9)) << 1 << 232 << QString();
    QTest::newRow("node version") << patched(35, "\x02") << 4 << 343 << QString("");
    QTest::newRow("value marker") << patched(40, "\x03") << 4 << 343 << QStringLiteral("JivVariant");

    // Takes a good record of an empty image observation, cuts off its end and lets the caller
    // write another ROI. An empty matrix has 1 + 4 + 4 = 9 bytes, so the cut is ROI, mask and the
    // 4 bytes of the type. A new field at the end of the record would shift it.
    auto imageWithRoiBytes = [](const std::function<void(JivGenericOutputArchive&)>& roi) {
        TarnImageObservation o;
        QByteArray bytes = save({JivVariant::fromValue(o, Tarn::ImageObservation)});
        // Replace the ROI, mask and ROI type at the end (9 + 9 + 4 bytes) by our own.
        bytes.chop(9 + 9 + 4);
        JivGenericOutputArchive a(&bytes);
        roi(a);
        return bytes;
    };
    QTest::newRow("ROI marker") << imageWithRoiBytes([](JivGenericOutputArchive& a) {
        a.writeUInt8(1);
        a.writeInt32(0);
        a.writeInt32(0);
    }) << 4 << 343 << QString("");
    QTest::newRow("negative ROI rows") << imageWithRoiBytes([](JivGenericOutputArchive& a) {
        a.writeUInt8(0);
        a.writeInt32(-1);
        a.writeInt32(4);
    }) << 1 << 38 << QString();
    QTest::newRow("ROI size overflows") << imageWithRoiBytes([](JivGenericOutputArchive& a) {
        a.writeUInt8(0);
        // The product of the two is 2 to the power of 60, which wraps to 0 in 32 bits. The size
        // must be worked out more widely, or the matrix would look empty and pass.
        a.writeInt32(0x40000000);
        a.writeInt32(0x40000000);
    }) << 1 << -1 << QString();
    QTest::newRow("ROI larger than the bytes left") << imageWithRoiBytes([](JivGenericOutputArchive& a) {
        a.writeUInt8(0);
        // 1000 rows of 4 integers need 16000 bytes, but only 4 follow. The size must be compared
        // with the input before the matrix is filled.
        a.writeInt32(1000);
        a.writeInt32(4);
        a.writeInt32(1);
    }) << 1 << -1 << QString();
}

void TestTarnObservationArchive::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(int, line);
    QFETCH(QString, message);
    // The rows use the default format version 1, to which the patched offsets belong.
    expectFailure(bytes, code, line, message);
}

void TestTarnObservationArchive::truncatedAnywhere()
{
    // Cut short at every byte, a record fails cleanly with code 1.
    const QByteArray bytes = save({imageValue()});
    // Sizes run from 0 to one byte less than the whole, so even a record that lacks just the last
    // byte of its ROI type is covered. The line is left open because the cut falls into a
    // different field each time; the code must be 1 throughout.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        expectFailure(bytes.left(size), 1, -1);
}

QTEST_GUILESS_MAIN(TestTarnObservationArchive)
#include "tst_tarnobservationarchive.moc"
