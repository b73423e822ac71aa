// The observation kinds: defaults, millimetre conversions, copy-on-write, slicing between
// kinds and ownership of clones.

#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

// Each test slot builds its own observations, so no state passes from one test to the next. A slot
// whose name ends in _data fills the table for the slot it is named after, which runs once per row
// and fetches the columns by name. Column names and types therefore have to agree between the two.
class TestTarnObservations : public QObject
{
    Q_OBJECT

private slots:
    void lengthDefaults();
    void setMmY_data();
    void setMmY();
    void classificationAndAge();
    void copiesShareUntilWritten();
    void slicingCopiesThePart();
    void assignmentThroughBaseKeepsKind();
    void cloneIsOwnedAndShares();
    void endEdge();
    void locationDefaults();
    void locationSetters_data();
    void locationSetters();
    void locationFromMatrix();
    void mmLocation();
    void sideEdgeWidths_data();
    void sideEdgeWidths();
    void sideEdgeMillimetres_data();
    void sideEdgeMillimetres();
    void productDefaults();
    void productCounts();
    void productTypeChecks();
    void productCopyOnWrite();
    void variantsHoldTheHandle();
};

void TestTarnObservations::lengthDefaults()
{
    const TarnLengthObservation o;
    QCOMPARE(o.y(), 0u);
    QCOMPARE(o.yResolution(), 1.0);
    QVERIFY(o.time().isNull());
    QCOMPARE(o.source(), 0);
    QCOMPARE(o.productId(), Tarn::invalidProductId);
    QCOMPARE(o.index(), -1);
    QVERIFY(o.isEmpty());
    // The kind number is pinned as a literal, so renumbering a kind fails here. The slicing test
    // expects this same value from a length observation copied out of an image.
    QCOMPARE(o.type(), 0x19117640u);
    QCOMPARE(o.bytesReserved(), 64);
    QCOMPARE(o.classification(), -1);
    QCOMPARE(TarnLengthObservation(17).y(), 17u);
}

// The row number is mm divided by the resolution with the fraction dropped: 10.0 / 0.5 gives 20,
// and 2.9 / 1.0 gives 2 rather than 3.
void TestTarnObservations::setMmY_data()
{
    QTest::addColumn<double>("resolution");
    QTest::addColumn<double>("mm");
    QTest::addColumn<uint>("y");
    QTest::newRow("half mm rows") << 0.5 << 10.0 << 20u;
    QTest::newRow("truncated") << 1.0 << 2.9 << 2u;
    // -1.5 truncates to -1, whose low 32 bits are all ones.
    QTest::newRow("negative wraps to the low 32 bits") << 1.0 << -1.5 << 0xffffffffu;
    // The quotient would be infinite, yet 0 is expected, so a zero resolution must not end up like
    // the huge value in the last row.
    QTest::newRow("zero resolution") << 0.0 << 5.0 << 0u;
    QTest::newRow("NaN") << 1.0 << std::numeric_limits<double>::quiet_NaN() << 0u;
    // The expected value fits a quotient limited to the largest 64-bit integer and then cut to its
    // low 32 bits, which are all ones.
    QTest::newRow("beyond 64 bits") << 1.0 << 1e30 << 0xffffffffu;
}

void TestTarnObservations::setMmY()
{
    QFETCH(double, resolution);
    QFETCH(double, mm);
    QFETCH(uint, y);
    TarnLengthObservation o;
    o.setYResolution(resolution);
    o.setMmY(mm);
    QCOMPARE(o.y(), y);
    // Only this row survives the round trip, as 20 * 0.5 is exactly 10.0. The truncated row, for
    // example, would come back as 2.0 instead of 2.9.
    if (resolution == 0.5)
        QCOMPARE(o.mmY(), 10.0);
}

// The classification is the first element of an int matrix stored under its role, so {7, 3, 9}
// reads as 7. A value of another type gives -1, even a plain double 7.0.
void TestTarnObservations::classificationAndAge()
{
    TarnLocationObservation o;
    o.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 3, {7, 3, 9})));
    QCOMPARE(o.classification(), 7);
    o.setData(Tarn::ClassificationRole, JivVariant(7.0));
    QCOMPARE(o.classification(), -1);
    // This matrix has the right element type but no rows, so there is no first element to read and
    // the result is again -1.
    o.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(0, 1)));
    QCOMPARE(o.classification(), -1);

    const QDateTime t(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    o.setTime(t);
    // Age is the given moment minus the observation's time, in milliseconds. A null moment gives
    // -1.
    QCOMPARE(o.age(t.addMSecs(1500)), qint64(1500));
    QCOMPARE(o.age(QDateTime()), qint64(-1));
}

