// The demonstration engines at work: each runs the real inspection graph on its
// emulated material for a fixed number of frames (seeded, as fast as the graph takes
// them) and finds the defects the emulator laid onto the web, with the presets'
// thresholds. The plastic film finds every defect where it was laid, in the class its
// picture was drawn for, and writes them to the report files; for one seed it writes the
// same report files and defect pictures byte for byte however its frames lie in memory.
#include "tests/demo/demotestenvironment.h"

#include "platform/core/registry/jivclassregistry.h"
#include "core/tarn.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/observation/tarnproductobservation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

namespace {
constexpr double pixel = 0.4; // mm, all three engines
constexpr int frameLines = 512;

// Collects what the engine tells its clients, from the processing threads.
class Collector : public QObject
{
    Q_OBJECT
public slots:
    void add(JivVariant observation)
    {
        QMutexLocker lock(&mutex);
        const quint32 type = observation.type();
        if (type == Tarn::ImageObservation || type == Tarn::LocationObservation)
            defects.append(observation.value<TarnLocationObservation>());
        else if (JivVariant::isInFamily(type, Tarn::ProductObservation, Tarn::firstLevelTypeMask))
            products.append(observation.value<TarnProductObservation>());
        else if (type == Tarn::EndEdgeObservation)
            edges.append(observation.value<TarnEndEdgeObservation>());
    }

public:
    QMutex mutex;
    QList<TarnLocationObservation> defects;
    QList<TarnProductObservation> products;
    QList<TarnEndEdgeObservation> edges;
};

struct Placed
{
    QRectF mm;      // where the picture lies on the web
    int picture;
    qint64 lastLine;
};

struct Run
{
    QList<TarnLocationObservation> defects;
    QList<TarnProductObservation> products;
    QList<Placed> placed;
    QVariantList outputStates;
    int errors = 0;
};

Run runEngine(const QString& className, int frames, const QList<QPair<const char*, QVariant>>& settings)
{
    Run result;
    std::unique_ptr<JivEngine> engine(JivKeel::createResource<JivEngine>(className));
    if (!engine)
        return result;
    engine->setProperty("imageSource.driver.simulationMode", QStringLiteral("AsFastAsPossible"));
    engine->setProperty("imageSource.driver.randomSeed", 20261226);
    engine->setProperty("imageSource.driver.frameLimit", frames);
    for (const auto& s : settings)
        engine->setProperty(s.first, s.second);
    Collector collector;
    QObject::connect(engine.get(), SIGNAL(observation(JivVariant)), &collector, SLOT(add(JivVariant)),
                     Qt::DirectConnection);
    QObject::connect(engine.get(), &JivOperation::errorOccured, engine.get(),
                     [&result](JivOperation*, const QString& message) {
                         ++result.errors;
                         qWarning("%s", qPrintable(message));
                     }, Qt::DirectConnection);
    engine->execute();
    QElapsedTimer clock;
    clock.start();
    while (engine->property("imageSource.driver.frameCount").toInt() < frames && clock.elapsed() < 240000)
        QTest::qWait(20);
    engine->stop();
    while (engine->state() != JivOperation::Stopped && clock.elapsed() < 260000)
        QTest::qWait(20);
    result.outputStates = engine->property("digitalOutputStates").toList();
    QMutexLocker lock(&collector.mutex);
    result.defects = collector.defects;
    result.products = collector.products;
    for (const QVariant& v : engine->property("imageSource.driver.placedDefects").toList()) {
        const QVariantMap d = v.toMap();
        const qint64 line = d.value("line").toLongLong();
        result.placed.append(Placed{QRectF(d.value("column").toInt() * pixel, line * pixel,
                                           d.value("width").toInt() * pixel, d.value("height").toInt() * pixel),
                                    d.value("picture").toInt(), line + d.value("height").toInt()});
    }
    return result;
}

// The graph inspects a frame's lines once the frames around it have come (the
// overlapper looks at the middle of overlapping images): the first and the last frame
// of a run are not inspected whole.
bool inspectedWhole(const Placed& placed, int frames)
{
    return placed.mm.y() >= frameLines * pixel && placed.lastLine <= qint64(frames - 1) * frameLines;
}

// Where a found defect lies on the web. Its position along the web counts from the
// start of its product, and the first product starts with the first inspected line, a
// third of a frame into the run (the middle of the first overlapped image).
QRectF boxOf(const TarnLocationObservation& defect)
{
    constexpr double productStart = (frameLines / 3) * pixel;
    return QRectF(defect.mmX(), defect.mmY() + productStart, defect.mmWidth(), defect.mmLength());
}

// The found defects that overlap where a picture was laid (a millimetre of slack).
QList<TarnLocationObservation> foundAt(const Run& run, const Placed& placed)
{
    QList<TarnLocationObservation> found;
    const QRectF area = placed.mm.adjusted(-1, -1, 1, 1);
    for (const TarnLocationObservation& defect : run.defects)
        if (boxOf(defect).intersects(area))
            found.append(defect);
    return found;
}

// Of a product line (the header's fields: #, time, endTime, width, left, right, the roles
// 0, 2000 ... 2006, 2009, 2010) what does not come from the clock or the side edges: the
// class, the length, the defect count and the safety margins. The edge fit draws random
// samples seeded from the clock, so widths, edge means and density differ a little from
// run to run.
QByteArray productFields(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split('\t');
    QList<QByteArray> kept;
    for (int i : {6, 7, 12, 14, 15})
        kept.append(fields.value(i));
    return kept.join('\t');
}

// What a run stored, made comparable between runs: every file of the report folder by
// its path, the wall-clock time that starts each defect line dropped, product lines cut
// to their fields above, and the 17-digit product ids (start times) in paths and
// contents replaced by their order of appearance. PNGs are compared whole (by hash).

QMap<QString, QByteArray> storedResults(const QString& folder)
{
    QMap<QString, QByteArray> stored;
    QStringList ids;
    const auto normalise = [&ids](QByteArray text) {
        static const QRegularExpression id(QStringLiteral("\\d{17}"));
        QString s = QString::fromLatin1(text);
        QRegularExpressionMatchIterator it = id.globalMatch(s);
        QList<QRegularExpressionMatch> matches;
        while (it.hasNext())
            matches.prepend(it.next());
        for (const QRegularExpressionMatch& m : matches) {
            if (!ids.contains(m.captured()))
                ids.append(m.captured());
            s.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("<product %1>").arg(ids.indexOf(m.captured())));
        }
        return s.toLatin1();
    };
    QStringList paths;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(QDir(folder).relativeFilePath(files.next()));
    paths.sort();
    for (const QString& path : paths) {
        QFile file(folder + QLatin1Char('/') + path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray content = file.readAll();
        if (path.endsWith(QLatin1String(".png"))) {
            content = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
        } else {
            const bool products = path == QLatin1String("index.txt");
            QList<QByteArray> lines = content.split('\n');
            for (QByteArray& line : lines) {
                if (line.startsWith('#') || !line.contains('\t'))
                    continue;
                line = products ? productFields(QByteArray("\t") + line) : line.mid(line.indexOf('\t') + 1);
            }
            content = normalise(lines.join('\n'));
        }
        stored.insert(QString::fromLatin1(normalise(path.toLatin1())), content);
    }
    return stored;
}
} // namespace

class TestTarnDemoRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void plasticFindsEveryDefectInItsClass();
    void plasticWritesReportFiles();
    void plasticStoresTheSameWhereverFramesLie();
    void gypsumAndNonWovenFindTheirDefects_data();
    void gypsumAndNonWovenFindTheirDefects();
};

void TestTarnDemoRun::initTestCase()
{
    DemoTestEnvironment::setUp();
}

void TestTarnDemoRun::plasticFindsEveryDefectInItsClass()
{
    // More defects than the preset's one per 20 000 lines, so that a short run shows
    // each kind of picture several times; the thresholds and the classifier are the
    // presets'.
    constexpr int frames = 60;
    const Run run = runEngine(QStringLiteral("TarnPlasticDemoEngine"), frames,
                              {{"imageSource.driver.defectProbability", 0.002}});
    QCOMPARE(run.errors, 0);
    QVERIFY2(run.placed.size() > 30, qPrintable(QString::number(run.placed.size())));

    // Every picture laid wholly within the run is found where it lies, and classified
    // as the class it was drawn for: pictures cycle through Lump, Burnt, Wrinkle, Gel.
    QSet<int> classes;
    int checked = 0;
    for (const Placed& placed : run.placed) {
        if (!inspectedWhole(placed, frames))
            continue;
        ++checked;
        const QList<TarnLocationObservation> found = foundAt(run, placed);
        QVERIFY2(!found.isEmpty(), qPrintable(QStringLiteral("picture %1 at %2 mm, %3 mm not found")
                                                  .arg(placed.picture).arg(placed.mm.x()).arg(placed.mm.y())));
        bool rightClass = false;
        for (const TarnLocationObservation& defect : found)
            rightClass |= defect.classification() == placed.picture % 4;
        QVERIFY2(rightClass, qPrintable(QStringLiteral("picture %1 at %2 mm, %3 mm got class %4")
                                            .arg(placed.picture).arg(placed.mm.x()).arg(placed.mm.y())
                                            .arg(found.first().classification())));
        classes.insert(placed.picture % 4);
    }
    QVERIFY(checked > 25);
    QCOMPARE(classes, (QSet<int>{0, 1, 2, 3}));

    // Lumps switch the emulated "Red light" (channel 0), held until acknowledged; the
    // "Yellow light" of Burnt defects is a pulse (on or over by now, never waiting for
    // an acknowledgement); nothing else switches an output.
    QCOMPARE(run.outputStates.size(), 6);
    QCOMPARE(run.outputStates.at(0).toInt(), 3);
    QVERIFY(run.outputStates.at(1).toInt() == 0 || run.outputStates.at(1).toInt() == 1);
    for (int channel = 2; channel < 6; ++channel)
        QCOMPARE(run.outputStates.at(channel).toInt(), 0);

    // Nothing is found where no picture lies: the film itself is clean.
    for (const TarnLocationObservation& defect : run.defects) {
        bool explained = false;
        for (const Placed& placed : run.placed)
            explained |= boxOf(defect).intersects(placed.mm.adjusted(-2, -2, 2, 2));
        QVERIFY2(explained, qPrintable(QStringLiteral("defect at %1 mm, %2 mm").arg(defect.mmX()).arg(defect.mmY())));
    }
}

