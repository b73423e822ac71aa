// The observation packer and unpacker: geometry, types, pairs and their frames, errors,
// round trips through both and through the archived configuration.
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "tests/support/testclock.h"
#include "tests/base/measures/measurestestsupport.h"
#include "base/tarnobservationpacker.h"
#include "base/tarnobservationunpacker.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QTest>

#include <memory>

namespace {

// Values are given row by row. An empty list means a matrix of zeros, so matrix(2, 4) holds eight
// of them and matrix(0, 0) holds none.
JivVariant matrix(int rows, int columns, QList<int> values = {})
{
    if (values.isEmpty())
        values = QList<int>(rows * columns, 0);
    return JivVariant(JivMatrix<int>(rows, columns, values));
}

TarnImageObservation maskRoiDefect()
{
    // Location 100 x 50 at (1000, 2000); ROI (5, 7, 20, 10) with a 10 x 20 mask.
    JivMatrix<uchar> image(50, 100);
    // The largest value is 49 * 3 + 99 = 246, which fits into a uchar, so a pixel can be predicted
    // from its row and column without wrapping.
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 100; ++c)
            image(r, c) = uchar(r * 3 + c);
    TarnImageObservation defect;
    defect.setImage(JivVariant(image));
    defect.setLocation(1000, 2000);
    JivMatrix<uchar> mask(10, 20);
    // Filled with 2 rather than 1, so the tests can see that mask values are carried over as they
    // are and not reduced to 0 and 1.
    mask.fill(2);
    defect.setRoi(5, 7, 20, 10);
    defect.setRoiMask(mask);
    // The one data value of this defect, behind the single role name and single value that the
    // unpacker sends for it.
    defect.setData(Tarn::OutputChannelRole, JivVariant(3));
    return defect;
}

} // namespace

// The tests set up a packer or an unpacker, feed and tap its sockets in a small graph, send
// objects in and compare what comes out and which errors were reported.
class TestObservationPacking : public QObject
{
    Q_OBJECT

private:
    // Stands in for the system clock, so the time written into a created observation can be
    // compared for equality.
    std::unique_ptr<TestClock> _clock;

    // Sends the pairs as one group on the role input and one on the value input, in step, so that
    // the n-th role belongs to the n-th value. An empty list still opens and closes both groups,
    // which is an input of its own to the packer.
    static void sendPairs(BaseTestGraph& graph, const QList<QPair<JivVariant, JivVariant>>& pairs)
    {
        JivOutputSocket* role = graph.feeder(QStringLiteral("role"));
        JivOutputSocket* value = graph.feeder(QStringLiteral("value"));
        role->startMany();
        value->startMany();
        for (const auto& pair : pairs) {
            role->emitObject(pair.first);
            value->emitObject(pair.second);
        }
        role->endMany();
        value->endMany();
    }

private slots:
    // Runs before each test and each data row, so every one of them starts with a new clock;
    // cleanup() takes it away again.
    void init() { _clock = std::make_unique<TestClock>(); }
    void cleanup() { _clock.reset(); }