void TestTarnObservations::copiesShareUntilWritten()
{
    TarnLengthObservation first(5);
    first.setData(1, JivVariant(1));
    TarnLengthObservation second = first;
    QVERIFY(second.isSharedWith(first));
    // The results are dropped on purpose. The object is not const, so these calls show that a
    // getter leaves the record shared even on a writable handle.
    second.y();
    second.mmY();
    QVERIFY(second.isSharedWith(first));
    second.setY(6);
    QCOMPARE(first.y(), 5u);
    QCOMPARE(second.y(), 6u);
    // Detaching has to carry over the role data as well as the fields, not just the value being
    // set.
    QCOMPARE(second.data(1).value<int>(), 1);
    // A setter detaches even when the value is unchanged.
    TarnLengthObservation third = first;
    third.setSource(first.source());
    QVERIFY(!third.isSharedWith(first));
}

// Copying an image observation into a base kind must yield a real record of that base kind, with
// its own type number and the base fields and role data copied. The width of 3 comes from the
// matrix's columns, as it is built with 2 rows and 3 columns.
void TestTarnObservations::slicingCopiesThePart()
{
    TarnImageObservation image(JivVariant(JivMatrix<uchar>(2, 3)), 4, 5);
    image.setYResolution(0.5);
    image.setTime(QDateTime(QDate(2024, 1, 1), QTime(1, 2), Qt::UTC));
    image.setSource(2);
    image.setProductId(99);
    image.setIndex(7);
    image.setData(1000, JivVariant(1));
    image.setRoi(1, 1, 1, 1);

    const TarnLengthObservation length = image;
    QCOMPARE(length.type(), 0x19117640u);
    // The record cannot be shared here, because the two handles report different kinds.
    QVERIFY(!length.isSharedWith(image));
    QCOMPARE(length.y(), 5u);
    QCOMPARE(length.yResolution(), 0.5);
    QCOMPARE(length.time(), image.time());
    QCOMPARE(length.source(), 2);
    QCOMPARE(length.productId(), qint64(99));
    QCOMPARE(length.index(), 7);
    QCOMPARE(length.data(1000).value<int>(), 1);

    TarnLocationObservation location;
    // This takes the assignment path into an existing object, where the length case above used
    // construction.
    location = image;
    QCOMPARE(location.type(), 0x19117648u);
    QCOMPARE(location.x(), 4);
    QCOMPARE(location.width(), 3);
    location.setX(9);
    QCOMPARE(image.x(), 4);
}

// Assigning through a base reference replaces only the fields of that base. The target keeps its
// own kind, so x and y become 1 and 2 while the region of interest and the pixels stay.
void TestTarnObservations::assignmentThroughBaseKeepsKind()
{
    TarnImageObservation image(JivVariant(JivMatrix<uchar>(2, 3)), 4, 5);
    image.setRoi(0, 0, 3, 2);
    TarnLocationObservation& base = image;
    base = TarnLocationObservation(1, 2, 3, 4);
    QCOMPARE(image.type(), 0x19117649u);
    QCOMPARE(image.x(), 1);
    QCOMPARE(image.y(), 2u);
    // The image part of the record stays, and is still an image record.
    QCOMPARE(image.roiRectangle(), JivRectangle<int>(0, 0, 3, 2));
    QVERIFY(image.image().isValid());
}

void TestTarnObservations::cloneIsOwnedAndShares()
{
    TarnSideEdgeObservation edge;
    edge.setLeft(10);
    // clone() hands ownership to the caller. The copy is destroyed through a TarnObservation
    // pointer, which requires a virtual destructor in that class.
    const std::unique_ptr<TarnObservation> clone(edge.clone());
    QCOMPARE(clone->type(), 0x19117650u);
    QVERIFY(clone->isSharedWith(edge));
    // Writing through the base pointer detaches the clone, so the original keeps its default index
    // of -1.
    clone->setIndex(3);
    QCOMPARE(edge.index(), -1);
    // The cast relies on the type check above. The left edge must also survive the detach caused
    // by setIndex.
    QCOMPARE(static_cast<TarnSideEdgeObservation*>(clone.get())->left(), 10);
}

