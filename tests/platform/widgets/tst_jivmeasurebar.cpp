// The ruler: which levels it draws at a scale, what it asks its formatter, and where its
// ticks land in pixels for each start position and tick edge.
#include "platform/widgets/jivmeasurebar.h"
#include <QTest>
#include <cmath>

namespace {

class RecordingFormatter : public JivMeasureBar::NumberFormatter
{
public:
    struct Call
    {
        double value;
        double scale;
        QString unit;
    };
    QString formatNumber(double value, double scale, const QString& unit) const override
    {
        calls.append({value, scale, unit});
        return QStringLiteral("%1").arg(value * scale);
    }
    mutable QList<Call> calls;
};

bool isInk(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 100;
}

} // namespace

class TestJivMeasureBar : public QObject
{
    Q_OBJECT

private slots:
    void levelsMeetTheMinimumDistances_data();
    void levelsMeetTheMinimumDistances();
    void labelsAskTheFormatterInMillimetres();
    void labelsLeaveRoomForEachOther_data();
    void labelsLeaveRoomForEachOther();
    void ticksLandOnTheirPixels_data();
    void ticksLandOnTheirPixels();
    void unusableSettingsAreRefused();
};

void TestJivMeasureBar::levelsMeetTheMinimumDistances_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("mmPerUnit");
    QTest::addColumn<int>("small");
    QTest::addColumn<int>("medium");
    QTest::addColumn<int>("label");
    // Steps 1, 5, 10, 50, 100 mm; minimum distances 5, 20, 50 pixels.
    QTest::newRow("1 px/mm") << 1.0 << 1.0 << 1 << 3 << 3;
    QTest::newRow("10 px/mm") << 10.0 << 1.0 << 0 << 1 << 1;
    QTest::newRow("too fine for labels") << 0.1 << 1.0 << 3 << -1 << -1;
    QTest::newRow("nothing fits") << 0.01 << 1.0 << -1 << -1 << -1;
    // 0.1 mm per image pixel: a 1 mm step is 10 pixels at scale 1.
    QTest::newRow("image pixels of 0.1 mm") << 1.0 << 0.1 << 0 << 1 << 1;
}

void TestJivMeasureBar::levelsMeetTheMinimumDistances()
{
    QFETCH(double, scale);
    QFETCH(double, mmPerUnit);
    JivMeasureBar ruler;
    ruler.setTickScales({1, 5, 10, 50, 100});
    ruler.setMinTickDistances({5, 20, 50});
    ruler.setScale(scale);
    ruler.setPhysicalPixelSize(mmPerUnit);
    const JivMeasureBar::Levels levels = ruler.levels();
    QTEST(levels.small, "small");
    QTEST(levels.medium, "medium");
    QTEST(levels.label, "label");
}

void TestJivMeasureBar::labelsAskTheFormatterInMillimetres()
{
    RecordingFormatter formatter;
    JivMeasureBar ruler;
    ruler.resize(400, ruler.sizeHint().height());
    ruler.setTickScales({1.0, 10.0, 100.0});
    ruler.setTickNames({QStringLiteral("mm"), QStringLiteral("-"), QStringLiteral("m")});
    ruler.setMinTickDistances({5, 20, 50});
    ruler.setNumberFormatter(&formatter);
    ruler.setPhysicalPixelSize(0.5); // mm per image pixel
    ruler.setScale(4.0);             // screen pixels per image pixel: 10 mm = 80 px
    ruler.setStartPos(-30.0);        // image pixels at the left edge
    ruler.setShowAbsoluteValues(true);
    QCOMPARE(ruler.levels().label, 1);
    ruler.grab();
    // Labels every 20 image pixels (10 mm) from -20 to 60: 400 px / 4 = 100 pixels shown.
    // The ruler also measures labels before it draws them: the drawn ones come last.
    QVERIFY(formatter.calls.size() >= 5);
    QList<double> lengths;
    for (const RecordingFormatter::Call& call : std::as_const(formatter.calls)) {
        QCOMPARE(call.scale, 0.5);
        // The "-" level has no unit of its own: the labels are in the unit below it.
        QCOMPARE(call.unit, QStringLiteral("mm"));
        QVERIFY(call.value >= 0.0);
        lengths.append(call.value * call.scale);
    }
    QCOMPARE(lengths.mid(lengths.size() - 5), (QList<double>{10, 0, 10, 20, 30}));

    formatter.calls.clear();
    ruler.setDrawUnitNames(false);
    ruler.grab();
    QVERIFY(!formatter.calls.isEmpty());
    QCOMPARE(formatter.calls.first().unit, QString());
    // Without a formatter of its own the ruler still labels its ticks.
    ruler.setNumberFormatter(nullptr);
    QCOMPARE(ruler.labelText(20.0), QStringLiteral("10"));
}

void TestJivMeasureBar::labelsLeaveRoomForEachOther_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("start");
    QTest::newRow("across") << int(Qt::Horizontal) << 0.0;
    QTest::newRow("across, far along") << int(Qt::Horizontal) << 123456.0;
    QTest::newRow("along, before zero") << int(Qt::Vertical) << -5000.0;
}