void TestTarnDemoRun::plasticWritesReportFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/reports/");
    QVERIFY(QDir().mkpath(folder));
    constexpr int frames = 30;
    const Run run = runEngine(QStringLiteral("TarnPlasticDemoEngine"), frames,
                              {{"imageSource.driver.defectProbability", 0.001},
                               {"databaseUri", QStringLiteral("file://") + folder}});
    QCOMPARE(run.errors, 0);
    QVERIFY(run.defects.size() > 5);

    // One product, its line in the index, one line per defect in its defects file.
    QVERIFY(!run.products.isEmpty());
    QFile index(folder + QStringLiteral("index.txt"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    const QList<QByteArray> indexLines = index.readAll().split('\n');
    const QStringList defectFiles = QDir(folder).entryList(QStringList{QStringLiteral("*_defects.txt")}, QDir::Files);
    QCOMPARE(defectFiles.size(), 1);
    QVERIFY(indexLines.size() >= 2);
    QVERIFY(indexLines.at(1).startsWith(defectFiles.first().left(17).toLatin1()));
    QFile defects(folder + defectFiles.first());
    QVERIFY(defects.open(QIODevice::ReadOnly));
    int lines = 0;
    QSet<int> indices;
    for (const QByteArray& line : defects.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        ++lines;
        indices.insert(line.split('\t').value(1).toInt());
    }
    QCOMPARE(lines, int(run.defects.size()));
    for (const TarnLocationObservation& defect : run.defects)
        QVERIFY(indices.contains(defect.index()));
    // Defect images of storage level 2 (every preset class) as PNG files.
    int images = 0;
    for (const QFileInfo& month : QDir(folder + QStringLiteral("images")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo& product : QDir(month.filePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            images += int(QDir(product.filePath()).entryList(QStringList{QStringLiteral("*.png")}, QDir::Files).size());
    QVERIFY2(images > 0 && images <= lines, qPrintable(QString::number(images)));
}

// Frames in a ring of ten buffers come back to back in memory, and the overlapper pairs
// them without copying (but for the pair at each turn of the ring); with two buffers
// every other pair is copied. For one seed both runs store the same: every report line
// but its wall-clock time, and every defect picture byte for byte.
void TestTarnDemoRun::plasticStoresTheSameWhereverFramesLie()
{
    constexpr int frames = 40;
    QMap<QString, QByteArray> results[2];
    const int bufferCounts[2] = {10, 2};
    for (int run = 0; run < 2; ++run) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/reports");
        QVERIFY(QDir().mkpath(folder));
        const Run done = runEngine(QStringLiteral("TarnPlasticDemoEngine"), frames,
                                   {{"imageSource.driver.defectProbability", 0.001},
                                    {"imageSource.driver.frameBufferCount", bufferCounts[run]},
                                    {"databaseUri", QStringLiteral("file://") + folder + QLatin1Char('/')}});
        QCOMPARE(done.errors, 0);
        QVERIFY(done.defects.size() > 5);
        results[run] = storedResults(folder);
    }
    QVERIFY(results[0].keys().filter(QStringLiteral(".png")).size() > 5);
    QCOMPARE(results[1].keys(), results[0].keys());
    for (auto it = results[0].constBegin(); it != results[0].constEnd(); ++it)
        QVERIFY2(results[1].value(it.key()) == it.value(),
                 qPrintable(it.key() + QStringLiteral(":\n") + QString::fromLatin1(it.value().left(2000))
                            + QStringLiteral("\n---\n") + QString::fromLatin1(results[1].value(it.key()).left(2000))));
}

void TestTarnDemoRun::gypsumAndNonWovenFindTheirDefects_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("gypsum") << QStringLiteral("TarnGypsumDemoEngine");
    QTest::newRow("non-woven") << QStringLiteral("TarnNonWovenDemoEngine");
}

void TestTarnDemoRun::gypsumAndNonWovenFindTheirDefects()
{
    QFETCH(QString, engine);
    constexpr int frames = 40;
    const Run run = runEngine(engine, frames, {});
    QCOMPARE(run.errors, 0);
    QVERIFY2(!run.placed.isEmpty(), "the preset probability lays defects in 40 frames");
    int checked = 0;
    int found = 0;
    for (const Placed& placed : run.placed) {
        if (!inspectedWhole(placed, frames))
            continue;
        ++checked;
        found += foundAt(run, placed).isEmpty() ? 0 : 1;
    }
    QVERIFY(checked > 0);
    QCOMPARE(found, checked);
}

QTEST_GUILESS_MAIN(TestTarnDemoRun)
#include "tst_tarndemorun.moc"
