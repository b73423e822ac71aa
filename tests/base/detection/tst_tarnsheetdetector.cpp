// TarnSheetDetector: streams of synthetic sheets (level and slanted edges, gaps) cut
// like the overlapper cuts them, the ROI cut at each kind of edge, the product framing,
// the geometry defaults and the warnings and errors.
#include "tests/base/basetestgraph.h"
#include "tests/base/detection/detectiontestsupport.h"
#include "platform/core/jivlog.h"
#include "platform/keel/jivoperationcompound.h"
#include "tests/support/testclock.h"
#include "core/observation/tarnendedgeobservation.h"
#include "base/tarnsheetdetector.h"

#include <QTest>
#include <cmath>
#include <memory>
#include <random>

using namespace DetectionTest;

namespace {

// A sheet on the material: at column x its rows run from floor(leading + slope x) up to,
// not including, floor(trailing + slope x), in rows of the material.
struct Sheet
{
    // Edges in rows of the material at column 0. The slope is in rows per column and shared by
    // both edges, so a sheet has the same height, to within a row of rounding, in each column.
    double leading = 0;
    double trailing = 0;
    double slope = 0;

    // Rounds down, also for a rising edge. With leading 260 and slope -0.08, column 399 gives 260
    // - 31.92 = 228.08, so the sheet starts at row 228 there.
    int start(int x) const { return int(std::floor(leading + slope * x)); }
    int end(int x) const { return int(std::floor(trailing + slope * x)); }
    bool covers(qint64 row, int x) const { return row >= start(x) && row < end(x); }
};

} // namespace

// Qt Test keeps table cells as QVariant, so addColumn and QFETCH need these types registered. The
// macro has to stand at global scope, which is why the unnamed namespace closes above it and opens
// again below.
Q_DECLARE_METATYPE(QList<Sheet>)
Q_DECLARE_METATYPE(JivRectangle<int>)

namespace {

constexpr int imageRows = 120;
constexpr int imageColumns = 400;
// 120 / 3 = 40. An image at row y has its ROI at material rows y + 40 to y + 79 and the next image
// continues at y + 80, so the ROIs join without gap or overlap. The number of rows must stay
// divisible by 3 for that. Material rows 0 to 39 are in no ROI, so a test sheet has to start below
// them.
constexpr int step = imageRows / 3; // the overlapper's advance and ROI height

struct Scene
{
    // Listed from the top of the material down and without overlap; walksThroughSheets() takes the
    // last one as the lowest.
    QList<Sheet> sheets;
    // With 15 levels of noise either way the sheet lies in 185 to 215 and the background in 25 to
    // 55, so two pixels across an edge differ by at least 130. Swapping the two levels gives dark
    // sheets on a bright background.
    int sheetLevel = 200;
    int background = 40;
    int noise = 15;

    // Takes the row in 64 bits because it counts material rows, not rows of one image.
    bool onSheet(qint64 row, int x) const
    {
        for (const Sheet& s : sheets)
            if (s.covers(row, x))
                return true;
        return false;
    }
    // Material rows y .. y + rows - 1 as an image.
    JivMatrix<uchar> image(qint64 y, int rows, int columns, std::mt19937& random) const
    {
        // Draws once per pixel from the caller's generator, which keeps running between calls. The
        // rows shared by two overlapping images therefore carry different noise, while a fixed
        // seed still repeats the whole stream.
        std::uniform_int_distribution<int> jitter(-noise, noise);
        JivMatrix<uchar> m(rows, columns, Jiv::Uninitialized);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                m(r, c) = uchar(std::clamp((onSheet(y + r, c) ? sheetLevel : background) + jitter(random), 0, 255));
        return m;
    }
};

// The detector between a source and a recorder of its three outputs, in direct mode.
class SheetGraph
{
public:
    // Builds source, detector and recorder, wires them by socket name and leaves the compound
    // stopped, so that a test can set detector properties before the first send().
    SheetGraph()
        : compound(new JivOperationCompound)
    {
        // The tests read the recorder and the detector's state directly after send(), without
        // waiting, so the images have to be processed within that call.
        compound->setExecutionMode(JivOperation::Direct);
        source = new SourceOperation;
        source->setObjectName(QStringLiteral("source"));
        detector = new TarnSheetDetector;
        detector->setObjectName(QStringLiteral("detector"));
        recorder = new BaseTestRecorder(outputs());
        recorder->setObjectName(QStringLiteral("recorder"));
        compound->addOperation(source);
        compound->addOperation(detector);
        compound->addOperation(recorder);
        JivOperation::connectOutput(source->outputAt(0), detector->input(QStringLiteral("image")));
        // One list names both the detector's outputs and the recorder's inputs. A name added to
        // outputs() must exist on the detector, and sequence() needs a branch for it, since its
        // last branch takes whatever is left as an end edge.
        for (const QString& name : outputs())
            JivOperation::connectOutput(detector->output(name), recorder->input(name));
        // The lambda holds this, so the graph must stay at its address; the unique_ptr member and
        // the declared destructor leave it neither copyable nor movable.
        QObject::connect(compound.get(), &JivOperation::errorOccured,
                         [this](JivOperation*, const QString& message) { errors.append(message); });
    }
    ~SheetGraph()
    {
        // A graph that never sent anything is still stopped and has nothing to wait for. Otherwise
        // the compound is stopped here, in the body, while the members are still alive: errors is
        // declared last and so is destroyed before the compound that reports into it.
        if (compound->state() != JivOperation::Stopped) {
            compound->stop();
            compound->wait(JivOperation::Stopped, 20000);
        }
    }

    // Starts the compound on the first call only. Later calls find it running, so detector state
    // carries over from image to image.
    void send(const TarnImageObservation& observation)
    {
        if (compound->state() == JivOperation::Stopped)
            compound->execute();
        source->outputAt(0)->emitObject(variant(observation));
    }
    // Waits for the stop to complete before executing again. The detector object is the same
    // afterwards, which is what lets resetKeepsTheOpenSheet() see which values a restart clears.
    void restart()
    {
        compound->stop();
        compound->wait(JivOperation::Stopped, 20000);
        compound->execute();
    }

