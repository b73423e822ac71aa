// The image overlapper: windows per frame and their y values over several frames (with
// the carry when the frame height is not a multiple of three), their pixels for all seven
// pixel types with frames apart, back to back in one block or in the slots of a camera's
// frame ring (in order, and out of order so that copied and uncopied pairs alternate),
// observations with a ROI passing through, resume and restart, the lifetime of emitted
// pixels, and bad input.
#include "tests/base/basetestgraph.h"

#include "platform/core/jiverrormessages.h"
#include "platform/core/jivframering.h"
#include "platform/core/jivvariant.h"
#include "core/observation/tarnimageobservation.h"
#include "base/tarnimageoverlapper.h"
#include "core/observation/tarnlengthobservation.h"

#include <QTest>
#include <cstring>

namespace {

const QDateTime frameTime0(QDate(2024, 5, 17), QTime(8, 0), Qt::UTC);

// Frame bytes depend on the frame, the row, the column and the byte, so any row taken
// from the wrong frame or place shows.
uchar patternByte(int frame, int row, qint64 byte)
{
    return uchar((frame * 37 + row * 11 + byte * 3 + 1) & 0xff);
}

template<class T>
void fillFrame(JivMatrix<T>& m, int frame)
{
    for (int r = 0; r < m.rows(); ++r) {
        auto* bytes = reinterpret_cast<uchar*>(m.row(r));
        for (qint64 b = 0; b < m.rowBytes(); ++b)
            bytes[b] = patternByte(frame, r, b);
    }
}

// Where consecutive frames lie: apart (each its own matrix), back to back as views of
// one block, in the slots of a frame ring one after the other, or in ring slots out of
// order (neighbours in memory only now and then, so that the overlapper switches
// between copying and not copying).
enum class Memory { Apart, OneBlock, Ring, ShuffledRing };

// The slot of each frame in ShuffledRing: pairs 0-1, 1-2, 5-6 and 3-4 are neighbours.
const int shuffledSlots[] = {0, 1, 2, 5, 6, 3, 4, 7};

// frameCount frames of rows x columns in the given memory. The rings are returned too:
// they must live as long as the frames are used.
template<class T>
QList<JivVariant> makeFramesOf(int frameCount, int rows, int columns, Memory memory, JivFrameRing* ring = nullptr)
{
    QList<JivVariant> frames;
    switch (memory) {
    case Memory::OneBlock: {
        JivMatrix<T> block(frameCount * rows, columns);
        for (int f = 0; f < frameCount; ++f) {
            JivMatrix<T> view = block.createReference(f * rows, 0, rows, columns);
            fillFrame(view, f);
            frames.append(JivVariant(view));
        }
        break;
    }
    case Memory::Ring:
    case Memory::ShuffledRing: {
        Q_ASSERT(ring && frameCount <= 8);
        ring->setFormat(8, rows, columns, int(sizeof(T)));
        QList<JivMatrix<T>> ringSlots;
        for (int i = 0; i < 8; ++i)
            ringSlots.append(JivMatrix<T>::fromTypeless(ring->acquire()));
        for (int f = 0; f < frameCount; ++f) {
            const JivMatrix<T>& slot = ringSlots[memory == Memory::Ring ? f : shuffledSlots[f]];
            JivMatrix<T> canvas = slot.createReference(0, 0, -1, -1);
            fillFrame(canvas, f);
            frames.append(JivVariant(slot));
        }
        break;
    }
    case Memory::Apart:
        for (int f = 0; f < frameCount; ++f) {
            JivMatrix<T> m(rows, columns);
            fillFrame(m, f);
            frames.append(JivVariant(m));
        }
        break;
    }
    return frames;
}

template<class T>
QList<JivVariant> makeFramesOf(int frameCount, int rows, int columns, bool backToBack)
{
    return makeFramesOf<T>(frameCount, rows, columns, backToBack ? Memory::OneBlock : Memory::Apart);
}

QList<JivVariant> makeFrames(quint32 type, int frameCount, int rows, int columns, Memory memory = Memory::Apart,
                             JivFrameRing* ring = nullptr)
{
    switch (type) {
    case JivVariant::IntMatrix:
        return makeFramesOf<int>(frameCount, rows, columns, memory, ring);
    case JivVariant::UCharMatrix:
        return makeFramesOf<uchar>(frameCount, rows, columns, memory, ring);
    case JivVariant::FloatMatrix:
        return makeFramesOf<float>(frameCount, rows, columns, memory, ring);
    case JivVariant::DoubleMatrix:
        return makeFramesOf<double>(frameCount, rows, columns, memory, ring);
    case JivVariant::ColorUCharMatrix:
        return makeFramesOf<JivColor<uchar>>(frameCount, rows, columns, memory, ring);
    case JivVariant::Color4UCharMatrix:
        return makeFramesOf<JivColor4<uchar>>(frameCount, rows, columns, memory, ring);
    case JivVariant::ColorUShortMatrix:
        return makeFramesOf<JivColor<ushort>>(frameCount, rows, columns, memory, ring);
    case JivVariant::ColorFloatMatrix:
        return makeFramesOf<JivColor<float>>(frameCount, rows, columns, memory, ring);
    }
    return {};
}

JivVariant frameObservation(const JivVariant& image, int frame, unsigned int y)
{
    TarnImageObservation observation;
    observation.setImage(image);
    observation.setY(y);
    observation.setTime(frameTime0.addMSecs(frame));
    observation.setSource(3 + frame);
    observation.setXResolution(0.5 + frame);
    observation.setYResolution(0.25 + frame);
    observation.setData(1000 + frame, JivVariant(frame));
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

TarnImageObservation asImage(const JivVariant& v)
{
    return v.value<TarnImageObservation>();
}

// True when row r of the window holds row offset + r of the two-frame image of frames
// previous and previous + 1.
bool windowShowsFrames(const JivTypelessMatrix& window, int previous, int offset, int rows)
{
    for (int r = 0; r < window.rows(); ++r) {
        const int sourceRow = offset + r;
        const int frame = sourceRow < rows ? previous : previous + 1;
        const int frameRow = sourceRow < rows ? sourceRow : sourceRow - rows;
        const uchar* bytes = window.constRowBytes(r);
        for (qint64 b = 0; b < window.rowBytes(); ++b)
            if (bytes[b] != patternByte(frame, frameRow, b))
                return false;
    }
    return true;
}

const quint32 sevenTypes[] = {JivVariant::IntMatrix,         JivVariant::UCharMatrix,       JivVariant::FloatMatrix,
                              JivVariant::ColorUCharMatrix,  JivVariant::Color4UCharMatrix, JivVariant::ColorUShortMatrix,
                              JivVariant::ColorFloatMatrix};

const char* typeName(quint32 type)
{
    switch (type) {
    case JivVariant::IntMatrix: return "int";
    case JivVariant::UCharMatrix: return "uchar";
    case JivVariant::FloatMatrix: return "float";
    case JivVariant::ColorUCharMatrix: return "color-uchar";
    case JivVariant::Color4UCharMatrix: return "color4-uchar";
    case JivVariant::ColorUShortMatrix: return "color-ushort";
    case JivVariant::ColorFloatMatrix: return "color-float";
    }
    return "?";
}

struct Overlapper
{
    Overlapper()
        : graph(new TarnImageOverlapper)
    {
        graph.feed(QStringLiteral("image"));
        graph.tap(QStringLiteral("image"));
        graph.start();
    }
    void send(const JivVariant& v) { graph.send(QStringLiteral("image"), v); }
    QList<JivVariant> windows() const { return graph.emitted(QStringLiteral("image")); }
    QList<unsigned int> ys() const
    {
        QList<unsigned int> result;
        for (const JivVariant& v : windows())
            result.append(asImage(v).y());
        return result;
    }
    BaseTestGraph graph;
};

} // namespace

using UIntList = QList<unsigned int>;
Q_DECLARE_METATYPE(Memory)

class TestTarnImageOverlapper : public QObject
{
    Q_OBJECT

private slots:
    void windows_data()
    {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("frameCount");
        QTest::addColumn<Memory>("memory");
        QTest::addColumn<UIntList>("ys");

        const std::pair<Memory, const char*> memories[] = {{Memory::Apart, "apart"},
                                                            {Memory::OneBlock, "one block"},
                                                            {Memory::Ring, "ring"}};
        for (quint32 type : sevenTypes) {
            for (const auto& [memory, name] : memories) {
                // Step 100, no carry: three windows per frame, at the previous y + 0, 100, 200.
                QTest::addRow("%s/300 rows/%s", typeName(type), name)
                    << type << 300 << 3 << memory << UIntList{0, 100, 200, 300, 400, 500};
                // Step 33: four windows (carry 32), then three with the carry going down.
                QTest::addRow("%s/100 rows/%s", typeName(type), name)
                    << type << 100 << 4 << memory << UIntList{0, 33, 66, 99, 132, 165, 198, 231, 264, 297};
            }
            // Copied and uncopied pairs by turns: 0-1, 1-2 as they lie, 2-5 copied, 5-6 as
            // they lie, 6-3 copied, 3-4 as they lie, 4-7 copied.
            QTest::addRow("%s/30 rows/shuffled ring", typeName(type))
                << type << 30 << 8 << Memory::ShuffledRing
                << UIntList{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200};
        }
        // The smallest frame: step 1, three windows a frame.
        QTest::addRow("uchar/3 rows") << quint32(JivVariant::UCharMatrix) << 3 << 3 << Memory::Apart
                                      << UIntList{0, 1, 2, 3, 4, 5};
        // Step 2 and carry 1, 0, 1: four windows from frames with carry 0.
        QTest::addRow("uchar/7 rows") << quint32(JivVariant::UCharMatrix) << 7 << 4 << Memory::Apart
                                      << UIntList{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
    }

    // Every window: y, one frame height of pixels from the right rows of the right two
    // frames, the middle third as rectangle ROI, and the previous frame's record.
    void windows()
    {
        QFETCH(quint32, type);
        QFETCH(int, rows);
        QFETCH(int, frameCount);
        QFETCH(Memory, memory);
        QFETCH(UIntList, ys);
        const int columns = 5;
        const int step = rows / 3;

        JivFrameRing ring;
        Overlapper overlapper;
        const QList<JivVariant> frames = makeFrames(type, frameCount, rows, columns, memory, &ring);
        for (int f = 0; f < frameCount; ++f)
            overlapper.send(frameObservation(frames[f], f, unsigned(f * rows)));

        QVERIFY(overlapper.graph.errors().isEmpty());
        QCOMPARE(overlapper.ys(), ys);
        for (const JivVariant& v : overlapper.windows()) {
            QCOMPARE(v.type(), quint32(Tarn::ImageObservation));
            const TarnImageObservation window = asImage(v);
            const int previous = int(window.y()) / rows;
            const int offset = int(window.y()) - previous * rows;
            const JivVariant image = window.image();
            QCOMPARE(image.type(), type);
            QVERIFY(image.typelessMatrix());
            QCOMPARE(image.typelessMatrix()->rows(), rows);
            QCOMPARE(image.typelessMatrix()->columns(), columns);
            QVERIFY2(windowShowsFrames(*image.typelessMatrix(), previous, offset, rows),
                     qPrintable(QStringLiteral("window at y %1").arg(window.y())));
            QCOMPARE(window.width(), columns);
            QCOMPARE(window.length(), rows);
            QCOMPARE(window.roiType(), int(TarnImageObservation::RectangleRoi));
            QCOMPARE(window.roi(), (JivMatrix<int>(1, 4, {0, step, columns, step})));
            QVERIFY(window.roiMask().isEmpty());
            QVERIFY(window.imageUri().isEmpty());
            QCOMPARE(window.time(), frameTime0.addMSecs(previous));
            QCOMPARE(window.source(), 3 + previous);
            QCOMPARE(window.xResolution(), 0.5 + previous);
            QCOMPARE(window.yResolution(), 0.25 + previous);
            QCOMPARE(window.data(1000 + previous).value<int>(), previous);
            QVERIFY(!window.hasData(1000 + previous + 1));
        }
    }

    // Frames of 100 rows: 33 frames after the first give 100 windows (four, 31 times
    // three, four), and the ROIs tile the material without gap or overlap.
    void carryComesRound()
    {
        Overlapper overlapper;
        const QList<JivVariant> frames = makeFrames(JivVariant::UCharMatrix, 35, 100, 2);
        for (int f = 0; f < 34; ++f)
            overlapper.send(frameObservation(frames[f], f, unsigned(f * 100)));
        const QList<unsigned int> ys = overlapper.ys();
        QCOMPARE(ys.size(), 100);
        for (int i = 0; i < ys.size(); ++i)
            QCOMPARE(ys[i], unsigned(33 * i));
        overlapper.graph.clearEmitted();
        overlapper.send(frameObservation(frames[34], 34, 3400));
        QCOMPARE(overlapper.ys(), (UIntList{3300, 3333, 3366, 3399}));
    }

    // The y of the frame itself is never read: after a jump, windows go on from the
    // previous frame's y.
    void windowsFollowThePreviousFrame()
    {
        Overlapper overlapper;
        const QList<JivVariant> frames = makeFrames(JivVariant::UCharMatrix, 3, 30, 4);
        overlapper.send(frameObservation(frames[0], 0, 1000));
        overlapper.send(frameObservation(frames[1], 1, 5000));
        overlapper.send(frameObservation(frames[2], 2, 5030));
        QCOMPARE(overlapper.ys(), (UIntList{1000, 1010, 1020, 5000, 5010, 5020}));
    }

    // y wraps with the 32-bit row counter.
    void yWraps()
    {
        Overlapper overlapper;
        const QList<JivVariant> frames = makeFrames(JivVariant::UCharMatrix, 2, 30, 4);
        overlapper.send(frameObservation(frames[0], 0, 0xffffffecu));
        overlapper.send(frameObservation(frames[1], 1, 10));
        QCOMPARE(overlapper.ys(), (UIntList{0xffffffecu, 0xfffffff6u, 0}));
    }

    // An observation with a ROI leaves as received, and the frames around it are
    // combined as if it were absent.
    void observationWithRoiPasses()
    {
        Overlapper overlapper;
        const QList<JivVariant> frames = makeFrames(JivVariant::UCharMatrix, 3, 30, 4);
        overlapper.send(frameObservation(frames[0], 0, 0));
        TarnImageObservation withRoi = asImage(frameObservation(frames[2], 2, 777));
        withRoi.setRoi(1, 2, 3, 4);
        const JivVariant passing = JivVariant::fromValue(withRoi, Tarn::ImageObservation);
        overlapper.send(passing);
        overlapper.send(frameObservation(frames[1], 1, 30));

        const QList<JivVariant> out = overlapper.windows();
        QCOMPARE(out.size(), 4);
        QCOMPARE(asImage(out[0]).y(), 777u);
        QCOMPARE(asImage(out[0]).roi(), (JivMatrix<int>(1, 4, {1, 2, 3, 4})));
        QVERIFY(asImage(out[0]).image().typelessMatrix()->sharesBlockWith(*frames[2].typelessMatrix()));
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(asImage(out[i]).y(), unsigned(10 * (i - 1)));
            QVERIFY(windowShowsFrames(*asImage(out[i]).image().typelessMatrix(), 0, 10 * (i - 1), 30));
        }
    }