void TestTarnObservations::endEdge()
{
    const TarnEndEdgeObservation defaults;
    QCOMPARE(int(defaults.edgeType()), 0);
    QCOMPARE(defaults.y(), 0u);
    QCOMPARE(defaults.type(), 0x19117658u);
    QCOMPARE(defaults.bytesReserved(), 64);
    TarnEndEdgeObservation end(TarnEndEdgeObservation::EndEdge, 40);
    TarnEndEdgeObservation copy = end;
    // A setter of the derived kind has to detach too, or the change would show in end. The row 40
    // comes along with the copied record.
    copy.setEdgeType(TarnEndEdgeObservation::StartEdge);
    QCOMPARE(end.edgeType(), TarnEndEdgeObservation::EndEdge);
    QCOMPARE(copy.edgeType(), TarnEndEdgeObservation::StartEdge);
    QCOMPARE(copy.y(), 40u);
}

void TestTarnObservations::locationDefaults()
{
    const TarnLocationObservation o;
    QCOMPARE(o.x(), -1);
    QCOMPARE(o.width(), -1);
    QCOMPARE(o.length(), -1);
    // Size is width times length, so the two unset values of -1 multiply to 1. A size of 1
    // therefore does not prove that a location was set.
    QCOMPARE(o.size(), 1);
    QCOMPARE(o.mmX(), -1.0);
    QCOMPARE(o.bytesReserved(), 88);
    QCOMPARE(o.type(), 0x19117648u);
    QCOMPARE(TarnLocationObservation(3, 4).location(), JivRectangle<int>(3, 4, -1, -1));
}

void TestTarnObservations::locationSetters_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("pixels");
    QTest::newRow("width truncates") << "width" << 9.99 << 19;
    QTest::newRow("negative truncates toward zero") << "x" << -1.45 << -2;
    QTest::newRow("location rounds") << "location" << 9.99 << 20;
    QTest::newRow("location half away from zero") << "location" << -1.25 << -3;
    QTest::newRow("huge clamps") << "width" << 1e12 << std::numeric_limits<int>::max();
    QTest::newRow("NaN gives 0") << "x" << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestTarnObservations::locationSetters()
{
    QFETCH(QString, setter);
    QFETCH(double, mm);
    QFETCH(int, pixels);
    TarnLocationObservation o(100, 100, 100, 100);
    // The resolutions are set first because the millimetre setters below divide by them.
    o.setXResolution(0.5);
    o.setYResolution(0.5);
    if (setter == QLatin1String("width")) {
        o.setMmWidth(mm);
        QCOMPARE(o.width(), pixels);
    } else if (setter == QLatin1String("x")) {
        o.setMmX(mm);
        QCOMPARE(o.x(), pixels);
    } else {
        // The tested value goes into the rectangle's width. The others divide exactly by 0.5, to
        // 20, 40 and 15, so only the width depends on the rounding rule.
        o.setMmLocation(JivRectangle<double>(10.0, 20.0, mm, 7.5));
        QCOMPARE(o.location(), JivRectangle<int>(20, 40, pixels, 15));
    }
}

void TestTarnObservations::locationFromMatrix()
{
    const JivMatrix<int> m(1, 4, {3, 4, 5, 6});
    TarnLocationObservation o(m);
    QCOMPARE(o.location(), JivRectangle<int>(3, 4, 5, 6));
    QCOMPARE(o.locationMatrix(), m);
    QCOMPARE(o.size(), 30);
    o.setXResolution(0.3);
    o.setYResolution(0.7);
    // The product is about 6.3 and is truncated to 6.
    QCOMPARE(o.mmSize(), int(30 * 0.3 * 0.7));
    // A short matrix (from a peer) sets only what it has.
    TarnLocationObservation shortOne(JivMatrix<int>(1, 2, {8, 9}));
    QCOMPARE(shortOne.location(), JivRectangle<int>(8, 9, -1, -1));
    // With no rows the matrix holds no elements despite its four columns, so the earlier x of 8
    // stays.
    shortOne.setLocation(JivMatrix<int>(0, 4));
    QCOMPARE(shortOne.x(), 8);
}