    static QStringList outputs()
    {
        return {QStringLiteral("index"), QStringLiteral("image"), QStringLiteral("end edge"),
                QStringLiteral("product id")};
    }

    // The outputs as text: "index 0", "id 1", "S", "start 1" (product id numbered by first
    // appearance), "image 1", "end 1", "E".
    QStringList sequence() const
    {
        QStringList out;
        // The list lives for one call, so numbering begins at 1 each time. Real ids differ from
        // run to run, but ids a, a, b always read 1, 1, 2 and can be compared with fixed text.
        // Numbers are given across all outputs together, so an image or edge with a foreign id
        // shows up as a new number.
        QList<Tarn::ProductId> ids;
        auto number = [&ids](Tarn::ProductId id) {
            // Images and edges carry the invalid id when a test forces a product state without a
            // sheet having been opened. It takes no number, so the first real id is still 1.
            if (id == Tarn::invalidProductId)
                return QStringLiteral("none");
            if (!ids.contains(id))
                ids.append(id);
            return QString::number(ids.indexOf(id) + 1);
        };
        // Entries are read in the order of arrival over all inputs, which makes the order between
        // different outputs part of what the tests compare. An entry with an event holds no object
        // to read, so the event is tested first.
        for (const BaseTestRecorder::Entry& e : recorder->entries) {
            if (!e.event.isEmpty())
                out.append(e.event);
            else if (e.name == QLatin1String("index"))
                out.append(QStringLiteral("index %1").arg(e.object.value<int>()));
            else if (e.name == QLatin1String("product id"))
                out.append(e.object.type() == JivVariant::Int64 ? QStringLiteral("id ") + number(e.object.value<qint64>())
                                                                : QStringLiteral("id of type %1").arg(e.object.type()));
            else if (e.name == QLatin1String("image"))
                out.append(QStringLiteral("image %1").arg(number(imageOf(e.object).productId())));
            else {
                // The remaining output is "end edge". Anything that is not a start edge reads as
                // "end".
                const TarnEndEdgeObservation edge = e.object.value<TarnEndEdgeObservation>();
                out.append(QStringLiteral("%1 %2")
                               .arg(edge.edgeType() == TarnEndEdgeObservation::StartEdge ? "start" : "end")
                               .arg(number(edge.productId())));
            }
        }
        return out;
    }
    // The images alone, in order of arrival. Events are recorded as entries too, possibly under
    // the same input name, so they are skipped before the object is read as an image.
    QList<TarnImageObservation> images() const
    {
        QList<TarnImageObservation> out;
        for (const BaseTestRecorder::Entry& e : recorder->entries)
            if (e.event.isEmpty() && e.name == QLatin1String("image"))
                out.append(imageOf(e.object));
        return out;
    }
    void clear() { recorder->entries.clear(); }

    // Has nothing to compute: the images come from outside, through send(), which emits them on
    // this operation's only socket.
    class SourceOperation : public JivDefaultOperation
    {
    public:
        SourceOperation() { addSocket(new JivOutputSocket(QStringLiteral("image"))); }
        void process() override {}
    };

    // The only owner in this class. The three raw pointers below are shortcuts to the operations
    // added to it and are not deleted here.
    std::unique_ptr<JivOperationCompound> compound;
    SourceOperation* source = nullptr;
    TarnSheetDetector* detector = nullptr;
    BaseTestRecorder* recorder = nullptr;
    // Messages of the compound in the order reported; tests expect it empty or check its content.
    QStringList errors;
};

// Runs of "image n" collapse to one "images n".
QStringList collapsed(const QStringList& sequence)
{
    QStringList out;
    for (const QString& item : sequence) {
        // Replaces the five letters "image" and keeps the number: "image 1" becomes "images 1".
        QString entry = item;
        if (entry.startsWith(QLatin1String("image ")))
            entry.replace(0, 5, QStringLiteral("images"));
        // Merges only neighbours that are the same image entry. "image 1", "image 1", "image 2"
        // gives "images 1", "images 2", while a repeated "E" or "index 0" stays double and makes
        // the comparison fail.
        if (out.isEmpty() || out.last() != entry || !entry.startsWith(QLatin1String("images")))
            out.append(entry);
    }
    return out;
}

// A frame of rows x columns with rows 0 .. edgeRow of one level and the rest of the other.
JivMatrix<uchar> levelEdge(int rows, int columns, int lastTopRow, uchar top, uchar bottom)
{
    // Left uninitialized because the loop fills each row whole. A lastTopRow of rows - 1 gives a
    // uniform frame without an edge, which the tests use as 299 for 300 rows.
    JivMatrix<uchar> m(rows, columns, Jiv::Uninitialized);
    for (int r = 0; r < rows; ++r)
        std::fill_n(m.row(r), columns, r <= lastTopRow ? top : bottom);
    return m;
}

// The image as int pixels, each multiplied by factor.
JivMatrix<int> scaled(const JivMatrix<uchar>& image, int factor)
{
    // The product has to fit an int. With the factor 10000000 used here level 200 gives
    // 2000000000, below the limit of 2147483647; a level above 214 would overflow.
    JivMatrix<int> m(image.rows(), image.columns(), Jiv::Uninitialized);
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.columns(); ++c)
            m(r, c) = image(r, c) * factor;
    return m;
}

