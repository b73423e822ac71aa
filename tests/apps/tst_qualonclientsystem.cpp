// The client as shipped must not change the line it watches. The client program's own
// configuration and page table (apps/qualonclient: the plastic film simulator in this
// process, and again behind the engine server), every page made right at the connection
// (before the engine's first image) or once the line has run a while, and every page
// walked without touching a control. Measured against the same simulated web inspected
// by the headless engine server over as many frames: the same defects (so as many per
// metre, and none in the margin beside the edges that the inspection leaves out), and
// every engine property as before the client came, or as the headless engine itself
// comes to have it. The line waits for the test: at connection it stands until the
// pages are made; later it runs until the test has read it and stops it. And the client's
// window outlives an engine server that goes away under it.
#include "apps/qualonclient/tarnclientpages.h"
#include "apps/qualonclient/tarnclientwindow.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/tarn.h"
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnpageservices.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivvariant.h"
#include "platform/keel/jivengine.h"
#include "platform/remote/jivremoteqobject.h"
#include "tests/support/bannerserver.h"
#include "tests/support/tarngui/engineserverprocess.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaProperty>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// The web every run inspects: the same seed, as fast as the frames are taken, for at
// least this many frames. Under the thread sanitizer everything runs some ten times
// slower: a shorter line. The joiner releases what it holds by wall clock; so that it
// joins as many frames as it does at full speed, it holds them ten times as long there
// (else a defect across two frames may leave as two, or one piece short, in one run and
// whole in another).
#if defined(__SANITIZE_THREAD__)
constexpr int frameCount = 500;
constexpr int joinerDelay = 10000;
#else
constexpr int frameCount = 2500;
constexpr int joinerDelay = 0;   // the engine's own
#endif
constexpr int randomSeed = 38;
const char engineClass[] = "TarnPlasticDemoEngine";

TarnApplication* app()
{
    return TarnApplication::instance();
}

// A defect as the engine classifies and places it: class id, position across in 0.1 mm.
struct Defect
{
    int classId;
    int x;
    bool operator<(const Defect& other) const
    {
        return classId != other.classId ? classId < other.classId : x < other.x;
    }
};

QString describe(const QList<Defect>& defects)
{
    QStringList parts;
    for (qsizetype i = 0; i < qMin<qsizetype>(defects.size(), 12); ++i)
        parts << QStringLiteral("class %1 at %2 mm").arg(defects[i].classId).arg(defects[i].x / 10.0);
    if (defects.size() > 12)
        parts << QStringLiteral("... %1 in all").arg(defects.size());
    return parts.join(QStringLiteral(", "));
}

// The defects of a report folder: every "*_defects.txt", class from the classification
// column ("[3]"), position from the x column.
QList<Defect> readReports(const QString& folder)
{
    QList<Defect> defects;
    static const QRegularExpression firstId(QStringLiteral("-?\\d+"));
    const QStringList files = QDir(folder).entryList({QStringLiteral("*_defects.txt")}, QDir::Files);
    for (const QString& name : files) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().split('\t');
            if (fields.size() < 5 || fields.first().startsWith('#'))
                continue;
            const QRegularExpressionMatch id = firstId.match(QString::fromLatin1(fields[4]));
            defects.append({id.hasMatch() ? id.captured().toInt() : -1, qRound(fields[2].toDouble() * 10.0)});
        }
    }
    return defects;
}

// The defects the two lists do not share, each as (class, position) within 0.1 mm.
void unmatched(QList<Defect> a, QList<Defect> b, QList<Defect>* onlyA, QList<Defect>* onlyB)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    qsizetype i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].classId < b[j].classId)
            || (i < a.size() && a[i].classId == b[j].classId && a[i].x < b[j].x - 1)) {
            onlyA->append(a[i++]);
        } else if (i == a.size() || b[j].classId < a[i].classId || b[j].x < a[i].x - 1) {
            onlyB->append(b[j++]);
        } else {
            ++i;
            ++j;
        }
    }
}

// The engine's settings: every property it declares beyond QObject's that a client can
// write (the others are what it measures or reports: time, speed, output states).
using Snapshot = QMap<QByteArray, QVariant>;

// Empty when a remote engine could not be read (its server has gone).
Snapshot snapshot(const QObject* engine)
{
    Snapshot values;
    const QMetaObject* meta = engine->metaObject();
    try {
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.isReadable() && property.isWritable())
                values.insert(property.name(), engine->property(property.name()));
        }
    } catch (const JivException& e) {
        qWarning("%s", qPrintable(e.message()));
        return Snapshot();
    }
    return values;
}