// The argument is the row that counts as zero for y. From row 150 the location at y 150 lies at
// 0.0 mm, and from row 100 it lies at (150 - 100) * 0.25 = 12.5 mm. The other three values do not
// depend on it.
void TestTarnObservations::mmLocation()
{
    TarnLocationObservation o(10, 150, 4, 8);
    o.setXResolution(0.5);
    o.setYResolution(0.25);
    QCOMPARE(o.mmLocation(150), JivRectangle<double>(5.0, 0.0, 2.0, 2.0));
    QCOMPARE(o.mmLocation(100), JivRectangle<double>(5.0, 12.5, 2.0, 2.0));
    QCOMPARE(o.mmLength(), 2.0);
}

// A missing left edge counts as column 0 and a missing right edge as the image width, 1024 here:
// left only gives 1024 - 100 = 924. The total adds both margins, 20 + 30.
void TestTarnObservations::sideEdgeWidths_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("effective");
    QTest::addColumn<int>("total");
    QTest::newRow("both") << 100 << 900 << 800 << 850;
    QTest::newRow("right only") << -1 << 900 << 900 << 950;
    QTest::newRow("left only") << 100 << -1 << 924 << 974;
    // With no edge at all the effective width is -1, and the margins are still added to it, giving
    // 49.
    QTest::newRow("neither") << -1 << -1 << -1 << 49;
}

void TestTarnObservations::sideEdgeWidths()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, effective);
    QFETCH(int, total);
    TarnSideEdgeObservation o;
    o.setLeft(left);
    o.setRight(right);
    o.setImageWidth(1024);
    o.setLeftSafetyMargin(20);
    o.setRightSafetyMargin(30);
    o.setXResolution(0.25);
    QCOMPARE(o.effectiveWidth(), effective);
    QCOMPARE(o.totalWidth(), total);
    // The -1 for no edges is scaled like any other width, so that row expects -0.25 and not -1.0.
    QCOMPARE(o.mmEffectiveWidth(), effective * 0.25);
    QCOMPARE(o.mmTotalWidth(), total * 0.25);
}

// Edges round halves upward, unlike the location setters, which round them away from zero. At a
// resolution of 0.5, -1.25 mm is -2.5 and becomes -2, while -1.3 mm is -2.6 and becomes -3. NaN
// stands for a missing edge and is stored as column -1.
void TestTarnObservations::sideEdgeMillimetres_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("column");
    QTest::newRow("NaN is no edge") << std::numeric_limits<double>::quiet_NaN() << -1;
    QTest::newRow("rounds") << 25.1 << 50;
    QTest::newRow("half up") << 1.25 << 3;
    QTest::newRow("negative half up") << -1.25 << -2;
    QTest::newRow("negative below half") << -1.3 << -3;
}

void TestTarnObservations::sideEdgeMillimetres()
{
    QFETCH(double, mm);
    QFETCH(int, column);
    TarnSideEdgeObservation o;
    QCOMPARE(o.bytesReserved(), 96);
    QVERIFY(std::isnan(o.mmLeft()));
    QCOMPARE(o.effectiveWidth(), -1);
    QCOMPARE(o.mmEffectiveWidth(), -1.0);
    o.setXResolution(0.5);
    o.setMmLeft(mm);
    o.setMmRight(mm);
    // NaN means "no edge" only for the edges, so the margin gets 0.0 in that row and is not
    // compared below.
    o.setMmLeftSafetyMargin(std::isnan(mm) ? 0.0 : mm);
    QCOMPARE(o.left(), column);
    QCOMPARE(o.right(), column);
    if (column == -1)
        QVERIFY(std::isnan(o.mmLeft()));
    else
        QCOMPARE(o.leftSafetyMargin(), column);
    // A resolution of 1.0 leaves 10.9 unscaled, which shows that the image width truncates where
    // the edges would round to 11.
    o.setXResolution(1.0);
    o.setMmImageWidth(10.9);
    QCOMPARE(o.imageWidth(), 10);
}

void TestTarnObservations::productDefaults()
{
    const TarnProductObservation o;
    QVERIFY(!o.isValid());
    QVERIFY(!o.isFinished());
    // Unset values differ by field: the width reads as NaN, while the length and the counts read
    // as zero.
    QVERIFY(std::isnan(o.width()));
    QVERIFY(o.productCode().isEmpty());
    QCOMPARE(o.length(), 0.0);
    QCOMPARE(o.defectCount(), 0);
    QCOMPARE(o.defectCount(3), 0);
    QCOMPARE(o.type(), 0x19117680u);
    QCOMPARE(o.bytesReserved(), 64);

    const Tarn::ProductId id = 1715941800123;
    const TarnProductObservation product(id);
    QCOMPARE(product.productId(), id);
    QVERIFY(product.isValid());
    // Building a product from an id also fills in its time, which is derived from the id and kept
    // in UTC.
    QCOMPARE(product.time(), Tarn::toDateTime(id));
    QCOMPARE(product.time().timeSpec(), Qt::UTC);
}