// The ten search columns of a 2048-column image: C/4 + k x (C/4)/5.
QVariantList defaultPositions()
{
    // Integer division throughout: 2048 / 4 = 512, 512 / 5 = 102, and the last column is 512 + 9 x
    // 102 = 1430.
    return {512, 614, 716, 818, 920, 1022, 1124, 1226, 1328, 1430};
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot named like a test plus _data first, to
// fill its table. Since the class with Q_OBJECT is declared in a .cpp file, the moc output has to
// be included at the end.
class tst_TarnSheetDetector : public QObject
{
    Q_OBJECT

private slots:
    void properties();
    void geometryDefaults_data();
    void geometryDefaults();
    void walksThroughSheets_data();
    void walksThroughSheets();
    void levelEdgeCutsTheRoi_data();
    void levelEdgeCutsTheRoi();
    void slantedLeadingEdgeMasksTheSheet();
    void edgeOutsideTheRoiWhileWaiting_data();
    void edgeOutsideTheRoiWhileWaiting();
    void imagesWithoutTheSheet_data();
    void imagesWithoutTheSheet();
    void stateTable_data();
    void stateTable();
    void edgeOnTheRoiBoundary();
    void trailingEdgeClosesTheSheet();
    void shortImagesFindNoEdge();
    void edgePointsNeeded_data();
    void edgePointsNeeded();
    void wrongSettingsPassImages();
    void resetKeepsTheOpenSheet();
    void refusesOtherObjects_data();
    void refusesOtherObjects();
};

void tst_TarnSheetDetector::properties()
{
    TarnSheetDetector detector;
    QCOMPARE(detector.positions(), QVariantList());
    QCOMPARE(detector.productBrightness(), Tarn::BrighterThanBackground);
    QCOMPARE(detector.safetyMargin(), 0);
    QCOMPARE(detector.threshold(), 50.0);
    QCOMPARE(detector.maximumLength(), 0);
    QCOMPARE(detector.bandRows(), 100);
    QCOMPARE(detector.productState(), TarnSheetDetector::WaitingForSheet);
    QCOMPARE(detector.edgeState(), TarnSheetDetector::NoEdgeFound);
    // Fixes the order of the output sockets, for graphs that connect by number instead of name.
    QCOMPARE(detector.outputAt(0), detector.output(QStringLiteral("index")));
    QCOMPARE(detector.outputAt(1), detector.output(QStringLiteral("image")));
    QCOMPARE(detector.outputAt(2), detector.output(QStringLiteral("end edge")));
    QCOMPARE(detector.outputAt(3), detector.output(QStringLiteral("product id")));

    // The sign is dropped and the fraction cut off: -20.7 becomes 20, not 21.
    detector.setThreshold(-20.7);
    QCOMPARE(detector.threshold(), 20.0);
    detector.setProductBrightness(Tarn::DarkerThanBackground);
    QCOMPARE(int(detector.productBrightness()), 1);
    // 7 is no value of the enumeration used here. The setter ignores it and the value set before,
    // 1, stays.
    detector.setProductBrightness(Tarn::ProductBrightness(7));
    QCOMPARE(int(detector.productBrightness()), 1);
    // An entry that is not a number becomes 0 instead of being removed, so the list keeps its
    // length and the other columns their places.
    QVERIFY(detector.setProperty("positions", QVariantList{12, QStringLiteral("left"), 40}));
    QCOMPARE(detector.property("positions").toList(), (QVariantList{12, 0, 40}));
    QVERIFY(detector.setProperty("maximumLength", 900));
    QCOMPARE(detector.maximumLength(), 900);
}

void tst_TarnSheetDetector::geometryDefaults_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVariantList>("positions");
    QTest::addColumn<int>("bandRows");
    QTest::addColumn<QVariantList>("after");

    const QVariantList defaults = defaultPositions();
    // The band follows a tenth of the image height, held between 5 and 100: 1024 rows would give
    // 102 and are limited to 100, 300 rows give 30, and 40 rows would give 4 and are raised to 5.
    QTest::newRow("1024 rows, no positions") << 1024 << QVariantList() << 100 << defaults;
    QTest::newRow("300 rows") << 300 << QVariantList() << 30 << defaults;
    QTest::newRow("40 rows") << 40 << QVariantList() << 5 << defaults;
    // Fewer than four columns cannot yield the four points a line needs, so such a list is
    // replaced by the defaults; four are just enough and stay.
    QTest::newRow("3 positions are replaced") << 300 << QVariantList{1, 2, 3} << 30 << defaults;
    QTest::newRow("4 positions stay") << 300 << QVariantList{1, 2, 3, 4} << 30 << QVariantList{1, 2, 3, 4};
}

void tst_TarnSheetDetector::geometryDefaults()
{
    QFETCH(int, rows);
    QFETCH(QVariantList, positions);
    QFETCH(int, bandRows);
    QFETCH(QVariantList, after);

    SheetGraph graph;
    graph.detector->setPositions(positions);
    graph.send(frame(JivMatrix<uchar>(rows, 2048), 0, {}, false));
    QCOMPARE(graph.detector->bandRows(), bandRows);
    QCOMPARE(graph.detector->positions(), after);
    // The same height again changes nothing, another one recomputes the band.
    graph.detector->setPositions({7, 8, 9});
    // Three positions would be replaced if the geometry were computed again. That they survive
    // shows that the step depends on a change of height, not on each image.
    graph.send(frame(JivMatrix<uchar>(rows, 2048), 0, {}, false));
    QCOMPARE(graph.detector->positions(), (QVariantList{7, 8, 9}));
    // 1040, 1300 or 2024 rows: all have a tenth above 100, so the same expected band holds for
    // each line of the table.
    graph.send(frame(JivMatrix<uchar>(rows + 1000, 2048), 0, {}, false));
    QCOMPARE(graph.detector->bandRows(), 100);
    QCOMPARE(graph.detector->positions(), defaultPositions());
}

void tst_TarnSheetDetector::walksThroughSheets_data()
{
    QTest::addColumn<QList<Sheet>>("sheets");
    QTest::addColumn<bool>("darker");
    QTest::addColumn<int>("margin");

    QTest::newRow("one level sheet") << QList<Sheet>{{200, 600, 0}} << false << 3;
    // 0.06 x 400 columns makes the edge drop by 24 rows across the image, so a cut along a single
    // row would either show background or lose sheet.
    QTest::newRow("slanted sheet, falling to the right") << QList<Sheet>{{230, 700, 0.06}} << false << 3;
    QTest::newRow("slanted sheet, rising to the right") << QList<Sheet>{{260, 650, -0.08}} << false << 4;
    // The gaps stay larger than the 120 rows of an image, so no image shows two sheets. The
    // tightest is between the second and third: the second ends at row 999 at the right border,
    // the third starts at row 1184 there, which leaves 185 rows.
    QTest::newRow("three sheets with gaps") << QList<Sheet>{{150, 420, 0}, {640, 980, 0.05}, {1200, 1500, -0.04}}
                                            << false << 3;
    QTest::newRow("darker sheets") << QList<Sheet>{{150, 500, 0.03}, {720, 1000, 0}} << true << 3;
    // 90 rows against 120 per image, so one image can hold both edges. The image at row 280 shows
    // rows 280 to 399 with the leading edge at 300 and the trailing one at 390; the detector must
    // look only for the edge its state calls for.
    QTest::newRow("sheet shorter than an image") << QList<Sheet>{{300, 390, 0}} << false << 2;
}