// What differs between two snapshots taken one after the other: values made afresh by
// each read (copies of objects).
QSet<QByteArray> moving(const Snapshot& first, const Snapshot& second)
{
    QSet<QByteArray> names;
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        if (second.value(it.key()) != it.value())
            names.insert(it.key());
    }
    return names;
}

// The engine's defects as they leave it, from any thread.
class DefectTap : public QObject
{
    Q_OBJECT

public:
    QList<Defect> defects() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _defects;
    }

public slots:
    void addObservation(JivVariant observation)
    {
        if (observation.type() != Tarn::ImageObservation && observation.type() != Tarn::LocationObservation)
            return;
        const TarnLocationObservation defect = observation.value<TarnLocationObservation>();
        std::lock_guard<std::mutex> lock(_mutex);
        _defects.append({defect.classification(), qRound(defect.mmX() * 10.0)});
    }

private:
    mutable std::mutex _mutex;
    QList<Defect> _defects;
};

// A run of the web: the defects it stored or emitted, over so many frames and metres.
struct Run
{
    QList<Defect> defects;
    int frames = 0;
    double metres = 0.0;
};

// frames 0: the server runs until it is told to end.
QStringList serverArguments(const QString& reports, int frames)
{
    QStringList arguments;
    if (frames > 0)
        arguments << QStringLiteral("--frames") << QString::number(frames);
    if (joinerDelay > 0)
        arguments << QStringLiteral("-s") << QStringLiteral("detectionJoiner.delay=%1").arg(joinerDelay);
    return arguments << QStringLiteral("-s") << QStringLiteral("imageSource.driver.simulationMode=AsFastAsPossible")
                     << QStringLiteral("-s") << QStringLiteral("imageSource.driver.randomSeed=%1").arg(randomSeed)
                     << QStringLiteral("-s") << QStringLiteral("databaseUri=file://%1/").arg(reports);
}

// The run of an engine server that has ended: its summary and its report folder. Every
// defect and product must have been stored; a defect image that the writer could not
// keep up with does not change what was found.
void readRun(const EngineServerProcess& server, const QString& reports, Run* run)
{
    const QString output = server.output();
    static const QRegularExpression inspected(QStringLiteral("Inspected ([0-9.]+) m in (\\d+) frames"));
    const QRegularExpressionMatch match = inspected.match(output);
    QVERIFY2(match.hasMatch(), qPrintable(output));
    run->metres = match.captured(1).toDouble();
    run->frames = match.captured(2).toInt();
    static const QRegularExpression notStored(QStringLiteral("Not stored: (\\d+) defects, (\\d+) products"));
    const QRegularExpressionMatch lost = notStored.match(output);
    if (lost.hasMatch()) {
        QVERIFY2(lost.captured(1) == QLatin1String("0") && lost.captured(2) == QLatin1String("0"), qPrintable(output));
        QVERIFY2(server.exitCode() == 4, qPrintable(output));
    } else {
        QVERIFY2(server.exitCode() == 0, qPrintable(output));
    }
    run->defects = readReports(reports);
}

} // namespace