// Steps of 1, 5, 10, 50, ... mm with long labels ("100,0 mm"): at every zoom the labelled
// ticks stand farther apart than the widest label needs, so no two labels touch.
void TestJivMeasureBar::labelsLeaveRoomForEachOther()
{
    QFETCH(int, orientation);
    QFETCH(double, start);
    class LongFormatter : public JivMeasureBar::NumberFormatter
    {
    public:
        QString formatNumber(double value, double scale, const QString& unit) const override
        {
            return QLocale(QLocale::German).toString(value * scale, 'f', 1) + QLatin1Char(' ') + unit;
        }
    } formatter;
    JivMeasureBar ruler{Qt::Orientation(orientation)};
    ruler.resize(orientation == Qt::Horizontal ? QSize(900, 30) : QSize(30, 900));
    QVariantList scales;
    QStringList names;
    for (double decade = 1.0; decade <= 1e6; decade *= 10.0) {
        scales << decade << 5.0 * decade;
        names << QStringLiteral("mm") << QStringLiteral("-");
    }
    ruler.setTickScales(scales);
    ruler.setTickNames(names);
    ruler.setMinTickDistances({5, 20, 50});
    ruler.setNumberFormatter(&formatter);
    ruler.setStartPos(start);
    const QFontMetrics metrics = ruler.fontMetrics();
    int labelled = 0;
    for (double scale = 0.0005; scale < 50.0; scale *= 1.3) {
        ruler.setScale(scale);
        const int level = ruler.levels().label;
        if (level < 0)
            continue;
        ++labelled;
        const double spacing = ruler.tickScales()[level] * scale;
        const double step = ruler.tickScales()[level];
        int widest = 0;
        for (double value = std::ceil(start / step) * step; value <= start + 900 / scale; value += step)
            widest = qMax(widest, metrics.horizontalAdvance(ruler.labelText(value)));
        QVERIFY2(spacing >= widest + 6, qPrintable(QStringLiteral("scale %1: labels %2 px apart, %3 px wide")
                                                       .arg(scale)
                                                       .arg(spacing)
                                                       .arg(widest)));
        ruler.grab();
    }
    QVERIFY(labelled > 20);
}

void TestJivMeasureBar::ticksLandOnTheirPixels_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("edge");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("firstTick"); // ruler pixel of the first tick
    QTest::newRow("above a view") << int(Qt::Horizontal) << int(JivMeasureBar::TicksBottom) << 0.0 << 0;
    QTest::newRow("scrolled by 5") << int(Qt::Horizontal) << int(JivMeasureBar::TicksBottom) << 5.0 << 15;
    QTest::newRow("scrolled to -3") << int(Qt::Horizontal) << int(JivMeasureBar::TicksBottom) << -3.0 << 3;
    QTest::newRow("ticks on top") << int(Qt::Horizontal) << int(JivMeasureBar::TicksTop) << 0.0 << 0;
    QTest::newRow("left of a view") << int(Qt::Vertical) << int(JivMeasureBar::TicksRight) << 5.0 << 15;
    QTest::newRow("ticks on the left") << int(Qt::Vertical) << int(JivMeasureBar::TicksLeft) << 0.0 << 0;
}

void TestJivMeasureBar::ticksLandOnTheirPixels()
{
    QFETCH(int, orientation);
    QFETCH(int, edge);
    QFETCH(double, start);
    QFETCH(int, firstTick);
    JivMeasureBar ruler{Qt::Orientation(orientation)};
    ruler.setTickPosition(edge);
    const int thickness = 30;
    ruler.resize(orientation == Qt::Horizontal ? QSize(200, thickness) : QSize(thickness, 200));
    ruler.setTickScales({10.0, 20.0});
    ruler.setTickNames({QStringLiteral(" "), QStringLiteral(" ")});
    ruler.setMinTickDistances({5, 15, 30}); // 10 px small ticks, 20 px medium, no labels
    ruler.setScale(1.0);
    ruler.setStartPos(start);
    const QImage shot = ruler.grab().toImage();
    const bool farEdge = edge == JivMeasureBar::TicksBottom || edge == JivMeasureBar::TicksRight;
    const int across = farEdge ? thickness - 2 : 1;
    auto inkAt = [&](int along) {
        return orientation == Qt::Horizontal ? isInk(shot, along, across) : isInk(shot, across, along);
    };
    QVERIFY(inkAt(firstTick));
    QVERIFY(inkAt(firstTick + 10));
    QVERIFY(!inkAt(firstTick + 5));
    // Ticks start at the tick edge: the opposite edge stays clear.
    const int opposite = farEdge ? 1 : thickness - 2;
    QVERIFY(orientation == Qt::Horizontal ? !isInk(shot, firstTick + 10, opposite) : !isInk(shot, opposite, firstTick + 10));
}

void TestJivMeasureBar::unusableSettingsAreRefused()
{
    JivMeasureBar ruler;
    ruler.setScale(3.0);
    ruler.setPhysicalPixelSize(0.2);
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        ruler.setScale(bad);
        ruler.setPhysicalPixelSize(bad);
    }
    QCOMPARE(ruler.scale(), 3.0);
    QCOMPARE(ruler.physicalPixelSize(), 0.2);
    // Distances below a pixel would ask for a tick per pixel or more.
    ruler.setMinTickDistances({0, -4});
    QCOMPARE(ruler.minTickDistances(), (QList<double>{1, 1, 1}));
    ruler.resize(300, 30);
    ruler.grab();
    // Far from zero a tick number plus one is the same number: the ruler must still
    // finish painting.
    ruler.setMinTickDistances({5, 20, 50});
    ruler.setTickScales({0.001, 0.01, 1.0});
    ruler.setPhysicalPixelSize(1.0);
    ruler.setScale(1e4);
    ruler.setStartPos(1e20);
    QVERIFY(ruler.levels().small >= 0);
    ruler.grab();
}

QTEST_MAIN(TestJivMeasureBar)
#include "tst_jivmeasurebar.moc"