// Every image the overlapper would make (rows i x step .. + imageRows, ROI the middle
// third) goes through the detector: the outputs frame each sheet, no emitted ROI shows
// background, and together they show every row of every sheet beyond the margins.
void tst_TarnSheetDetector::walksThroughSheets()
{
    QFETCH(QList<Sheet>, sheets);
    QFETCH(bool, darker);
    QFETCH(int, margin);

    Scene scene;
    scene.sheets = sheets;
    if (darker)
        std::swap(scene.sheetLevel, scene.background);
    TestClock clock;
    SheetGraph graph;
    graph.detector->setProductBrightness(darker ? Tarn::DarkerThanBackground : Tarn::BrighterThanBackground);
    graph.detector->setSafetyMargin(margin);
    graph.detector->setThreshold(30);

    // A fixed seed, so a failure comes back with the same noise.
    std::mt19937 random(7);
    // A slanted sheet ends lowest at its left or right border depending on the sign of the slope,
    // so both are tried. The three extra image heights let the trailing edge leave the ROI
    // upwards, without which the last sheet would not be closed.
    const qint64 lastRow = std::max(sheets.last().end(0), sheets.last().end(imageColumns)) + 3 * imageRows;
    QList<TarnSheetDetector::ProductState> states;
    for (qint64 y = 0; y < lastRow; y += step) {
        clock.advanceMilliseconds(5);
        graph.send(frame(scene.image(y, imageRows, imageColumns, random), unsigned(y), {0, step, imageColumns, step}));
        // Keeps changes only. The list starts with the state after the first image, which is
        // waiting, because the sheets in the table start below the 120 rows of that image.
        if (states.isEmpty() || states.last() != graph.detector->productState())
            states.append(graph.detector->productState());
    }
    QCOMPARE(graph.errors, QStringList());

    QStringList expected;
    // The walk starts waiting, and each sheet adds four states that end in waiting again. For
    // three sheets that makes 13 entries.
    QList<TarnSheetDetector::ProductState> walk{TarnSheetDetector::WaitingForSheet};
    for (int k = 0; k < sheets.size(); ++k) {
        // Sheet indices count from 0, the ids as sequence() numbers them from 1.
        const QString id = QString::number(k + 1);
        expected << QStringLiteral("index %1").arg(k) << QStringLiteral("id ") + id << QStringLiteral("S")
                 << QStringLiteral("start ") + id
                 << QStringLiteral("images ") + id << QStringLiteral("end ") + id << QStringLiteral("E");
        walk << TarnSheetDetector::LeadingEdgeSeen << TarnSheetDetector::InsideSheet
             << TarnSheetDetector::TrailingEdgeSeen << TarnSheetDetector::WaitingForSheet;
    }
    QCOMPARE(collapsed(graph.sequence()), expected);
    QCOMPARE(states, walk);

    // Purity: every pixel of an emitted ROI (under its mask) lies on a sheet.
    QSet<qint64> covered;
    for (const TarnImageObservation& image : graph.images()) {
        const JivRectangle<int> roi = image.roiRectangle();
        const JivMatrix<uchar> mask = image.roiMask();
        QVERIFY(roi.width > 0 && roi.height > 0);
        // The detector may only shrink the ROI it was given, rows 40 to 79 of the image; anything
        // outside belongs to a neighbouring image.
        QVERIFY(roi.y >= step && roi.y + roi.height <= 2 * step);
        for (int r = 0; r < roi.height; ++r)
            for (int c = 0; c < roi.width; ++c) {
                // An empty mask means that the whole rectangle counts. Otherwise 0 marks the
                // pixels cut away, which may well be background.
                if (!mask.isEmpty() && mask(r, c) == 0)
                    continue;
                // Mask indices count from the corner of the ROI, so the ROI's offset and the
                // image's position are added to get back to the material. The widening to 64 bits
                // comes first, before the sum.
                const qint64 row = qint64(image.y()) + roi.y + r;
                QVERIFY2(scene.onSheet(row, roi.x + c),
                         qPrintable(QStringLiteral("background at row %1, column %2").arg(row).arg(roi.x + c)));
                // Row and column in one key, unique because columns stay below 400: row 5, column
                // 17 is 2017. The coverage loop below looks up the same keys. For the sheet from
                // 200 to 600 with margin 3 it asks for rows 205 to 594, in every seventh column to
                // save time.
                covered.insert(row * imageColumns + roi.x + c);
            }
    }
    // Coverage: sheet pixels more than the margin and a pixel of fit away from the edges.
    for (const Sheet& s : sheets)
        for (int x = 0; x < imageColumns; x += 7)
            for (qint64 row = s.start(x) + margin + 2; row < s.end(x) - margin - 2; ++row)
                QVERIFY2(covered.contains(row * imageColumns + x),
                         qPrintable(QStringLiteral("sheet row %1, column %2 never inspected").arg(row).arg(x)));
}

void tst_TarnSheetDetector::levelEdgeCutsTheRoi_data()
{
    QTest::addColumn<bool>("trailing");
    QTest::addColumn<bool>("intPixels");
    QTest::addColumn<JivRectangle<int>>("roi");

    // The edge lies at row 150 (the last background row, or the last sheet row);
    // margin 5 towards the sheet.
    QTest::newRow("leading edge") << false << false << JivRectangle<int>(0, 155, 2048, 45);
    // The ROI ends before row 150 - 5 = 145, so its last row is 144 and its height 145 - 100 = 45.
    // For a leading edge it begins at row 150 + 5 = 155 and keeps its lower end at 200, again 45
    // rows.
    QTest::newRow("trailing edge") << true << false << JivRectangle<int>(0, 100, 2048, 45);
    // Column sums of int pixels far beyond 32 bits.
    QTest::newRow("leading edge, int pixels") << false << true << JivRectangle<int>(0, 155, 2048, 45);
    QTest::newRow("trailing edge, int pixels") << true << true << JivRectangle<int>(0, 100, 2048, 45);
}