class TestQualonClientSystem : public QObject
{
    Q_OBJECT

public:
    explicit TestQualonClientSystem(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void initTestCase()
    {
        // The headless server's run over the frames of a line that ends by itself, and the
        // settings its engine comes to.
        QTemporaryDir reports;
        EngineServerProcess server;
        QElapsedTimer running;
        running.start();
        QVERIFY2(server.start(QLatin1String(engineClass), serverArguments(reports.path(), frameCount)),
                 qPrintable(server.output()));
        {
            JivRemoteQObject<QObject> engine(server.address() + QStringLiteral("/tarn/"));
            engine.setMaxFailureCount(0);
            QTest::qWait(1000);
            _running = snapshot(&engine);
            _moving = moving(_running, snapshot(&engine));
            const bool read = engine.failureCount() == 0 && !_running.isEmpty();
            if (!read)
                server.waitForFinished(60000);
            QVERIFY2(read, qPrintable(QStringLiteral("the headless engine could not be read: ") + server.output()));
        }
        QVERIFY2(server.waitForFinished(600000), qPrintable(server.output()));
        _referenceMilliseconds = running.elapsed();
        Run reference;
        readRun(server, reports.path(), &reference);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(reference.frames, frameCount);
        // A web with defects, but far fewer than one per metre.
        QVERIFY(!reference.defects.isEmpty());
        QVERIFY(reference.defects.size() < reference.metres);
        qInfo("headless: %lld defects over %.1f m in %lld ms", qlonglong(reference.defects.size()), reference.metres,
              qlonglong(_referenceMilliseconds));
        _references.insert(frameCount, reference);

        // The first engine of the process is slow to come up (first use of its types and
        // pictures); the rows' engines should all start alike.
        app()->engineConnection()->setAddress(QLatin1String(engineClass));
        QVERIFY(app()->connectToServer());
        QTest::qWait(500);
        app()->disconnectFromServer();
    }
    void cleanup()
    {
        _pages.reset();
        app()->disconnectFromServer();
    }

    void theClientLeavesTheLineAsItIs_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("atConnection");
        QTest::newRow("in-process, pages at connection") << false << true;
        QTest::newRow("in-process, pages later") << false << false;
        QTest::newRow("engine server, pages at connection") << true << true;
        QTest::newRow("engine server, pages later") << true << false;
    }
    void theClientLeavesTheLineAsItIs()
    {
        QFETCH(bool, remote);
        QFETCH(bool, atConnection);
        QTemporaryDir reports;
        EngineServerProcess server;
        std::unique_ptr<JivRemoteQObject<QObject>> watcher;
        Snapshot before;
        QSet<QByteArray> movingHere = _moving;
        DefectTap tap;
        QElapsedTimer running;

        int firstMaximum = 0;
        if (remote) {
            // At connection the line stands until the pages are made: a free-running camera
            // without a line period takes no lines (the engine has had no frame).
            QStringList arguments = serverArguments(reports.path(), 0);
            if (atConnection)
                arguments << QStringLiteral("-s") << QStringLiteral("freeRun=true") << QStringLiteral("-s")
                          << QStringLiteral("exposurePeriod=0");
            QVERIFY2(server.start(QLatin1String(engineClass), arguments), qPrintable(server.output()));
            running.start();
            app()->engineConnection()->setAddress(server.address());
            if (!atConnection)
                QTest::qWait(1500);
            // The settings before the client comes, read by a bare proxy that makes nothing.
            watcher = std::make_unique<JivRemoteQObject<QObject>>(server.address() + QStringLiteral("/tarn/"));
            watcher->setMaxFailureCount(0);
            before = snapshot(watcher.get());
            movingHere += moving(before, snapshot(watcher.get()));
            // The test starts the line with it, no page.
            movingHere.insert("freeRun");
            QVERIFY(app()->connectToServer());
            firstMaximum = leftEdgeMax();
            if (atConnection) {
                makePages();
                walkPages();
                QVERIFY(watcher->setProperty("freeRun", false));
                running.start();
            }
        } else {
            app()->engineConnection()->setAddress(QLatin1String(engineClass));
            // As the engine is made and started, before any frame has reached its edge
            // detector (the second frame does), the settings and, at connection, the pages.
            QMetaObject::Connection taken = connect(app(), &TarnApplication::connectionEstablished, this, [&] {
                before = snapshot(app()->engineConnection()->engine());
                movingHere += moving(before, snapshot(app()->engineConnection()->engine()));
                firstMaximum = leftEdgeMax();
                if (atConnection)
                    makePages();
            });
            const bool connected = app()->connectToServer();
            disconnect(taken);
            QVERIFY(connected);
            restartOnTheSameWeb(&tap);
            if (!atConnection)
                QTest::qWait(1500);
        }
        QVERIFY2(!before.isEmpty(), qPrintable(server.output()));
        qInfo("%s: the engine's leftEdgeMax as the client connected: %d", QTest::currentDataTag(), firstMaximum);
        if (!atConnection)
            makePages();
        walkPages();
        const Snapshot after =
            snapshot(remote ? static_cast<QObject*>(watcher.get()) : app()->engineConnection()->engine());
        const bool read = !after.isEmpty() && (!remote || watcher->failureCount() == 0);
        if (!read && remote)
            server.waitForFinished(60000);
        QVERIFY2(read, qPrintable(QStringLiteral("the engine server went away before the walk ended: ") + server.output()));

        // The line runs on for at least the reference's length of material; then the test
        // ends it, as an operator would, and compares it with a headless run of as many
        // frames.
        Run found;
        if (remote) {
            watcher.reset();
            QTest::qWait(int(qMax<qint64>(0, _referenceMilliseconds - running.elapsed())));
            server.terminate();
            QVERIFY2(server.waitForFinished(600000), qPrintable(server.output()));
            readRun(server, reports.path(), &found);
        } else {
            auto* engine = qobject_cast<JivEngine*>(app()->engineConnection()->engine());
            const auto frames = [engine] { return engine->property("imageSource.driver.frameCount").toInt(); };
            QTRY_VERIFY_WITH_TIMEOUT(frames() >= frameCount, 600000);
            // The joiner hands its last defects on when the engine stops.
            engine->stop();
            QVERIFY(engine->wait(JivOperation::Stopped, 60000));
            found.defects = tap.defects();
            found.frames = frames();
        }
        if (QTest::currentTestFailed())
            return;
        if (!_references.contains(found.frames)) {
            Run run;
            runHeadless(found.frames, &run);
            if (QTest::currentTestFailed())
                return;
            _references.insert(found.frames, run);
        }
        const Run reference = _references.value(found.frames);
        if (!remote)
            found.metres = reference.metres;
        QCOMPARE(found.metres, reference.metres);
        qInfo("%s: %lld defects over %.1f m in %d frames (headless: %lld)", QTest::currentDataTag(),
              qlonglong(found.defects.size()), found.metres, found.frames, qlonglong(reference.defects.size()));

        QList<Defect> extra, missing;
        unmatched(found.defects, reference.defects, &extra, &missing);
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("found only with the client: ") + describe(extra)));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not found with the client: ") + describe(missing)));
        QVERIFY(!found.defects.isEmpty());

        QStringList changed;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QVariant now = after.value(it.key());
            if (movingHere.contains(it.key()) || now == it.value() || now == _running.value(it.key()))
                continue;
            changed << QStringLiteral("%1: %2 -> %3")
                           .arg(QString::fromLatin1(it.key()), it.value().toString(), now.toString());
        }
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QStringLiteral("; "))));
    }

    // The engine server goes away (killed, as a crash or a pulled cable would) under the
    // client's window: with every page made and shown one after the other, or while the
    // pages are being made (they read the engine as they are made). The window drops
    // the pages and says the connection is lost, the application lets go of the engine,
    // and no failed remote call leaves the event loop or the window's start.
    void theClientOutlivesItsEngineServer_data()
    {
        QTest::addColumn<bool>("whileMakingPages");
        QTest::newRow("pages open") << false;
        QTest::newRow("while the pages are made") << true;
    }
    void theClientOutlivesItsEngineServer()
    {
        QFETCH(bool, whileMakingPages);
        QTemporaryDir reports;
        EngineServerProcess server;
        QVERIFY2(server.start(QLatin1String(engineClass), serverArguments(reports.path(), 0)),
                 qPrintable(server.output()));
        const QString address = server.address();
        app()->engineConnection()->setAddress(address);
        TarnClientWindow window{TarnClientPages(configFile())};
        window.resize(1280, 800);
        window.show();
        QMetaObject::Connection killer;
        if (whileMakingPages)
            killer = connect(app(), &TarnApplication::connectionEstablished, this, [&server] { server.kill(); });
        window.start();
        disconnect(killer);
        if (!whileMakingPages) {
            QVERIFY(window.hasPages());
            const int pages = int(TarnClientPages(configFile()).keys().size());
            for (int i = 0; i < pages; ++i) {
                QVERIFY(window.showPage(i));
                QTest::qWait(200);
            }
            // Killed with a page in view; the others are asked for while the client notices
            // (the window refuses pages it no longer has).
            server.kill();
            for (int i = 0; i < pages; ++i) {
                window.showPage(i);
                QTest::qWait(200);
            }
        }
        auto* state = window.findChild<QLabel*>(QStringLiteral("_plblConnection"));
        QVERIFY(state);
        const QString lost = QStringLiteral("Connection to %1 lost; trying again.").arg(address);
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), lost, 20000);
        QVERIFY(!window.hasPages());
        QVERIFY(app()->engineConnection()->engine() == nullptr);
        QVERIFY(app()->engineConnection()->model() == nullptr);
        // Nobody serves there any more: the window keeps trying and says so, and why (the
        // whole line in the tooltip of the state, which a narrow screen shortens).
        QTRY_COMPARE_WITH_TIMEOUT(state->toolTip(),
                                  QStringLiteral("Not connected to %1: Cannot connect to %2: Connection refused; trying again.")
                                      .arg(address, address.mid(int(qstrlen("tcp://")))),
                                  20000);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("_plblWaiting"))->text(), state->toolTip());
        QVERIFY(!window.hasPages());
    }

    void theWindowSaysWhyItIsNotConnected()
    {
        // Another service on the port, one that speaks first: its banner is no frame.
        BannerServer other(QByteArray("SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\n"));
        const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(other.port());
        app()->engineConnection()->setAddress(address);
        TarnClientWindow window{TarnClientPages(configFile())};
        window.resize(1280, 800);
        window.show();
        window.start();
        QVERIFY(!window.hasPages());
        const auto* state = window.findChild<QLabel*>(QStringLiteral("_plblConnection"));
        const auto* waiting = window.findChild<QLabel*>(QStringLiteral("_plblWaiting"));
        QVERIFY(state && waiting);
        const QString why = QStringLiteral("Not connected to %1: The connection to 127.0.0.1:%2 has failed: 127.0.0.1:%2 sent "
                                           "what cannot be read: A frame of ")
                                .arg(address)
                                .arg(other.port());
        QVERIFY2(waiting->text().startsWith(why) && waiting->text().endsWith(QStringLiteral("; trying again.")),
                 qPrintable(waiting->text()));
        QCOMPARE(state->toolTip(), waiting->text());
        // The line is longer than a screen is wide: shortened, it leaves the window inside
        // the screen.
        const int screenWidth = window.screen()->availableGeometry().width();
        QVERIFY2(state->fontMetrics().horizontalAdvance(waiting->text()) > screenWidth * 2 / 3, "the reason is short");
        QVERIFY(state->sizeHint().width() <= screenWidth * 2 / 3);
        QVERIFY(state->text().startsWith(QStringLiteral("Not connected to %1: ").arg(address)));
    }