void TestTarnObservations::productCounts()
{
    TarnProductObservation o;
    o.setDefectCount(5, 2);
    QCOMPARE(o.defectCount(5), 2);
    QCOMPARE(o.defectCount(), 0);
    // A count stored for one number must neither change the overall count nor create its entry.
    // The two are independent: setting the overall count to 7 leaves the count for 5 at 2.
    QVERIFY(!o.hasData(Tarn::DefectCountRole));
    o.setDefectCount(7);
    QCOMPARE(o.defectCount(), 7);
    QCOMPARE(o.defectCount(5), 2);
    o.setDefectCount(-1, 4);
    QCOMPARE(o.defectCount(-1), 4);
    o.setLength(1200.5);
    o.setLeftEdge(10.0);
    o.setRightEdge(990.0);
    QCOMPARE(o.length(), 1200.5);
    QCOMPARE(o.rightEdge() - o.leftEdge(), 980.0);
}

// Getters require the exact stored type and do not convert. An int under the length role reads as
// 0.0, and a double under the defect count role reads as 0.
void TestTarnObservations::productTypeChecks()
{
    TarnProductObservation o;
    o.setData(Tarn::ProductLengthRole, JivVariant(12));
    QCOMPARE(o.length(), 0.0);
    o.setData(Tarn::DefectCountRole, JivVariant(3.0));
    QCOMPARE(o.defectCount(), 0);
    o.setEndTime(QDateTime(QDate(2024, 1, 1), QTime(1, 0), Qt::UTC));
    QVERIFY(o.isFinished());
    // Finished follows from a valid end time, so setting a null one makes the product unfinished
    // again.
    o.setEndTime(QDateTime());
    QVERIFY(!o.isFinished());
}

void TestTarnObservations::productCopyOnWrite()
{
    TarnProductObservation first(1000);
    first.setWidth(1500.0);
    TarnProductObservation second = first;
    QVERIFY(second.isSharedWith(first));
    // The first setter detaches second, and the product code then goes into its own record, so
    // first keeps its width and empty code.
    second.setWidth(1600.0);
    second.setProductCode(QStringLiteral("ROLL-2"));
    QCOMPARE(first.width(), 1500.0);
    QVERIFY(first.productCode().isEmpty());
}

void TestTarnObservations::variantsHoldTheHandle()
{
    TarnImageObservation image(JivVariant(JivMatrix<uchar>(4, 4)), 1, 2);
    image.setProductId(77);
    const JivVariant v = JivVariant::fromValue(image, Tarn::ImageObservation);
    const JivVariant copy = v;
    // Copies of the variant share the observation's record.
    QVERIFY(copy.constData<TarnImageObservation>()->isSharedWith(image));
    // The pointer gives access to the observation as its base class without copying it out. It is
    // not deleted here, and copy stays alive while it is used.
    const TarnObservation* base = TarnObservation::fromVariant(copy);
    QVERIFY(base);
    QCOMPARE(base->productId(), qint64(77));
    QCOMPARE(base->type(), 0x19117649u);
    QCOMPARE(base->bytesReserved(), image.bytesReserved());
    // The family test lets a base kind read a derived kind's variant (as a sliced copy).
    QVERIFY(v.canConvert<TarnLocationObservation>());
    QCOMPARE(v.value<TarnLocationObservation>().x(), 1);
    // The side edge kind is not a base of the image kind, so the conversion is refused.
    QVERIFY(!v.canConvert<TarnSideEdgeObservation>());
    // A variant that holds no observation gives a null pointer, which callers have to check for.
    QVERIFY(!TarnObservation::fromVariant(JivVariant(5)));
    QVERIFY(JivVariant::vTableByType(Tarn::ImageObservation));
    // The general observation type has no table of its own, unlike the concrete image kind.
    QVERIFY(!JivVariant::vTableByType(Tarn::Observation));
}

// The tests need no GUI, so this main creates only a core application. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTarnObservations)
#include "tst_tarnobservations.moc"