void tst_TarnSheetDetector::levelEdgeCutsTheRoi()
{
    QFETCH(bool, trailing);
    QFETCH(bool, intPixels);
    QFETCH(JivRectangle<int>, roi);

    SheetGraph graph;
    graph.detector->setSafetyMargin(5);
    if (trailing)
        graph.detector->setProductState(TarnSheetDetector::InsideSheet);
    // Sheet 200 and background 30 in both cases; only the order changes. The detector searches a
    // trailing edge only once it is past the leading one, hence the state forced above.
    const JivMatrix<uchar> image = trailing ? levelEdge(300, 2048, 150, 200, 30) : levelEdge(300, 2048, 150, 30, 200);
    TarnImageObservation observation = intPixels ? frame(scaled(image, 10000000), 0, {0, 100, 2048, 100})
                                                 : frame(image, 0, {0, 100, 2048, 100});
    // The default threshold of 50 times the pixel factor, so the contrast of 1700000000 relates to
    // it as 170 does to 50. The band for 300 rows has 30 rows, and 30 x 2000000000 is 60000000000.
    if (intPixels)
        graph.detector->setThreshold(500000000);
    // The incoming mask has the size of the incoming ROI. After the cut it would no longer fit the
    // 45 rows, and the result is expected without one, since a level edge is described by the
    // rectangle alone.
    JivMatrix<uchar> mask(100, 2048);
    observation.setRoiMask(mask);
    graph.send(observation);
    QCOMPARE(graph.detector->edgeState(), TarnSheetDetector::EdgeInRoi);
    QCOMPARE(graph.images().size(), 1);
    QCOMPARE(graph.images().first().roiRectangle(), roi);
    QVERIFY(graph.images().first().roiMask().isEmpty());
    QCOMPARE(graph.detector->productState(),
             trailing ? TarnSheetDetector::TrailingEdgeSeen : TarnSheetDetector::LeadingEdgeSeen);
}

// A leading edge that falls from row 100 at column 0 to row 300 at column 2000 crosses
// the ROI's bottom boundary (200) at column 1000: only the columns left of that keep
// sheet rows, masked below the line.
void tst_TarnSheetDetector::slantedLeadingEdgeMasksTheSheet()
{
    JivMatrix<uchar> image(400, 2048);
    // The integer division makes the edge a staircase of one row per ten columns, reaching row 304
    // at the right border. 400 rows leave room below it for the band of 40.
    for (int r = 0; r < 400; ++r)
        for (int c = 0; c < 2048; ++c)
            image(r, c) = r <= 100 + c / 10 ? 30 : 200;
    SheetGraph graph;
    // The edge lies at rows 110 to 250 in these columns, so each has a full band of 40 rows on
    // either side of it within the image.
    graph.detector->setPositions({100, 300, 500, 700, 900, 1100, 1300, 1500});
    graph.send(frame(image, 0, {0, 100, 2048, 100}));
    QCOMPARE(graph.detector->edgeState(), TarnSheetDetector::EdgeInRoi);
    QCOMPARE(graph.images().size(), 1);
    const TarnImageObservation out = graph.images().first();
    const JivRectangle<int> roi = out.roiRectangle();
    QCOMPARE(roi.y, 100);
    QCOMPARE(roi.height, 100);
    QCOMPARE(roi.x, 0);
    // One row of error in the fitted line moves its crossing with the boundary by ten columns,
    // hence this tolerance.
    QVERIFY2(std::abs(roi.width - 1000) <= 10, qPrintable(QString::number(roi.width)));
    const JivMatrix<uchar> mask = out.roiMask();
    QCOMPARE(mask.rows(), roi.height);
    QCOMPARE(mask.columns(), roi.width);
    for (int r = 0; r < mask.rows(); r += 3)
        for (int c = 0; c < mask.columns(); c += 5) {
            // The row is turned back into an image row. The column needs no offset because roi.x
            // was checked to be 0.
            const int row = roi.y + r;
            const int edge = 100 + c / 10; // the last background row of the column
            // The row next to the line may fall on either side through rounding and is not judged.
            // Further away it must be exact: at column 500 the edge is row 150, so rows 152 to 199
            // are 255 and rows 100 to 148 are not.
            if (std::abs(row - edge) > 1)
                QVERIFY2((mask(r, c) == 255) == (row > edge), qPrintable(QStringLiteral("(%1, %2)").arg(row).arg(c)));
        }
}

void tst_TarnSheetDetector::edgeOutsideTheRoiWhileWaiting_data()
{
    QTest::addColumn<int>("lastBackgroundRow");
    QTest::addColumn<TarnSheetDetector::EdgeState>("state");

    QTest::newRow("edge below the ROI") << 250 << TarnSheetDetector::EdgeBelowRoi;
    // The start of this sheet was not seen, so it is not opened halfway: nothing is emitted and
    // the detector waits for the next leading edge that falls in the ROI.
    QTest::newRow("edge above the ROI: a sheet already under way") << 60 << TarnSheetDetector::EdgeAboveRoi;
}

void tst_TarnSheetDetector::edgeOutsideTheRoiWhileWaiting()
{
    QFETCH(int, lastBackgroundRow);
    QFETCH(TarnSheetDetector::EdgeState, state);

    SheetGraph graph;
    graph.send(frame(levelEdge(300, 2048, lastBackgroundRow, 30, 200), 0, {0, 100, 2048, 100}));
    QCOMPARE(graph.detector->edgeState(), state);
    QCOMPARE(graph.detector->productState(), TarnSheetDetector::WaitingForSheet);
    QCOMPARE(graph.sequence(), QStringList());
}