private:
    // The engine's as the client sees it (-2 when it cannot be read).
    static int leftEdgeMax()
    {
        try {
            return app()->engineConnection()->engine()->property("leftEdgeMax").toInt();
        } catch (const JivException& e) {
            qWarning("%s", qPrintable(e.message()));
            return -2;
        }
    }

    QString configFile() const { return QDir(_fixture.baseFolder()).filePath(QStringLiteral("config.ini")); }

    // The client program's pages, made as its window makes them once connected.
    void makePages()
    {
        const TarnClientPages table(configFile());
        _pages = std::make_unique<QStackedWidget>();
        _pages->resize(1280, 800);
        for (const QString& key : table.keys()) {
            QWidget* page = table.create(key, TarnPageServices(TarnApplication::instance()));
            QVERIFY2(!TarnClientPages::isPlaceholder(page), qPrintable(key));
            _pages->addWidget(page);
        }
        _pages->show();
    }

    // Each page shown long enough for its timers; no control is touched.
    void walkPages()
    {
        for (int i = 0; i < _pages->count(); ++i) {
            _pages->setCurrentIndex(i);
            QTest::qWait(400);
        }
    }

    // The headless server's run over so many frames.
    void runHeadless(int frames, Run* run)
    {
        QTemporaryDir reports;
        EngineServerProcess server;
        QVERIFY2(server.start(QLatin1String(engineClass), serverArguments(reports.path(), frames)),
                 qPrintable(server.output()));
        QVERIFY2(server.waitForFinished(600000), qPrintable(server.output()));
        readRun(server, reports.path(), run);
        QCOMPARE(run->frames, frames);
    }

    // The engine in this process runs the web of the reference from its first frame until
    // the test stops it: the test stops it, names the seed, lifts any frame limit, and
    // starts it again with a reset.
    void restartOnTheSameWeb(DefectTap* tap)
    {
        auto* engine = qobject_cast<JivEngine*>(app()->engineConnection()->engine());
        QVERIFY(engine);
        engine->stop();
        QVERIFY(engine->wait(JivOperation::Stopped, 60000));
        QTest::qWait(100);
        QVERIFY(engine->setProperty("imageSource.driver.simulationMode", QStringLiteral("AsFastAsPossible")));
        QVERIFY(engine->setProperty("imageSource.driver.randomSeed", randomSeed));
        QVERIFY(engine->setProperty("imageSource.driver.frameLimit", 0));
        if (joinerDelay > 0)
            QVERIFY(engine->setProperty("detectionJoiner.delay", joinerDelay));
        QVERIFY(connect(engine, SIGNAL(observation(JivVariant)), tap, SLOT(addObservation(JivVariant)),
                        Qt::DirectConnection));
        engine->execute();
    }

    TarnApplicationFixture& _fixture;
    // The headless runs by their frames; the settings of the first while it ran.
    QMap<int, Run> _references;
    Snapshot _running;
    QSet<QByteArray> _moving;
    qint64 _referenceMilliseconds = 0;
    std::unique_ptr<QStackedWidget> _pages;
};

namespace {

// The client program's own configuration of the simulator in this process.
QByteArray shippedConfiguration()
{
    QFile file(qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/apps/qualonclient/configs/simulator.ini"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the client's configuration %s", qPrintable(file.fileName()));
    return file.readAll();
}

} // namespace

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    options.configIni = shippedConfiguration();
    TarnApplicationFixture fixture(argv[0], options);
    TestQualonClientSystem test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qualonclientsystem.moc"