    void packerInputsFollowTheType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("inputs");
        // The type decides which geometry inputs exist. The rows below lose them step by step:
        // first image and roi, then location, then length, while observation, role and value stay.
        QTest::newRow("image") << int(Tarn::ImageObservation)
                               << QStringList{"observation", "length", "location", "image", "roi", "role", "value"};
        QTest::newRow("location") << int(Tarn::LocationObservation)
                                  << QStringList{"observation", "length", "location", "role", "value"};
        QTest::newRow("side edge") << int(Tarn::SideEdgeObservation) << QStringList{"observation", "length", "role", "value"};
        QTest::newRow("any observation") << int(Tarn::Observation) << QStringList{"observation", "role", "value"};
    }
    void packerInputsFollowTheType()
    {
        QFETCH(int, type);
        QFETCH(QStringList, inputs);
        TarnObservationPacker packer;
        // Set as an int through the property system, the way a stored or generic setting would
        // arrive, and not through the typed setter.
        QVERIFY(packer.setProperty("observationType", type));
        QCOMPARE(packer.inputNames(), inputs);
        // Back to the image type: the geometry inputs come after role and value.
        packer.setObservationType(Tarn::ImageObservation);
        // Sockets that are added later go to the end, so the number is compared here and not the
        // order from the first row.
        QCOMPARE(packer.inputNames().size(), 7);
    }

    void packerCreates_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("connected");
        QTest::addColumn<QList<int>>("expected"); // x, y, width, length
        // The matrix {10, 20, 30, 40} is read as x, y, width and length.
        QTest::newRow("location from its matrix") << int(Tarn::LocationObservation) << QStringList{"location"}
                                                  << QList<int>{10, 20, 30, 40};
        // Both inputs carry a y: 99 from the length input and 20 from the location. The location
        // wins.
        QTest::newRow("location overrides length") << int(Tarn::LocationObservation)
                                                   << QStringList{"length", "location"} << QList<int>{10, 20, 30, 40};
        // An image of 3 rows and 7 columns turns the 30 x 40 of the location into width 7 and
        // length 3. The position stays at (10, 20).
        QTest::newRow("image overrides the size") << int(Tarn::ImageObservation) << QStringList{"location", "image"}
                                                  << QList<int>{10, 20, 7, 3};
        // The 99.7 that is sent becomes 99. The -1 entries are placeholders: an observation of
        // this type has no x, width or length to compare.
        QTest::newRow("length alone") << int(Tarn::LengthObservation) << QStringList{"length"} << QList<int>{-1, 99, -1, -1};
    }
    void packerCreates()
    {
        QFETCH(int, type);
        QFETCH(QStringList, connected);
        QFETCH(QList<int>, expected);
        auto* packer = new TarnObservationPacker;
        // The type must be set before the sockets are fed, because it decides which of them exist.
        packer->setObservationType(Tarn::ObservationType(type));
        BaseTestGraph graph(packer);
        for (const QString& input : connected)
            graph.feed(input);
        graph.tap(QStringLiteral("observation"));
        graph.start();
        // The inputs arrive one after another, and the packer must wait for the last of them:
        // exactly one observation is expected at the end, not one per input.
        for (const QString& input : connected) {
            if (input == QLatin1String("length"))
                graph.send(input, JivVariant(99.7));
            else if (input == QLatin1String("location"))
                graph.send(input, matrix(1, 4, {10, 20, 30, 40}));
            else
                graph.send(input, JivVariant(JivMatrix<uchar>(3, 7)));
        }
        QVERIFY2(graph.errors().isEmpty(), qPrintable(graph.errors().join(QLatin1Char('\n'))));
        const QList<JivVariant> out = graph.emitted(QStringLiteral("observation"));
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().type(), quint32(type));
        const TarnObservation* created = TarnObservation::fromVariant(out.first());
        // A created observation takes its time from the clock, which TestClock holds still for
        // this comparison.
        QCOMPARE(created->time(), _clock->currentDateTimeUtc());
        // The cast holds for every type in the table, since location and image observations are
        // also length observations. The fields of a location are read only when the type has them.
        const auto* length = static_cast<const TarnLengthObservation*>(created);
        QCOMPARE(int(length->y()), expected[1]);
        if (type != Tarn::LengthObservation) {
            const auto* location = static_cast<const TarnLocationObservation*>(created);
            QCOMPARE(location->x(), expected[0]);
            QCOMPARE(location->width(), expected[2]);
            QCOMPARE(location->length(), expected[3]);
        }
    }

    void packerErrors_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<JivVariant>("object");
        QTest::addColumn<QString>("error");
        // A location is exactly one row of four ints. The message gives the size that came and the
        // size expected.
        QTest::newRow("location of 2 rows") << "location" << matrix(2, 4)
                                            << "Input \"location\" has size 2 x 4, expected 1 x 4.";
        // The size is right here, so it is the pixel type alone that makes the object unusable.
        QTest::newRow("location not an int matrix") << "location" << JivVariant(JivMatrix<uchar>(1, 4))
                                                    << "Unsupported object of type 0x48 on input \"location\".";
        QTest::newRow("roi of 5 columns") << "roi" << matrix(1, 5) << "Input \"roi\" has size 1 x 5, expected 0-N x 4.";
        // Zero rows are allowed but four columns are still needed, so the 0 x 0 matrix fails where
        // the 0 x 4 one below passes.
        QTest::newRow("roi without rows and columns") << "roi" << matrix(0, 0)
                                                      << "Input \"roi\" has size 0 x 0, expected 0-N x 4.";
        QTest::newRow("roi of 3 rows") << "roi" << matrix(3, 4) << QString();
        QTest::newRow("roi without rows") << "roi" << JivVariant(JivMatrix<int>(0, 4)) << QString();
        QTest::newRow("roi as a mask") << "roi" << JivVariant(JivMatrix<uchar>(2, 2)) << QString();
        // An ROI may be an int matrix or a mask, so a text ends with the size message and not with
        // the unsupported-type message that the location and length inputs give.
        QTest::newRow("roi that is no mask") << "roi" << JivVariant(QStringLiteral("x")) << "Size mismatch.";
        // A text is not converted, even when it holds a number.
        QTest::newRow("length as text") << "length" << JivVariant(QStringLiteral("12"))
                                        << "Unsupported object of type 0xc0 on input \"length\".";
    }
    void packerErrors()
    {
        QFETCH(QString, input);
        QFETCH(JivVariant, object);
        QFETCH(QString, error);
        BaseTestGraph graph(new TarnObservationPacker);
        graph.feed(QStringLiteral("observation"));
        graph.feed(input);
        graph.tap(QStringLiteral("observation"));
        graph.start();
        // The input under test goes first and the observation completes the set, so an error can
        // appear only once the packer has what it needs for one result.
        graph.send(input, object);
        graph.send(QStringLiteral("observation"), variantOf(makeFragment(0, 0, 4, 4)));
        if (error.isEmpty()) {
            QVERIFY2(graph.errors().isEmpty(), qPrintable(graph.errors().join(QLatin1Char('\n'))));
            QCOMPARE(graph.emitted(QStringLiteral("observation")).size(), 1);
        } else {
            // Exactly one error and no output: a faulty input must not let a half-filled
            // observation through.
            QCOMPARE(graph.errors(), QStringList{error});
            QVERIFY(graph.emitted(QStringLiteral("observation")).isEmpty());
        }
    }

    void packerTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("force");
        QTest::addColumn<JivVariant>("object");
        QTest::addColumn<int>("emittedType"); // 0: rejected
        const JivVariant image = variantOf(makeFragment(0, 0, 4, 4));
        const JivVariant side = JivVariant::fromValue(TarnSideEdgeObservation(), Tarn::SideEdgeObservation);
        const JivVariant product = JivVariant::fromValue(TarnProductObservation(), Tarn::ProductObservation);
        // Without force, the type is the least that is accepted. An image is also a location, so
        // it passes and keeps its own type together with its pixels.
        QTest::newRow("image stays an image") << int(Tarn::LocationObservation) << false << image << int(Tarn::ImageObservation);
        // With force the same image is reduced to a plain location; its width of 4 must survive
        // this and is checked at the end of the test.
        QTest::newRow("forced to a location") << int(Tarn::LocationObservation) << true << image
                                              << int(Tarn::LocationObservation);
        QTest::newRow("forced to a length") << int(Tarn::LengthObservation) << true << side << int(Tarn::LengthObservation);
        // The general type takes observations of unrelated kinds, and each keeps the type it came
        // with.
        QTest::newRow("any kind: a side edge") << int(Tarn::Observation) << false << side << int(Tarn::SideEdgeObservation);
        QTest::newRow("any kind: a product") << int(Tarn::Observation) << false << product << int(Tarn::ProductObservation);
        // A side edge has no image part, so it doesn't meet the required type and is refused, not
        // converted.
        QTest::newRow("image type rejects a side edge") << int(Tarn::ImageObservation) << false << side << 0;
        // Even a side edge is refused when the type is set to side edge.
        QTest::newRow("side-edge type rejects everything") << int(Tarn::SideEdgeObservation) << false << side << 0;
        QTest::newRow("not an observation") << int(Tarn::Observation) << false << JivVariant(2) << 0;
    }
    void packerTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, force);
        QFETCH(JivVariant, object);
        QFETCH(int, emittedType);
        auto* packer = new TarnObservationPacker;
        packer->setObservationType(Tarn::ObservationType(type));
        packer->setForceOutputType(force);
        // Level 0 is a value like others and must be written. The packer therefore cannot treat 0
        // as "not set"; a packer left at its defaults writes no level at all.
        packer->setStorageLevel(0);
        packer->setSourceId(4);
        BaseTestGraph graph(packer);
        graph.feed(QStringLiteral("observation"));
        graph.tap(QStringLiteral("observation"));
        graph.start();
        graph.send(QStringLiteral("observation"), object);
        const QList<JivVariant> out = graph.emitted(QStringLiteral("observation"));
        if (emittedType == 0) {
            QVERIFY(out.isEmpty());
            QCOMPARE(graph.errors().size(), 1);
            // The error names the input, so a user can tell which connection carried the wrong
            // object.
            QVERIFY(graph.errors().first().contains(QLatin1String("on input \"observation\"")));
            return;
        }
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().type(), quint32(emittedType));
        const TarnObservation* packed = TarnObservation::fromVariant(out.first());
        // The stored type is checked besides the value, because a role that is absent could also
        // read as 0.
        QCOMPARE(packed->data(Tarn::StorageLevelRole).type(), quint32(JivVariant::Int));
        QCOMPARE(packed->data(Tarn::StorageLevelRole).value<int>(), 0);
        QCOMPARE(packed->source(), 4);
        if (emittedType == Tarn::LocationObservation)
            QCOMPARE(out.first().value<TarnLocationObservation>().width(), 4);
    }

    void packerCannotCreate_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("input");
        QTest::addColumn<JivVariant>("object");
        QTest::addColumn<QString>("error");
        // The type offers a length input, so the packer gets as far as building an observation
        // from the row and fails there with the type in its message.
        QTest::newRow("side edge from its row") << int(Tarn::SideEdgeObservation) << false << "length" << JivVariant(5)
                                                << "Cannot create an observation of type 0x19117650.";
        // The general kind is good for accepting objects but not for making them, so forcing the
        // output to it fails even with a valid image as input.
        QTest::newRow("forced to the abstract kind") << int(Tarn::Observation) << true << "observation"
                                                     << variantOf(makeFragment(0, 0, 2, 2))
                                                     << "Cannot create an observation of type 0x19117600.";
    }
    void packerCannotCreate()
    {
        QFETCH(int, type);
        QFETCH(bool, force);
        QFETCH(QString, input);
        QFETCH(JivVariant, object);
        QFETCH(QString, error);
        auto* packer = new TarnObservationPacker;
        packer->setObservationType(Tarn::ObservationType(type));
        packer->setForceOutputType(force);
        BaseTestGraph graph(packer);
        graph.feed(input);
        graph.tap(QStringLiteral("observation"));
        graph.start();
        graph.send(input, object);
        // The failure is reported through the graph when the object arrives; setting the type and
        // starting with it raise no error in this test.
        QCOMPARE(graph.errors(), QStringList{error});
        QVERIFY(graph.emitted(QStringLiteral("observation")).isEmpty());
    }

    void packerDefaultsPassUnchanged()
    {
        // Nothing but the observation is connected and no property is set, so the packer has no
        // reason to alter the object.
        BaseTestGraph graph(new TarnObservationPacker);
        graph.feed(QStringLiteral("observation"));
        graph.tap(QStringLiteral("observation"));
        graph.start();
        const TarnImageObservation defect = maskRoiDefect();
        graph.send(QStringLiteral("observation"), variantOf(defect));
        const TarnImageObservation out = graph.emitted(QStringLiteral("observation")).value(0).value<TarnImageObservation>();
        QCOMPARE(out.location(), defect.location());
        QCOMPARE(out.roiMask(), defect.roiMask());
        // The count shows that no value was added besides the output channel that the defect
        // brought along.
        QCOMPARE(out.count(), 1);
        QVERIFY(!out.hasData(Tarn::StorageLevelRole));
    }

    void packerPairs_data()
    {
        QTest::addColumn<QList<QPair<JivVariant, JivVariant>>>("pairs");
        QTest::addColumn<QList<QPair<int, double>>>("expected");
        QTest::addColumn<bool>("fails");
        using Pairs = QList<QPair<JivVariant, JivVariant>>;
        using Values = QList<QPair<int, double>>;
        // A negative role means "drop this value": the 9.0 appears nowhere. The two other values
        // join the 11.0 that the defect already had, which makes three.
        QTest::newRow("two values and an ignored role")
            << Pairs{{JivVariant(1500), JivVariant(3.5)}, {JivVariant(1501), JivVariant(7.0)}, {JivVariant(-1), JivVariant(9.0)}}
            << Values{{1500, 3.5}, {1501, 7.0}, {1000, 11.0}} << false;
        // 1000 is the role of the shade class set below, so the pair overwrites 11.0 with 1.5 and
        // the count stays at one.
        QTest::newRow("replaces the defect's value") << Pairs{{JivVariant(1000), JivVariant(1.5)}}
                                                     << Values{{1000, 1.5}} << false;
        // Pairs are applied in the order they arrive, so 2.0 replaces 1.0 under the same role.
        QTest::newRow("the later of two") << Pairs{{JivVariant(1500), JivVariant(1.0)}, {JivVariant(1500), JivVariant(2.0)}}
                                          << Values{{1500, 2.0}, {1000, 11.0}} << false;
        // No pair is also a complete answer: the observation must go out unchanged and not wait
        // for values.
        QTest::newRow("an empty group") << Pairs{} << Values{{1000, 11.0}} << false;
        // A role must be an int, and 1500.0 is not rounded to one. The pair fails with an error,
        // yet the observation is still sent with the data it had.
        QTest::newRow("a role that is a double") << Pairs{{JivVariant(1500.0), JivVariant(1.0)}} << Values{{1000, 11.0}}
                                                 << true;
    }
    void packerPairs()
    {
        using Pairs = QList<QPair<JivVariant, JivVariant>>;
        using Values = QList<QPair<int, double>>;
        // The aliases are needed because the comma inside the template arguments would split the
        // argument of the QFETCH macro.
        QFETCH(Pairs, pairs);
        QFETCH(Values, expected);
        QFETCH(bool, fails);
        BaseTestGraph graph(new TarnObservationPacker);
        graph.feed(QStringLiteral("observation"));
        graph.feed(QStringLiteral("role"));
        graph.feed(QStringLiteral("value"));
        graph.tap(QStringLiteral("observation"));
        graph.start();
        TarnImageObservation defect = makeFragment(0, 0, 4, 4);
        defect.setData(Tarn::DefectShadeClassRole, JivVariant(11.0));
        // The observation goes first, on purpose: the packer has to hold it until the role and
        // value groups have ended.
        graph.send(QStringLiteral("observation"), variantOf(defect));
        QVERIFY(graph.emitted(QStringLiteral("observation")).isEmpty()); // pending
        sendPairs(graph, pairs);
        QCOMPARE(graph.errors().size(), fails ? 1 : 0);
        if (fails)
            QVERIFY(graph.errors().first().contains(QLatin1String("on input \"role\"")));
        const QList<JivVariant> out = graph.emitted(QStringLiteral("observation"));
        QCOMPARE(out.size(), 1);
        const TarnImageObservation packed = out.first().value<TarnImageObservation>();
        // The count rules out extra values, such as one stored under the ignored role; the loop
        // then checks the expected ones.
        QCOMPARE(packed.count(), int(expected.size()));
        for (const auto& value : expected)
            QCOMPARE(packed.data(value.first).value<double>(), value.second);
        // Nothing is pending any more: an end of a pair group now emits nothing.
        JivFlowController::SyncEvent end(JivFlowController::EndInput, 1, graph.operation()->input(QStringLiteral("role")));
        // The event is made by hand to reach the packer without another group of pairs. Had the
        // packer kept the observation, this end would send it a second time and the count would be
        // two.
        graph.operation()->syncEvent(&end);
        QCOMPARE(graph.emitted(QStringLiteral("observation")).size(), 1);
    }

    void packerCheck_data()
    {
        QTest::addColumn<QStringList>("connected");
        QTest::addColumn<QString>("error");
        // One half of a pair is useless without the other, so both directions are refused at the
        // start and not when the first object arrives.
        QTest::newRow("value without role") << QStringList{"observation", "value"}
                                            << "Value and role inputs must be connected together.";
        QTest::newRow("role without value") << QStringList{"observation", "role"}
                                            << "Value and role inputs must be connected together.";
        QTest::newRow("no observation, no image") << QStringList{"location"}
                                                  << "If observation input is not connected, location and image must be connected.";
        // Without an observation to fill in, the location and the image together are enough to
        // create one. The empty error text means that the start must succeed.
        QTest::newRow("no observation, location and image") << QStringList{"location", "image"} << QString();
    }
    void packerCheck()
    {
        QFETCH(QStringList, connected);
        QFETCH(QString, error);
        BaseTestGraph graph(new TarnObservationPacker);
        for (const QString& input : connected)
            graph.feed(input);
        // The connections are checked when the graph starts, and a bad set is reported by an
        // exception. Reaching the line after start() is right only for the row without an error.
        try {
            graph.start();
            QVERIFY2(error.isEmpty(), "the start must fail");
        } catch (const JivExecutionException& e) {
            // Every string contains the empty one, so the second condition is needed: it makes an
            // exception fail the row that expects none.
            QVERIFY2(e.message().contains(error) && !error.isEmpty(), qPrintable(e.message()));
        }
    }

    void unpackerOutputsFollowTheType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("outputs");
        // Role names and values exist for every type in this table, while length, location, image
        // and roi are there only as far as the type has them.
        QTest::newRow("image") << int(Tarn::ImageObservation)
                               << QStringList{"rolename", "value", "length", "location", "image", "roi"};
        QTest::newRow("location") << int(Tarn::LocationObservation) << QStringList{"rolename", "value", "length", "location"};
        QTest::newRow("side edge") << int(Tarn::SideEdgeObservation) << QStringList{"rolename", "value", "length"};
        QTest::newRow("any observation") << int(Tarn::Observation) << QStringList{"rolename", "value"};
    }
    void unpackerOutputsFollowTheType()
    {
        QFETCH(int, type);
        QFETCH(QStringList, outputs);
        TarnObservationUnpacker unpacker;
        unpacker.setObservationType(Tarn::ObservationType(type));
        QCOMPARE(unpacker.outputNames(), outputs);
    }

    // What goes out on each output for one object; "-" where nothing is emitted.
    void unpacker_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<JivVariant>("object");
        QTest::addColumn<QStringList>("emitted"); // rolename, value, length, location, image, roi: counts
        QTest::addColumn<QString>("error");
        // Replacing the ROI by a plain rectangle makes the roi output send rectangles here, in
        // contrast to the mask of maskRoiDefect().
        TarnImageObservation rectangle = makeFragment(3, 4, 8, 6);
        rectangle.setRoi(1, 1, 2, 2);
        rectangle.setData(Tarn::OutputChannelRole, JivVariant(5));
        const JivVariant location = JivVariant::fromValue(TarnLocationObservation(1, 2, 3, 4), Tarn::LocationObservation);
        TarnImageObservation outside = maskRoiDefect();
        // Leaves the image on both sides: columns 90 to 109 of 100 and rows 45 to 54 of 50.
        outside.setRoi(90, 45, 20, 10);
        TarnImageObservation doubles = maskRoiDefect();
        // The size stays 50 x 100, so a failure can come only from the pixel type and not from the
        // ROI.
        doubles.setImage(JivVariant(JivMatrix<double>(50, 100)));
        QTest::newRow("rectangle ROI") << int(Tarn::ImageObservation) << false << variantOf(rectangle)
                                       << QStringList{"1", "1", "1", "1", "1", "1"} << QString();
        // A location lacks the image that the type asks for, so it is refused before anything is
        // sent.
        QTest::newRow("location rejected") << int(Tarn::ImageObservation) << false << location
                                           << QStringList{"0", "0", "0", "0", "0", "0"}
                                           << "Unsupported object of type 0x19117648 on input \"observation\".";
        // The type limits the outputs, not the objects: an image passes as a location, but there
        // are no sockets for its pixels and its ROI.
        QTest::newRow("image as a location") << int(Tarn::LocationObservation) << false << variantOf(rectangle)
                                             << QStringList{"1", "1", "1", "1", "-", "-"} << QString();
        QTest::newRow("side-edge type matches nothing") << int(Tarn::SideEdgeObservation) << false
                                                        << JivVariant::fromValue(TarnSideEdgeObservation(), Tarn::SideEdgeObservation)
                                                        << QStringList{"0", "0", "0", "-", "-", "-"}
                                                        << "Unsupported object of type 0x19117650 on input \"observation\".";
        // For this defect neither length nor location goes out when cropping is off. With
        // cropping, in the next row, the location is sent because it then describes the cut-out
        // part.
        QTest::newRow("mask ROI, pasted") << int(Tarn::ImageObservation) << false << variantOf(maskRoiDefect())
                                          << QStringList{"1", "1", "0", "0", "1", "1"} << QString();
        QTest::newRow("mask ROI, cropped") << int(Tarn::ImageObservation) << true << variantOf(maskRoiDefect())
                                           << QStringList{"1", "1", "0", "1", "1", "1"} << QString();
        // The data values go out first, so they are already sent when the ROI turns out not to
        // fit. The location is held back, as it would describe a part that doesn't exist.
        QTest::newRow("crop outside the image") << int(Tarn::ImageObservation) << true << variantOf(outside)
                                                << QStringList{"1", "1", "0", "0", "0", "0"} << "Size mismatch.";
        // The ROI fits, so the cropped location has already gone out when the pixel type stops the
        // image. Receivers can therefore see a location without an image after an error.
        QTest::newRow("crop of an unknown pixel type") << int(Tarn::ImageObservation) << true << variantOf(doubles)
                                                       << QStringList{"1", "1", "0", "1", "0", "0"}
                                                       << "Unrecognized image type.";
        // Pasting fails like cropping does: the mask has to lie inside the location, and here 90 +
        // 20 exceeds its width of 100.
        QTest::newRow("paste outside the location") << int(Tarn::ImageObservation) << false << variantOf(outside)
                                                    << QStringList{"1", "1", "0", "0", "0", "0"} << "Size mismatch.";
    }
    void unpacker()
    {
        QFETCH(int, type);
        QFETCH(bool, crop);
        QFETCH(JivVariant, object);
        QFETCH(QStringList, emitted);
        QFETCH(QString, error);
        auto* unpacker = new TarnObservationUnpacker;
        unpacker->setObservationType(Tarn::ObservationType(type));
        unpacker->setCropImage(crop);
        BaseTestGraph graph(unpacker);
        graph.feed(QStringLiteral("observation"));
        const QStringList outputs{"rolename", "value", "length", "location", "image", "roi"};
        // output() gives null for a socket that the type doesn't have, so just the existing ones
        // are tapped. The loop at the end relies on the same answer for "-".
        for (const QString& output : outputs)
            if (unpacker->output(output))
                graph.tap(output);
        // The data outputs are unpacked only when something is connected to them.
        graph.record({QStringLiteral("rolename")});
        graph.record({QStringLiteral("value")});
        graph.start();
        graph.send(QStringLiteral("observation"), object);
        // Compares the whole list, so an extra error fails the row as well as a missing one.
        QCOMPARE(graph.errors(), error.isEmpty() ? QStringList() : QStringList{error});
        for (int i = 0; i < outputs.size(); ++i) {
            if (emitted[i] == QLatin1String("-"))
                QVERIFY(!unpacker->output(outputs[i]));
            else
                QCOMPARE(QString::number(graph.emitted(outputs[i]).size()), emitted[i]);
        }
    }

    void unpackerMaskRoi()
    {
        // Runs both modes on the same defect, each with a new unpacker and graph, so that nothing
        // from the first pass can reach the second.
        for (bool crop : {false, true}) {
            auto* unpacker = new TarnObservationUnpacker;
            unpacker->setCropImage(crop);
            BaseTestGraph graph(unpacker);
            graph.feed(QStringLiteral("observation"));
            graph.tap(QStringLiteral("location"));
            graph.tap(QStringLiteral("image"));
            graph.tap(QStringLiteral("roi"));
            graph.start();
            const TarnImageObservation defect = maskRoiDefect();
            graph.send(QStringLiteral("observation"), variantOf(defect));
            const JivMatrix<uchar> image = graph.emitted(QStringLiteral("image")).value(0).value<JivMatrix<uchar>>();
            const JivMatrix<uchar> roi = graph.emitted(QStringLiteral("roi")).value(0).value<JivMatrix<uchar>>();
            if (!crop) {
                // The mask pasted into a matrix of the location's size.
                QCOMPARE(roi.rows(), 50);
                QCOMPARE(roi.columns(), 100);
                // The mask covers rows 7 to 16 and columns 5 to 24. The first two checks are its
                // corners, the next two lie one row above and one column to the right and must be
                // 0.
                QCOMPARE(roi.at(7, 5), uchar(2));
                QCOMPARE(roi.at(16, 24), uchar(2));
                QCOMPARE(roi.at(6, 5), uchar(0));
                QCOMPARE(roi.at(7, 25), uchar(0));
                QCOMPARE(image.rows(), 50);
                continue;
            }
            // The ROI offset is added to the position of the defect, 1000 + 5 and 2000 + 7, and
            // the size becomes that of the ROI.
            QCOMPARE(graph.emitted(QStringLiteral("location")).value(0).value<JivMatrix<int>>(),
                     JivMatrix<int>(1, 4, {1005, 2007, 20, 10}));
            // A view of rows 7 to 16 and columns 5 to 24, sharing the defect's pixels.
            QCOMPARE(image.rows(), 10);
            QCOMPARE(image.columns(), 20);
            // Row 0 of the view is row 7 of the image and column 0 is column 5, which gives 26.
            // The last pixel is row 16, column 24, with 72.
            QCOMPARE(image.at(0, 0), uchar(7 * 3 + 5));
            QCOMPARE(image.at(9, 19), uchar(16 * 3 + 24));
            QVERIFY(image.sharesBlockWith(defect.image().value<JivMatrix<uchar>>()));
            // When cropping, the image already has the size of the mask, so the mask goes out as
            // it is and no pasting is needed.
            QCOMPARE(roi, defect.roiMask());
        }
    }

    void cropWithNegativeValues()
    {
        BaseTestGraph graph(new TarnObservationUnpacker);
        // The crop function is called directly, without an object on the input. The graph is there
        // to have the operation running and its output tapped.
        auto* operation = static_cast<TarnObservationUnpacker*>(graph.operation());
        graph.tap(QStringLiteral("image"));
        graph.start();
        JivMatrix<int> image(10, 20);
        // Marks the first and the last pixel of the expected view, so a shift at either end would
        // show.
        image(3, 2) = 1;
        image(9, 19) = 2;
        // A negative size means "up to the edge": from column 2 of 20 there are 18 columns left,
        // from row 3 of 10 there are 7 rows. Pixel (9, 19) of the image is then (6, 17) in the
        // view.
        operation->emitCroppedImage<int>(JivVariant(image), JivMatrix<int>(1, 4, {2, 3, -1, -1}));
        const JivMatrix<int> view = graph.emitted(QStringLiteral("image")).value(0).value<JivMatrix<int>>();
        QCOMPARE(view.rows(), 7);
        QCOMPARE(view.columns(), 18);
        QCOMPARE(view.at(0, 0), 1);
        QCOMPARE(view.at(6, 17), 2);
    }

    void unpackerDataOutputs_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<JivVariant>("object");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("values");
        TarnImageObservation defect = makeFragment(0, 0, 2, 2);
        defect.setData(Tarn::OutputChannelRole, JivVariant(3));
        defect.setData(1500, JivVariant(8));
        const JivVariant side = JivVariant::fromValue(TarnSideEdgeObservation(), Tarn::SideEdgeObservation);
        // Role -1 asks for the whole map. A role with a name of its own is sent by that name,
        // others as "user data" with their number, and names and values come in the same order.
        QTest::newRow("whole map") << -1 << variantOf(defect) << QStringList{"output channel", "user data 1500"}
                                   << QList<int>{3, 8};
        // With a chosen role the receiver knows what it gets, so the value is sent without a name.
        QTest::newRow("the channel of a defect") << 2 << variantOf(defect) << QStringList{} << QList<int>{3};
        // The default value takes the place of a missing one, so a receiver gets one value for
        // each object and stays in step with it.
        QTest::newRow("an edge without channel") << 2 << side << QStringList{} << QList<int>{-1};
        QTest::newRow("absent role") << 1501 << variantOf(defect) << QStringList{} << QList<int>{-1};
    }
    void unpackerDataOutputs()
    {
        QFETCH(int, role);
        QFETCH(JivVariant, object);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, values);
        // The engine's output-channel unpacker: any observation, one value per object.
        auto* unpacker = new TarnObservationUnpacker;
        // The general type lets defects and side edges pass through the same unpacker, as the rows
        // need.
        unpacker->setObservationType(Tarn::Observation);
        unpacker->setDataRole(role);
        unpacker->setDefaultValue(JivVariant(-1));
        BaseTestGraph graph(unpacker);
        graph.feed(QStringLiteral("observation"));
        graph.tap(QStringLiteral("rolename"));
        graph.tap(QStringLiteral("value"));
        // The tap collects just the objects; the recorder also notes how they were framed, which
        // is what the last comparison needs.
        BaseTestRecorder* recorder = graph.record({QStringLiteral("value")});
        graph.start();
        graph.send(QStringLiteral("observation"), object);
        QStringList seenNames;
        for (const JivVariant& name : graph.emitted(QStringLiteral("rolename")))
            seenNames.append(name.value<QString>());
        QList<int> seenValues;
        for (const JivVariant& value : graph.emitted(QStringLiteral("value")))
            seenValues.append(value.value<int>());
        QCOMPARE(seenNames, names);
        QCOMPARE(seenValues, values);
        // The whole map comes as one group; a chosen role as one plain object.
        QCOMPARE(recorder->events().first(), role == -1 ? QStringLiteral("S") : QStringLiteral("o"));
    }

    void unpackerChecksAndIgnores()
    {
        QCOMPARE(TarnObservationUnpacker::roleName(50000), QStringLiteral("user data 50000"));
        auto* unpacker = new TarnObservationUnpacker;
        // Set without a default value on purpose. An object without the role would then have
        // nothing to send, so the start has to fail.
        unpacker->setDataRole(2);
        BaseTestGraph graph(unpacker);
        graph.feed(QStringLiteral("observation"));
        graph.tap(QStringLiteral("image"));
        try {
            graph.start();
            QFAIL("the start must fail");
        } catch (const JivExecutionException& e) {
            QCOMPARE(e.message(), QStringLiteral("If dataRole is set, the default value must also be set."));
        }
        // Back to the whole map, which needs no default value. The same graph can be started again
        // after the failed start.
        unpacker->setDataRole(-1);
        unpacker->setIgnoreOtherTypes(true);
        graph.start();
        // First an object that is no observation, then one of a kind that lacks an image. With
        // ignoreOtherTypes both are dropped without an error, where they would otherwise be
        // reported.
        graph.send(QStringLiteral("observation"), JivVariant(JivMatrix<int>(1, 4)));
        graph.send(QStringLiteral("observation"), JivVariant::fromValue(TarnLocationObservation(), Tarn::LocationObservation));
        QVERIFY(graph.errors().isEmpty());
        QVERIFY(graph.emitted(QStringLiteral("image")).isEmpty());
    }

    // Unpacked geometry packed again gives the same defect.
    void roundTrip_data()
    {
        QTest::addColumn<JivVariant>("object");
        // The y of 4000000000 is above 2147483647, the largest int, so a signed conversion on the
        // way would change it. This is why y is also compared by itself.
        TarnImageObservation rectangle = makeFragment(30, 4000000000u, 8, 6);
        // Two ROIs in one matrix, one per row, so the test also sees that the number and the order
        // of the rectangles are kept.
        rectangle.setRoi(JivMatrix<int>(2, 4, {1, 1, 2, 2, 4, 3, 1, 1}));
        // The ROI starts at (0, 0) and has the full 5 x 6 size, so the pasted mask and the
        // original one are the same matrix.
        TarnImageObservation fullMask = makeFragment(3, 4, 5, 6, uchar(9), {0, 0, 5, 6}, 2);
        QTest::newRow("rectangle ROIs") << variantOf(rectangle);
        QTest::newRow("mask over the whole location") << variantOf(fullMask);
    }
    void roundTrip()
    {
        QFETCH(JivVariant, object);
        auto* graph = new JivOperationCompound;
        // Owns the compound and, through it, the operations added below, so leaving the test early
        // still frees them.
        std::unique_ptr<JivOperationCompound> owner(graph);
        graph->setExecutionMode(JivOperation::Direct);
        auto* feeder = new BaseTestFeeder;
        feeder->addSocket(new JivOutputSocket(QStringLiteral("out")));
        auto* unpacker = new TarnObservationUnpacker;
        auto* packer = new TarnObservationPacker;
        // The casts give the list one element type; without them the three different pointer types
        // would not form a list to loop over.
        for (JivOperation* op : {static_cast<JivOperation*>(feeder), static_cast<JivOperation*>(unpacker),
                                 static_cast<JivOperation*>(packer)})
            graph->addOperation(op);
        JivOperation::connectOutput(feeder->outputAt(0), unpacker->input(QStringLiteral("observation")));
        // The outputs and inputs share their names, so the geometry is joined name by name. Role
        // names and values stay unconnected, and the test compares no data.
        for (const char* name : {"length", "location", "image", "roi"})
            QVERIFY(unpacker->connectOutput(QLatin1String(name), packer, QLatin1String(name)));
        BaseTestTap tap;
        packer->output(QStringLiteral("observation"))->addTap(&tap);
        graph->execute();
        feeder->outputAt(0)->emitObject(object);
        graph->stop();
        // The tap is a local that is destroyed before the graph, so the output must let go of it
        // first.
        packer->output(QStringLiteral("observation"))->removeTap(&tap);
        QCOMPARE(tap.values().size(), 1);
        const TarnImageObservation before = object.value<TarnImageObservation>();
        const TarnImageObservation after = tap.values().first().value<TarnImageObservation>();
        QCOMPARE(after.location(), before.location());
        QCOMPARE(after.y(), before.y());
        QCOMPARE(after.image().value<JivMatrix<uchar>>(), before.image().value<JivMatrix<uchar>>());
        // The kind of ROI is compared too, as rectangles must not come back as a mask or a mask as
        // rectangles.
        QCOMPARE(after.roiType(), before.roiType());
        QCOMPARE(after.roi(), before.roi());
        QCOMPARE(after.roiMask(), before.roiMask());
    }

    // The stored properties survive the archive, the enumeration and variants included.
    void configurationRoundTrip()
    {
        TarnObservationUnpacker unpacker;
        unpacker.setObservationType(Tarn::Observation);
        unpacker.setDataRole(2);
        // A variant property: the archive has to keep its type as well as its value. The matrix
        // given to setClassification below tests the same with a larger object.
        unpacker.setDefaultValue(JivVariant(-1));
        unpacker.setCropImage(true);
        TarnObservationPacker packer;
        packer.setObservationType(Tarn::LocationObservation);
        packer.setClassification(JivVariant(JivMatrix<int>(1, 1, {4})));
        packer.setStorageLevel(1);
        QByteArray bytes;
        {
            // The archive lives in its own block, so it is finished and gone before the bytes are
            // read.
            JivGenericOutputArchive out(&bytes);
            JivSerialization::saveProperties(out, &unpacker, "TarnBase");
            JivSerialization::saveProperties(out, &packer, "TarnBase");
        }
        TarnObservationUnpacker unpackerCopy;
        TarnObservationPacker packerCopy;
        JivGenericInputArchive in(bytes);
        // Loaded in the order in which they were saved, the unpacker first, because the archive is
        // read as one stream.
        JivSerialization::loadProperties(in, unpackerCopy, "TarnBase");
        JivSerialization::loadProperties(in, packerCopy, "TarnBase");
        QCOMPARE(unpackerCopy.observationType(), Tarn::Observation);
        // Loading the type must also rebuild the sockets; a restored type with the outputs of the
        // default type could not be connected as before.
        QCOMPARE(unpackerCopy.outputNames(), (QStringList{"rolename", "value"}));
        QCOMPARE(unpackerCopy.dataRole(), 2);
        QCOMPARE(unpackerCopy.defaultValue().value<int>(), -1);
        QVERIFY(unpackerCopy.cropImage());
        QCOMPARE(packerCopy.observationType(), Tarn::LocationObservation);
        QCOMPARE(packerCopy.inputNames(), (QStringList{"observation", "length", "location", "role", "value"}));
        QCOMPARE(packerCopy.classification().value<JivMatrix<int>>(), JivMatrix<int>(1, 1, {4}));
        QCOMPARE(packerCopy.storageLevel(), 1);
        // Nothing left over means that loading consumed exactly what saving wrote, for both
        // operations together.
        QCOMPARE(in.bytesLeft(), qint64(0));
    }
};

// Creates an application object without a user interface, so the tests also run on a machine
// without a display.
QTEST_GUILESS_MAIN(TestObservationPacking)
#include "tst_tarnobservationpacking.moc"