void tst_TarnSheetDetector::imagesWithoutTheSheet_data()
{
    QTest::addColumn<TarnSheetDetector::ProductState>("state");
    QTest::addColumn<bool>("sheetOnTop"); // the sheet above the edge (a trailing edge)
    QTest::addColumn<int>("edgeRow");
    QTest::addColumn<TarnSheetDetector::EdgeState>("edgeState");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<TarnSheetDetector::ProductState>("next");

    using D = TarnSheetDetector;
    // ROI rows 100 to 199.
    QTest::newRow("leading edge below the ROI: nothing of the sheet")
        << D::LeadingEdgeSeen << false << 250 << D::EdgeBelowRoi << false << D::LeadingEdgeSeen;
    QTest::newRow("leading edge above the ROI: all of it is sheet")
        << D::LeadingEdgeSeen << false << 60 << D::EdgeAboveRoi << true << D::InsideSheet;
    // From the state inside, an edge above the ROI only drops the image. The sheet is closed from
    // the state after the trailing edge, so the state stays as it is.
    QTest::newRow("trailing edge above the ROI: nothing of the sheet")
        << D::InsideSheet << true << 60 << D::EdgeAboveRoi << false << D::InsideSheet;
    QTest::newRow("trailing edge below the ROI: all of it is sheet")
        << D::InsideSheet << true << 250 << D::EdgeBelowRoi << true << D::InsideSheet;
}

void tst_TarnSheetDetector::imagesWithoutTheSheet()
{
    QFETCH(TarnSheetDetector::ProductState, state);
    QFETCH(bool, sheetOnTop);
    QFETCH(int, edgeRow);
    QFETCH(TarnSheetDetector::EdgeState, edgeState);
    QFETCH(bool, passed);
    QFETCH(TarnSheetDetector::ProductState, next);

    SheetGraph graph;
    // Set before the first send(). The start of the compound does not change it, so the image
    // meets exactly this state.
    graph.detector->setProductState(state);
    const JivRectangle<int> roi(0, 100, 2048, 100);
    graph.send(frame(sheetOnTop ? levelEdge(300, 2048, edgeRow, 200, 30) : levelEdge(300, 2048, edgeRow, 30, 200), 0, roi));
    QCOMPARE(graph.detector->edgeState(), edgeState);
    QCOMPARE(graph.detector->productState(), next);
    QCOMPARE(graph.images().size(), passed ? 1 : 0);
    // An image that is all sheet passes with its ROI uncut.
    if (passed)
        QCOMPARE(graph.images().first().roiRectangle(), roi);
}

void tst_TarnSheetDetector::stateTable_data()
{
    QTest::addColumn<TarnSheetDetector::ProductState>("state");
    QTest::addColumn<int>("edgeRow"); // the last row above a level edge; -1: no edge
    QTest::addColumn<TarnSheetDetector::EdgeState>("edgeState");
    QTest::addColumn<TarnSheetDetector::ProductState>("next");
    QTest::addColumn<QStringList>("sequence");

    using D = TarnSheetDetector;
    // ROI rows 100 to 199; the edge searched is a leading one (background above) while
    // waiting and after the leading edge, a trailing one (sheet above) inside the sheet.
    const QStringList none;
    // The forced states open no sheet, so the image goes out with the invalid id, written "none".
    const QStringList image{"image none"};
    // The order matters: index, id and start edge come before the first image, so that a receiver
    // knows the product when its images arrive.
    const QStringList opens{"index 0", "id 1", "S", "start 1", "image 1"};
    // The image that closes the sheet shows nothing of it and is not passed on; only the end edge
    // and the event go out.
    const QStringList closes{"end none", "E"};
    QTest::newRow("waiting, no edge") << D::WaitingForSheet << -1 << D::NoEdgeFound << D::WaitingForSheet << none;
    QTest::newRow("waiting, edge below") << D::WaitingForSheet << 250 << D::EdgeBelowRoi << D::WaitingForSheet << none;
    QTest::newRow("waiting, edge in the ROI") << D::WaitingForSheet << 150 << D::EdgeInRoi << D::LeadingEdgeSeen << opens;
    QTest::newRow("waiting, edge above") << D::WaitingForSheet << 60 << D::EdgeAboveRoi << D::WaitingForSheet << none;
    // With no edge in sight after the leading one, the image is taken as sheet all over. The same
    // finding after the trailing edge means the sheet is gone and closes it.
    QTest::newRow("leading seen, no edge") << D::LeadingEdgeSeen << -1 << D::NoEdgeFound << D::InsideSheet << image;
    QTest::newRow("leading seen, edge below") << D::LeadingEdgeSeen << 250 << D::EdgeBelowRoi << D::LeadingEdgeSeen
                                              << none;
    QTest::newRow("leading seen, edge in the ROI") << D::LeadingEdgeSeen << 150 << D::EdgeInRoi << D::LeadingEdgeSeen
                                                   << image;
    QTest::newRow("leading seen, edge above") << D::LeadingEdgeSeen << 60 << D::EdgeAboveRoi << D::InsideSheet << image;
    QTest::newRow("inside, no edge") << D::InsideSheet << -1 << D::NoEdgeFound << D::InsideSheet << image;
    QTest::newRow("inside, edge below") << D::InsideSheet << 250 << D::EdgeBelowRoi << D::InsideSheet << image;
    QTest::newRow("inside, edge in the ROI") << D::InsideSheet << 150 << D::EdgeInRoi << D::TrailingEdgeSeen << image;
    QTest::newRow("inside, edge above") << D::InsideSheet << 60 << D::EdgeAboveRoi << D::InsideSheet << none;
    QTest::newRow("trailing seen, no edge") << D::TrailingEdgeSeen << -1 << D::NoEdgeFound << D::WaitingForSheet
                                            << closes;
    // The edge below the ROI leaves the ROI all sheet, so the image still passes and the sheet
    // stays open.
    QTest::newRow("trailing seen, edge below") << D::TrailingEdgeSeen << 250 << D::EdgeBelowRoi << D::TrailingEdgeSeen
                                               << image;
    QTest::newRow("trailing seen, edge in the ROI") << D::TrailingEdgeSeen << 150 << D::EdgeInRoi
                                                    << D::TrailingEdgeSeen << image;
    QTest::newRow("trailing seen, edge above") << D::TrailingEdgeSeen << 60 << D::EdgeAboveRoi << D::WaitingForSheet
                                               << closes;
}