    // A resume (check(false)) pairs the next frame with the last one before the pause; a
    // restart (check(true)) makes the next frame a first frame again.
    void resumeAndRestart()
    {
        Overlapper overlapper;
        const QList<JivVariant> frames = makeFrames(JivVariant::UCharMatrix, 5, 30, 4);
        overlapper.send(frameObservation(frames[0], 0, 0));
        overlapper.graph.compound()->pause();
        QVERIFY(overlapper.graph.compound()->wait(JivOperation::Paused, 20000));
        overlapper.graph.start();
        overlapper.send(frameObservation(frames[1], 1, 30));
        QCOMPARE(overlapper.ys(), (UIntList{0, 10, 20}));
        QVERIFY(windowShowsFrames(*asImage(overlapper.windows()[1]).image().typelessMatrix(), 0, 10, 30));

        overlapper.graph.stop();
        overlapper.graph.clearEmitted();
        overlapper.graph.start();
        overlapper.send(frameObservation(frames[2], 2, 60));
        QVERIFY(overlapper.windows().isEmpty());
        overlapper.send(frameObservation(frames[3], 3, 90));
        QCOMPARE(overlapper.ys(), (UIntList{60, 70, 80}));
        QVERIFY(overlapper.graph.errors().isEmpty());
    }

    // Emitted windows keep showing the pixels they were cut from while later frames
    // arrive, also across the start of a new ring of frame slots (eight for frames this
    // small); each frame is copied once, so the windows of consecutive frames share one
    // buffer until the ring is full; a ring nobody holds any more is reused in place.
    void windowsKeepTheirPixels()
    {
        Overlapper overlapper;
        constexpr int frameCount = 20;
        const QList<JivVariant> frames = makeFrames(JivVariant::IntMatrix, frameCount, 30, 4);
        for (int f = 0; f < frameCount; ++f)
            overlapper.send(frameObservation(frames[f], f, unsigned(f * 30)));
        QList<JivVariant> out = overlapper.windows();
        QCOMPARE(out.size(), 3 * (frameCount - 1));
        for (const JivVariant& v : out) {
            const TarnImageObservation window = asImage(v);
            QVERIFY(windowShowsFrames(*window.image().typelessMatrix(), int(window.y()) / 30, int(window.y()) % 30, 30));
        }
        // Frames 1 to 7 fill the first ring (windows 0 to 20); frame 8 starts a fresh one
        // while those are held.
        const auto buffer = [&out](int window) { return *asImage(out[window]).image().typelessMatrix(); };
        QVERIFY(buffer(0).sharesBlockWith(buffer(20)));
        QVERIFY(!buffer(0).sharesBlockWith(buffer(21)));
        QVERIFY(buffer(21).sharesBlockWith(buffer(41)));

        // Windows dropped as soon as they are seen: the ring is rewritten in place, and
        // each frame's windows still show their own pixels.
        out.clear();
        overlapper.graph.clearEmitted();
        const QList<JivVariant> more = makeFrames(JivVariant::IntMatrix, 2 * frameCount, 30, 4);
        for (int f = frameCount; f < 2 * frameCount; ++f) {
            overlapper.send(frameObservation(more[f], f, unsigned(f * 30)));
            const QList<JivVariant> windows = overlapper.windows();
            QCOMPARE(windows.size(), 3);
            for (const JivVariant& v : windows) {
                const TarnImageObservation window = asImage(v);
                QVERIFY(windowShowsFrames(*window.image().typelessMatrix(), int(window.y()) / 30, int(window.y()) % 30, 30));
            }
            overlapper.graph.clearEmitted();
        }
        // The frames themselves were not written to.
        for (int f = 0; f < frameCount; ++f) {
            JivMatrix<int> original = makeFramesOf<int>(f + 1, 30, 4, false).last().value<JivMatrix<int>>();
            QVERIFY(frames[f].value<JivMatrix<int>>() == original);
        }
    }