// Every product state against every edge state, one image each.
void tst_TarnSheetDetector::stateTable()
{
    QFETCH(TarnSheetDetector::ProductState, state);
    QFETCH(int, edgeRow);
    QFETCH(TarnSheetDetector::EdgeState, edgeState);
    QFETCH(TarnSheetDetector::ProductState, next);
    QFETCH(QStringList, sequence);

    TestClock clock;
    SheetGraph graph;
    graph.detector->setProductState(state);
    // The sheet must lie on the side of the edge that the state searches for; with the levels the
    // other way round the detector would be offered the wrong kind of edge.
    const bool trailing = state == TarnSheetDetector::InsideSheet || state == TarnSheetDetector::TrailingEdgeSeen;
    const uchar above = trailing ? 200 : 30;
    const uchar below = trailing ? 30 : 200;
    // Without an edge the frame is 200 throughout. The detector cannot tell sheet from background
    // there, so the state alone decides what the image counts as.
    const JivMatrix<uchar> image = edgeRow < 0 ? levelEdge(300, 2048, 299, 200, 200)
                                               : levelEdge(300, 2048, edgeRow, above, below);
    graph.send(frame(image, 0, {0, 100, 2048, 100}));
    QCOMPARE(graph.detector->edgeState(), edgeState);
    QCOMPARE(graph.detector->productState(), next);
    QCOMPARE(graph.sequence(), sequence);
}

// A level leading edge whose end rows are the ROI's bottom boundary b and b + 1 meets the
// ROI and leaves it a height of -1: the sheet opens, but the image shows none of it.
void tst_TarnSheetDetector::edgeOnTheRoiBoundary()
{
    // Background down to row 200 in the left half and 201 in the right. The ROI covers rows 100 to
    // 199, so its boundary is 200; a cut starting at row 201 leaves 200 - 201 = -1 rows.
    JivMatrix<uchar> image(300, 2048);
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 2048; ++c)
            image(r, c) = r <= (c < 1024 ? 200 : 201) ? 30 : 200;
    SheetGraph graph;
    // Only the two border columns are wanted, but a line needs four points, so each is named
    // twice. The line then runs from row 200 to row 201 across the whole width.
    graph.detector->setPositions({0, 0, 2047, 2047});
    graph.send(frame(image, 0, {0, 100, 2048, 100}));
    QCOMPARE(graph.detector->edgeState(), TarnSheetDetector::EdgeInRoi);
    QCOMPARE(graph.detector->productState(), TarnSheetDetector::LeadingEdgeSeen);
    // The framing goes out although no image follows it. Later images of the sheet would otherwise
    // belong to a product that was never announced.
    QCOMPARE(graph.sequence(), (QStringList{"index 0", "id 1", "S", "start 1"}));
}

void tst_TarnSheetDetector::trailingEdgeClosesTheSheet()
{
    TestClock clock;
    SheetGraph graph;
    graph.detector->setSafetyMargin(2);
    const JivRectangle<int> roi(0, 100, 2048, 100);
    // Leading edge in the ROI, the sheet, its trailing edge in the ROI, then above it.
    graph.send(frame(levelEdge(300, 2048, 150, 30, 200), 0, roi));
    graph.send(frame(levelEdge(300, 2048, 60, 30, 200), 100, roi));
    graph.send(frame(levelEdge(300, 2048, 299, 200, 200), 200, roi));
    graph.send(frame(levelEdge(300, 2048, 170, 200, 30), 300, roi));
    QCOMPARE(graph.detector->productState(), TarnSheetDetector::TrailingEdgeSeen);
    // The edge at row 70 is above the ROI, which starts at 100. In the state after the trailing
    // edge this closes the sheet, and the image itself is not passed on, so four of the first five
    // images come out.
    graph.send(frame(levelEdge(300, 2048, 70, 200, 30), 400, roi));
    QCOMPARE(graph.detector->productState(), TarnSheetDetector::WaitingForSheet);
    // No sheet: the next image is dropped.
    graph.send(frame(levelEdge(300, 2048, 299, 30, 30), 500, roi));
    QCOMPARE(graph.sequence(), (QStringList{"index 0", "id 1", "S", "start 1", "image 1", "image 1", "image 1", "image 1",
                                            "end 1", "E"}));
    const QList<TarnImageObservation> images = graph.images();
    // 150 + 2 = 152 leaves 200 - 152 = 48 rows for the leading edge; the trailing one at 170 ends
    // the ROI at 168, which leaves 68.
    QCOMPARE(images.at(0).roiRectangle(), JivRectangle<int>(0, 152, 2048, 48));
    QCOMPARE(images.at(1).roiRectangle(), roi);
    QCOMPARE(images.at(3).roiRectangle(), JivRectangle<int>(0, 100, 2048, 68));
    // Closing gives up the id, while the count of sheets stays at 1.
    QCOMPARE(graph.detector->currentProductId(), Tarn::invalidProductId);
    QCOMPARE(graph.detector->sheetCount(), 1);
}

void tst_TarnSheetDetector::shortImagesFindNoEdge()
{
    SheetGraph graph;
    // The band does not go below 5 rows, and one is needed on each side of an edge. 6 and 10 rows
    // leave no row to search, although both images do show an edge.
    for (int rows : {6, 10}) {
        graph.send(frame(levelEdge(rows, 400, rows / 2, 30, 200), 0, {}, false));
        QCOMPARE(graph.detector->bandRows(), 5);
        QCOMPARE(graph.detector->edgeState(), TarnSheetDetector::NoEdgeFound);
    }
    // One row more than two bands of 5 is the smallest height at which an edge is found.
    graph.send(frame(levelEdge(11, 400, 5, 30, 200), 0, {}, false));
    QCOMPARE(graph.detector->edgeState(), TarnSheetDetector::EdgeInRoi);
}

void tst_TarnSheetDetector::edgePointsNeeded_data()
{
    QTest::addColumn<int>("positions");
    QTest::addColumn<int>("withEdge"); // how many of the searched columns show the edge
    QTest::addColumn<TarnSheetDetector::EdgeState>("state");

    // A line needs max(positions / 3, 4) points.
    QTest::newRow("10 positions, 4 points") << 10 << 4 << TarnSheetDetector::EdgeInRoi;
    // 10 / 3 = 3 is raised to the minimum of 4, so three points are not enough. For 15 positions
    // the third decides: 15 / 3 = 5, and the four points that suffice for 10 positions fail there.
    QTest::newRow("10 positions, 3 points") << 10 << 3 << TarnSheetDetector::NoEdgeFound;
    QTest::newRow("15 positions, 5 points") << 15 << 5 << TarnSheetDetector::EdgeInRoi;
    QTest::newRow("15 positions, 4 points") << 15 << 4 << TarnSheetDetector::NoEdgeFound;
    QTest::newRow("4 positions, 4 points") << 4 << 4 << TarnSheetDetector::EdgeInRoi;
}

void tst_TarnSheetDetector::edgePointsNeeded()
{
    QFETCH(int, positions);
    QFETCH(int, withEdge);
    QFETCH(TarnSheetDetector::EdgeState, state);

    // Uniform background; the searched columns 100, 200, ... of the first withEdge
    // positions show a level leading edge below row 150.
    JivMatrix<uchar> image(300, 2048);
    image.fill(30);
    QVariantList columns;
    for (int k = 0; k < positions; ++k) {
        // Columns 100 to 1500 for the longest list, inside the 2048 of the image. The sheet is
        // drawn in the searched columns only, one pixel wide.
        const int x = 100 * (k + 1);
        columns.append(x);
        if (k < withEdge)
            for (int r = 151; r < 300; ++r)
                image(r, x) = 200;
    }
    SheetGraph graph;
    graph.detector->setPositions(columns);
    graph.send(frame(image, 0, {0, 100, 2048, 100}));
    // The points are kept even when they are too few for a line, so their number tells a failed
    // search from a refused fit.
    QCOMPARE(graph.detector->edgePoints().rows(), withEdge);
    QCOMPARE(graph.detector->edgeState(), state);
}

void tst_TarnSheetDetector::wrongSettingsPassImages()
{
    SheetGraph graph;
    // Larger than the ROI and the whole image of 400 rows, so no cut could honour it.
    graph.detector->setSafetyMargin(500);
    // Has to exist before the first send() to catch its warning.
    Jiv::LogCapture log;
    const JivRectangle<int> roi(0, 100, 2048, 100);
    graph.send(frame(levelEdge(400, 2048, 150, 30, 200), 0, roi));
    graph.send(frame(levelEdge(400, 2048, 150, 30, 200), 100, roi));
    // One warning per image, not one for the whole run.
    QCOMPARE(log.count("TarnBase", QtWarningMsg, QStringLiteral("Sheet detector properties are incorrectly set.")), 2);
    // The images show a leading edge within the ROI, yet none is acted on: they pass uncut,
    // without an id, and the state does not move.
    QCOMPARE(graph.sequence(), (QStringList{"image none", "image none"}));
    QCOMPARE(graph.images().first().roiRectangle(), roi);
    QCOMPARE(graph.detector->productState(), TarnSheetDetector::WaitingForSheet);
}

void tst_TarnSheetDetector::resetKeepsTheOpenSheet()
{
    TestClock clock;
    SheetGraph graph;
    const JivRectangle<int> roi(0, 100, 2048, 100);
    graph.send(frame(levelEdge(300, 2048, 150, 30, 200), 0, roi));
    const Tarn::ProductId open = graph.detector->currentProductId();
    QVERIFY(open != Tarn::invalidProductId);
    graph.restart();
    // The restart clears the count but neither the open id nor the state, since the material may
    // still be under the camera when processing resumes.
    QCOMPARE(graph.detector->sheetCount(), 0);
    QCOMPARE(graph.detector->currentProductId(), open);
    graph.send(frame(levelEdge(300, 2048, 299, 200, 200), 100, roi));
    graph.send(frame(levelEdge(300, 2048, 170, 200, 30), 200, roi));
    graph.send(frame(levelEdge(300, 2048, 70, 200, 30), 300, roi));
    // The second sheet needs an id different from the first, or sequence() would number it 1
    // again.
    clock.advanceMilliseconds(10);
    graph.send(frame(levelEdge(300, 2048, 150, 30, 200), 400, roi));
    // The sheet open across the restart is closed with its id; numbering restarted.
    QCOMPARE(graph.sequence(), (QStringList{"index 0", "id 1", "S", "start 1", "image 1", "image 1", "image 1", "end 1",
                                            "E", "index 0", "id 2", "S", "start 2", "image 2"}));
}

void tst_TarnSheetDetector::refusesOtherObjects_data()
{
    QTest::addColumn<JivVariant>("object");
    QTest::addColumn<QString>("message");

    // The error is expected to name the input that received the object.
    QTest::newRow("not an observation") << JivVariant(QStringLiteral("frame")) << "\"image\"";
    QTest::newRow("float image") << variant(frame(JivMatrix<float>(40, 40), 0, {}, false))
                                 << "Unrecognized image type (0x50) in observation.";
}

void tst_TarnSheetDetector::refusesOtherObjects()
{
    QFETCH(JivVariant, object);
    QFETCH(QString, message);

    SheetGraph graph;
    // send() takes observations only, so this test starts the compound itself and emits the object
    // directly on the source.
    graph.compound->execute();
    graph.source->outputAt(0)->emitObject(object);
    QCOMPARE(graph.sequence(), QStringList());
    // Exactly one report for one object, with nothing passed on to the outputs.
    QCOMPARE(graph.errors.size(), 1);
    QVERIFY2(graph.errors.first().contains(message), qPrintable(graph.errors.first()));
}

// Supplies a main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_TarnSheetDetector)
#include "tst_tarnsheetdetector.moc"