    // Frames in neighbouring slots of a frame ring are not copied: the windows show the
    // frames' own memory and hold both slots, so the ring does not hand them out again
    // while a window is held; once the windows are let go the slots come round again.
    void ringFramesAreNotCopied()
    {
        JivFrameRing ring;
        ring.setFormat(4, 30, 4, 1);
        Overlapper overlapper;
        const uchar* first = nullptr;
        for (int f = 0; f < 2; ++f) {
            JivMatrix<uchar> slot = JivMatrix<uchar>::fromTypeless(ring.acquire());
            QCOMPARE(ring.lastSlot(), f);
            JivMatrix<uchar> canvas = slot.createReference(0, 0, -1, -1);
            fillFrame(canvas, f);
            if (f == 0)
                first = slot.constData();
            overlapper.send(frameObservation(JivVariant(slot), f, unsigned(f * 30)));
        }
        QList<JivVariant> windows = overlapper.windows();
        QCOMPARE(windows.size(), 3);
        for (int w = 0; w < 3; ++w) {
            const JivTypelessMatrix& pixels = *asImage(windows[w]).image().typelessMatrix();
            QCOMPARE(pixels.constBytes(), first + w * 10 * 4);
            QVERIFY(windowShowsFrames(pixels, 0, w * 10, 30));
        }

        // Slots 0 and 1 are held by the windows (and 1 by the overlapper as the previous
        // frame): only 2 and 3 are free.
        const JivTypelessMatrix two = ring.acquire();
        QCOMPARE(ring.lastSlot(), 2);
        const JivTypelessMatrix three = ring.acquire();
        QCOMPARE(ring.lastSlot(), 3);
        QVERIFY(ring.acquire().isEmpty());

        // The windows let go: slot 0 is free again, slot 1 still holds the previous frame.
        windows.clear();
        overlapper.graph.clearEmitted();
        const JivTypelessMatrix zero = ring.acquire();
        QVERIFY(zero.constBytes() == first);
        QCOMPARE(ring.lastSlot(), 0);
        QVERIFY(ring.acquire().isEmpty());
        QVERIFY(overlapper.graph.errors().isEmpty());
    }

    void badInput_data()
    {
        QTest::addColumn<JivVariant>("object");
        QTest::addColumn<bool>("first");
        QTest::addColumn<QString>("message");

        TarnLengthObservation length(5);
        QTest::newRow("length observation") << JivVariant::fromValue(length, Tarn::LengthObservation) << false
                                            << QStringLiteral("Unsupported object of type 0x19117640 on input \"image\".");
        QTest::newRow("integer") << JivVariant(7) << false
                                 << QStringLiteral("Unsupported object of type 0x2 on input \"image\".");
        QTest::newRow("double image") << frameObservation(makeFrames(JivVariant::DoubleMatrix, 1, 30, 4)[0], 0, 0)
                                      << false << QStringLiteral("Unrecognized image type (0x51) in observation.");
        QTest::newRow("no image") << JivVariant::fromValue(TarnImageObservation(), Tarn::ImageObservation) << false
                                  << QStringLiteral("Unrecognized image type (0xffffffff) in observation.");
        QTest::newRow("first frame of 2 rows")
            << frameObservation(makeFrames(JivVariant::UCharMatrix, 1, 2, 4)[0], 0, 0) << true
            << Jiv::sizeMismatchErrorMessage();
        QTest::newRow("first frame of 0 rows")
            << frameObservation(JivVariant(JivMatrix<uchar>()), 0, 0) << true << Jiv::sizeMismatchErrorMessage();
        QTest::newRow("fewer rows") << frameObservation(makeFrames(JivVariant::UCharMatrix, 1, 29, 4)[0], 0, 0)
                                    << false << Jiv::sizeMismatchErrorMessage();
        QTest::newRow("more rows") << frameObservation(makeFrames(JivVariant::UCharMatrix, 1, 31, 4)[0], 0, 0)
                                   << false << Jiv::sizeMismatchErrorMessage();
        QTest::newRow("fewer columns") << frameObservation(makeFrames(JivVariant::UCharMatrix, 1, 30, 3)[0], 0, 0)
                                       << false << Jiv::sizeMismatchErrorMessage();
        QTest::newRow("more columns") << frameObservation(makeFrames(JivVariant::UCharMatrix, 1, 30, 5)[0], 0, 0)
                                      << false << Jiv::sizeMismatchErrorMessage();
        // Same byte size per row, other pixel type: still refused.
        QTest::newRow("other pixel type") << frameObservation(makeFrames(JivVariant::Color4UCharMatrix, 1, 30, 1)[0], 0, 0)
                                          << false << Jiv::sizeMismatchErrorMessage();
    }

    // Refused objects emit nothing and change nothing: the frames before and after are
    // paired as if the object had not come (or, as first frame, the next good frame is
    // the first).
    void badInput()
    {
        QFETCH(JivVariant, object);
        QFETCH(bool, first);
        QFETCH(QString, message);

        Overlapper overlapper;
        const QList<JivVariant> frames = makeFrames(JivVariant::UCharMatrix, 3, 30, 4);
        if (!first)
            overlapper.send(frameObservation(frames[0], 0, 0));
        overlapper.send(object);
        QCOMPARE(overlapper.graph.errors().size(), 1);
        QCOMPARE(overlapper.graph.errors().first(), message);
        QVERIFY(overlapper.windows().isEmpty());

        if (first)
            overlapper.send(frameObservation(frames[0], 0, 0));
        overlapper.send(frameObservation(frames[1], 1, 30));
        QCOMPARE(overlapper.ys(), (UIntList{0, 10, 20}));
        QVERIFY(windowShowsFrames(*asImage(overlapper.windows()[2]).image().typelessMatrix(), 0, 20, 30));
        QCOMPARE(overlapper.graph.errors().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTarnImageOverlapper)
#include "tst_tarnimageoverlapper.moc"
