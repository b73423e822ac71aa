// Compounds and engines: connections (one source per input), exposure and proxies,
// property routing and protection, creation by class name, probes, the archive form of
// a compound, clone() and engine files.
#include "tests/platform/keel/keeltestmain.h"
#include "tests/platform/keel/keeltestoperations.h"

#include "platform/keel/jivengine.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/keel/jivinputproxy.h"
#include "platform/plugins/jivops/jiviooutputoperation.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivrefusal.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/keel/jivoutputproxy.h"
#include "platform/plugins/jivops/jivpisooperation.h"
#include "platform/keel/jivprobeinput.h"
#include "platform/core/registry/jivregistrationtable.h"
#include "platform/plugins/jivops/jivopsregistration.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <cmath>
#include <memory>
#include <sys/resource.h>

// The plug-in's classes by name, as the plug-in makes them known in a host.
static const JivRegistrationTable pluginClasses("JivOpsPlugin", JivOps::registerClasses);

Q_DECLARE_METATYPE(JivOperation::ExecutionMode)

namespace {
constexpr int stopTimeout = 20000;

QString joined(const QStringList& log)
{
    return log.join(QLatin1Char(' '));
}

// Settings of every kind the routing and the protection levels deal with.
class TestConfigured : public TestRecorder
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(int locked READ locked WRITE setLocked)
    Q_PROPERTY(int pausable READ pausable WRITE setPausable)
    Q_PROPERTY(Shade shade READ shade WRITE setShade)
    Q_PROPERTY(Offset offset READ offset WRITE setOffset)
    Q_PROPERTY(double level READ level WRITE setLevel)
public:
    // Two enums without a fixed type: one holds 0..1, the other -8..7.
    enum Shade { Light = 0, Dark = 1 };
    Q_ENUM(Shade)
    enum Offset { Below = -2, Level = 0, Above = 5 };
    Q_ENUM(Offset)

    TestConfigured()
    {
        setProtectionLevel("locked", 2);
        setProtectionLevel("pausable", 1);
    }
    int count() const { return _count; }
    void setCount(int c) { _count = c; }
    int locked() const { return _locked; }
    void setLocked(int v) { _locked = v; }
    int pausable() const { return _pausable; }
    void setPausable(int v) { _pausable = v; }
    Shade shade() const { return _shade; }
    void setShade(Shade s) { _shade = s; }
    Offset offset() const { return _offset; }
    void setOffset(Offset o) { _offset = o; }
    double level() const { return _level; }
    // A setter with a meaning of its own: a level is never negative.
    void setLevel(double level)
    {
        if (level < 0)
            JivRefusal::refuse("Jiv", QStringLiteral("A level of %1 is below 0.").arg(level));
        else
            _level = level;
    }

private:
    double _level = 0;
    Shade _shade = Light;
    Offset _offset = Level;
    int _count = 0;
    int _locked = 0;
    int _pausable = 0;
};

// Records the thread each probed object arrived in.
class ProbeReceiver : public QObject
{
    Q_OBJECT
public slots:
    void take(const JivVariant& value)
    {
        QMutexLocker lock(&mutex);
        values.append(value.value<int>());
        threads.append(QThread::currentThread());
    }

public:
    QMutex mutex;
    QList<int> values;
    QList<QThread*> threads;
};

// A small graph of archivable operations: piso -> io output, piso exposed as "in".
JivEngine* makeArchivableEngine()
{
    auto* engine = new JivEngine;
    engine->setObjectName("engine");
    auto* piso = static_cast<JivPisoOperation*>(engine->createOperation("JivPisoOperation", "piso"));
    auto* io = static_cast<JivIoOutputOperation*>(engine->createOperation("JivIoOutputOperation", "io"));
    piso->setProperty("groupSize", 2);
    piso->setProperty("dynamicInputCount", 3);
    piso->setProperty("operationMode", QString("SynchronousMode"));
    piso->setProperty("defaultValues", QVariant::fromValue(JivVariantList{JivVariant(1500), JivVariant(), JivVariant(1501)}));
    QVariantMap channel;
    channel["channelName"] = "Red light";
    channel["pulseWidth"] = 0;
    channel["channelMode"] = "Output";
    io->setProperty("channelConfigs", QVariantList{channel, channel});
    engine->connectOutput("piso.output1", "io.channel");
    engine->exposeInput(piso->input("input1"), "in", JivOperationCompound::AliasExposure);
    engine->createOutputProxy("out");
    engine->exposeOutput(piso->output("output0"), "out");
    return engine;
}

void compareArchivableEngines(JivOperation* loaded)
{
    auto* engine = qobject_cast<JivEngine*>(loaded);
    QVERIFY(engine);
    QCOMPARE(engine->objectName(), QString("engine"));
    QCOMPARE(engine->childOperations().size(), 2);
    JivOperation* piso = engine->childOperation("piso");
    JivOperation* io = engine->childOperation("io");
    QVERIFY(qobject_cast<JivPisoOperation*>(piso));
    QVERIFY(qobject_cast<JivIoOutputOperation*>(io));
    QCOMPARE(piso->property("groupSize").toInt(), 2);
    QCOMPARE(piso->property("dynamicInputCount").toInt(), 3);
    QCOMPARE(piso->property("operationMode").toString(), QString("SynchronousMode"));
    const JivVariantList defaults = piso->property("defaultValues").value<JivVariantList>();
    QCOMPARE(defaults.size(), 3);
    QCOMPARE(defaults.at(0).value<int>(), 1500);
    QVERIFY(!defaults.at(1).isValid());
    QCOMPARE(defaults.at(2).value<int>(), 1501);
    const QVariantMap channel = io->property("channelConfigs").toList().value(1).toMap();
    QCOMPARE(channel.value("channelName").toString(), QString("Red light"));
    QCOMPARE(channel.value("channelMode").toString(), QString("Output"));
    QCOMPARE(io->input("channel")->source(), piso->output("output1"));
    QCOMPARE(engine->input("in"), piso->input("input1"));
    QVERIFY(engine->outputProxy("out"));
    QCOMPARE(engine->outputProxy("out")->input()->source(), piso->output("output0"));
}

// The archive's encodings of an object number followed by a class name (a new tracked
// pointer) or by a socket name (a QString), for surgery on saved archives.
QByteArray number(qint32 n)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(n, bytes.data());
    return bytes;
}

QByteArray numberAndClass(qint32 n, const QByteArray& className)
{
    return number(n) + number(qint32(className.size())) + className;
}

QByteArray numberAndSocket(qint32 n, const QString& name)
{
    QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    return number(n) + number(qint32(quint32(name.size()) | 0x80000000u)) + utf16;
}

// The archivable engine with a compound "inner" after its two children, holding an
// output operation "deep": objects 0 engine, 1 piso, 2 io, 3 inner, 4 deep.
JivEngine* makeNestedEngine()
{
    JivEngine* engine = makeArchivableEngine();
    auto* inner = new JivOperationCompound;
    inner->setObjectName("inner");
    auto* deep = new JivIoOutputOperation;
    deep->setObjectName("deep");
    inner->addOperation(deep);
    engine->addOperation(inner);
    return engine;
}
} // namespace

class TestOperationCompound : public QObject
{
    Q_OBJECT

private slots:
    // An input has one source: connecting it from another output moves it, and
    // connecting it again from the same output keeps one link.
    void oneSourcePerInput()
    {
        TestSource a({"out"});
        TestSource b({"out"});
        TestRecorder sink;
        QVERIFY(a.connectOutput("out", &sink, "in"));
        QVERIFY(a.connectOutput("out", &sink, "in"));
        QCOMPARE(a.output("out")->connectedInputs().size(), 1);
        QVERIFY(b.connectOutput("out", &sink, "in"));
        QCOMPARE(sink.input("in")->source(), b.output("out"));
        QVERIFY(a.output("out")->connectedInputs().isEmpty());
        QVERIFY(!a.connectOutput("missing", &sink, "in"));
        QVERIFY(!a.connectOutput("out", &sink, "missing"));
        QVERIFY(!a.connectOutput("out", nullptr, "in"));
    }

    // Names of the form child.socket at compound level; deleting a child drops its
    // connections and its place in the compound.
    void connectByNamesAndDeleteChildren()
    {
        JivOperationCompound graph;
        auto* source = adopt(&graph, new TestSource({"product id"}), "combiner");
        auto* sink = adopt(&graph, new TestRecorder({{"product id", 0}}), "databaseWriter");
        QVERIFY(graph.connectOutput("combiner.product id", "databaseWriter.product id"));
        QCOMPARE(sink->input("product id")->source(), source->output("product id"));
        Jiv::LogCapture log;
        QVERIFY(!graph.connectOutput("combiner.product id", "nobody.product id"));
        QCOMPARE(log.count("Jiv", QtWarningMsg, "nobody.product id"), 1);
        delete sink;
        QVERIFY(!graph.childOperation("databaseWriter"));
        QCOMPARE(graph.childOperations().size(), 1);
        QVERIFY(source->output("product id")->connectedInputs().isEmpty());
    }

    // createOperation makes registered classes by name and returns null, with a warning
    // that names the class, for one that is not registered.
    void createOperationByName()
    {
        JivOperationCompound graph;
        JivOperation* piso = graph.createOperation("JivPisoOperation", "defectPiso");
        QVERIFY(qobject_cast<JivPisoOperation*>(piso));
        QCOMPARE(graph.childOperation("defectPiso"), piso);
        Jiv::LogCapture log;
        QVERIFY(!graph.createOperation("TarnNoSuchOperation", "x"));
        QCOMPARE(log.count("Jiv", QtWarningMsg, "TarnNoSuchOperation"), 1);
        QVERIFY(!graph.createOperation("JivTestCameraDriver", "y")); // registered, but no operation
        QCOMPARE(graph.childOperations().size(), 1);
    }

    void exposure_data()
    {
        QTest::addColumn<JivOperation::ExecutionMode>("mode");
        QTest::newRow("direct") << JivOperation::Direct;
        QTest::newRow("threaded") << JivOperation::Threaded;
    }

    // A value written by name must be one the property's type holds (engine files and peers
    // hold any number): enums their declared values only, ints no narrowing; names of
    // enumerators pass as Qt reads them; what the setter refuses is refused too.
    void valuesThePropertyCannotTakeAreRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("stored");
        QTest::newRow("enumerator") << QByteArray("shade") << QVariant(1) << true << 1;
        QTest::newRow("enumerator name") << QByteArray("shade") << QVariant(QString("Dark")) << true << 1;
        QTest::newRow("unknown name") << QByteArray("shade") << QVariant(QString("Grey")) << false << 0;
        QTest::newRow("a double") << QByteArray("shade") << QVariant(1.0) << true << 1;
        QTest::newRow("above the range") << QByteArray("shade") << QVariant(7) << false << 0;
        QTest::newRow("below the range") << QByteArray("shade") << QVariant(-1) << false << 0;
        QTest::newRow("far above") << QByteArray("shade") << QVariant(qint64(1) << 40) << false << 0;
        QTest::newRow("signed enumerator") << QByteArray("offset") << QVariant(-2) << true << -2;
        QTest::newRow("signed, in the bit range, not declared") << QByteArray("offset") << QVariant(-8) << false << 0;
        QTest::newRow("signed, between enumerators") << QByteArray("offset") << QVariant(3) << false << 0;
        QTest::newRow("int") << QByteArray("count") << QVariant(qint64(-7)) << true << -7;
        QTest::newRow("int, 2^40") << QByteArray("count") << QVariant(qint64(1) << 40) << false << 0;
        QTest::newRow("int, NaN") << QByteArray("count") << QVariant(std::nan("")) << false << 0;
        QTest::newRow("int, 1e300") << QByteArray("count") << QVariant(1e300) << false << 0;
        QTest::newRow("int, largest") << QByteArray("count") << QVariant(2147483647.0) << true << 2147483647;
        QTest::newRow("setter's own meaning") << QByteArray("level") << QVariant(-0.5) << false << 0;
        QTest::newRow("setter takes it") << QByteArray("level") << QVariant(2.0) << true << 2;
    }

    void valuesThePropertyCannotTakeAreRefused()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(int, stored);
        TestConfigured operation;
        operation.setObjectName(QStringLiteral("configured"));
        Jiv::LogCapture log;
        JivRefusal refusal;
        QCOMPARE(operation.setProperty(name.constData(), value), accepted);
        QCOMPARE(operation.property(name.constData()).toInt(), stored);
        // A refusal with a reason is told to the writer and logged once; Qt's own failed
        // conversion (an unknown name) is only a false result.
        const bool reasoned = !accepted && value.metaType().id() != QMetaType::QString;
        QCOMPARE(refusal.refused(), reasoned);
        QCOMPARE(log.count("Jiv", QtWarningMsg), reasoned ? 1 : 0);
    }

    // A child's refusal reaches the writer of the compound's dotted name.
    void childRefusalReachesTheWriter()
    {
        JivOperationCompound compound;
        adopt(&compound, new TestConfigured, "child");
        Jiv::LogCapture log;
        JivRefusal refusal;
        QVERIFY(!compound.setProperty("child.level", -3.0));
        QCOMPARE(refusal.reason(), QStringLiteral("A level of -3 is below 0."));
        QCOMPARE(compound.property("child.level").toDouble(), 0.0);
        QVERIFY(compound.setProperty("child.level", 3.0));
        QCOMPARE(compound.property("child.level").toDouble(), 3.0);
    }

    // The image measure's wiring: the compound input feeds two inner inputs, and
    // exposing an inner output replaces the pass-through.
    void exposure()
    {
        QFETCH(JivOperation::ExecutionMode, mode);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* measure = adopt(graph.get(), new JivOperationCompound, "measure");
        auto* first = adopt(measure, new TestRecorder({{"in", 0}}, {{"out", 0}}), "first");
        auto* second = adopt(measure, new TestRecorder, "second");
        first->forward = true;
        auto* sink = adopt(graph.get(), new TestRecorder, "sink");
        measure->createInputProxy("image")->output()->connectInput(measure->createOutputProxy("image")->input());
        QVERIFY(measure->exposeInput(first->input("in"), "image", 0));
        QVERIFY(measure->exposeInput(second->input("in"), "image", 0));
        QVERIFY(measure->exposeOutput(first->output("out"), "image", 0));
        QCOMPARE(measure->inputCount(), 1);
        QCOMPARE(measure->outputCount(), 1);
        source->output("out")->connectInput(measure->input("image"));
        measure->output("image")->connectInput(sink->input("in"));
        graph->execute();
        source->send(5);
        source->send(6);
        graph->stop();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QCOMPARE(joined(first->log()), QString("p0:5 p0:6 stopped"));
        QCOMPARE(joined(second->log()), QString("p0:5 p0:6 stopped"));
        QCOMPARE(joined(sink->log()), QString("p0:5 p0:6 stopped")); // once each: no pass-through
    }

    // Dotted names reach children (recursively); a plain undeclared name is refused and
    // makes no dynamic property; a double written to an int property is rounded.
    void propertyRouting()
    {
        JivOperationCompound graph;
        auto* inner = adopt(&graph, new JivOperationCompound, "inner");
        auto* op = adopt(inner, new TestConfigured, "op");
        QVERIFY(graph.setProperty("inner.op.count", 7));
        QCOMPARE(op->count(), 7);
        QCOMPARE(graph.property("inner.op.count").toInt(), 7);
        QVERIFY(graph.setProperty("inner.op.count", 2.6));
        QCOMPARE(op->count(), 3);
        QVERIFY(!graph.setProperty("inner.nobody.count", 1));
        QVERIFY(!graph.property("inner.nobody.count").isValid());
        QVERIFY(!op->setProperty("undeclared", 1));
        QVERIFY(op->dynamicPropertyNames().isEmpty());
        // Through a QObject* Qt's own behaviour stays: a dynamic property.
        static_cast<QObject*>(op)->setProperty("marlaClassifier", 5);
        QCOMPARE(op->property("marlaClassifier").toInt(), 5);
        QVERIFY(op->setProperty("marlaClassifier", 6));
        QCOMPARE(static_cast<QObject*>(op)->property("marlaClassifier").toInt(), 6);
    }

    void protectionLevels_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("whileRunning");
        QTest::addColumn<bool>("whilePaused");
        QTest::newRow("unprotected") << QByteArray("count") << true << true;
        QTest::newRow("level 1") << QByteArray("pausable") << false << true;
        QTest::newRow("level 2") << QByteArray("locked") << false << false;
    }

    // Level 2: only while Stopped; level 1: while Stopped or Paused; a refused write
    // returns false with a warning and keeps the value.
    void protectionLevels()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, whileRunning);
        QFETCH(bool, whilePaused);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Direct));
        auto* op = adopt(graph.get(), new TestConfigured, "op");
        QVERIFY(op->setProperty(name.constData(), 1));
        graph->execute();
        Jiv::LogCapture log;
        QCOMPARE(op->setProperty(name.constData(), 2), whileRunning);
        QCOMPARE(log.count("Jiv", QtWarningMsg, QString::fromLatin1(name)), whileRunning ? 0 : 1);
        graph->pause();
        QCOMPARE(op->setProperty(name.constData(), 3), whilePaused);
        QCOMPARE(op->property(name.constData()).toInt(), whilePaused ? 3 : whileRunning ? 2 : 1);
        graph->stop();
        QVERIFY(op->setProperty(name.constData(), 4));
    }

    // A probe sees every object of its output (no frames), in the receiver's thread with
    // an automatic connection and in the processing thread with a direct one; it is no
    // connection of the output.
    void probes()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* pass = adopt(graph.get(), new TestPass, "pass");
        source->connectOutput("out", pass, "in");
        ProbeReceiver queued;
        ProbeReceiver direct;
        auto* autoProbe = new JivProbeInput(pass->output("out"), &queued, SLOT(take(JivVariant)), Qt::AutoConnection, graph.get());
        auto* directProbe = new JivProbeInput(pass->output("out"), &direct, "take(JivVariant)", Qt::DirectConnection, graph.get());
        QVERIFY(autoProbe->isValid());
        QVERIFY(directProbe->isValid());
        QVERIFY(!pass->output("out")->isConnected());
        graph->execute();
        source->start();
        source->send(1);
        source->send(2);
        source->end();
        graph->stop();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QTRY_COMPARE(queued.values, (QList<int>{1, 2}));
        QCOMPARE(queued.threads.first(), QThread::currentThread());
        QCOMPARE(direct.values, (QList<int>{1, 2}));
        QVERIFY(direct.threads.first() != QThread::currentThread());
        delete pass; // the probe forgets the deleted output
        QVERIFY(!autoProbe->output());
    }

    // The compound part round-trips: children with their classes and properties,
    // connections, aliases and proxies; loading clears what the compound held.
    void archiveRoundTrip()
    {
        std::unique_ptr<JivEngine> engine(makeArchivableEngine());
        QByteArray bytes;
        {
            JivGenericOutputArchive out(&bytes);
            JivOutputArchive<JivGenericOutputArchive>::saveTrackedPointer<JivOperation>(out, engine.get());
        }
        JivGenericInputArchive in(bytes);
        JivOperation* loaded = nullptr;
        JivInputArchive<JivGenericInputArchive>::loadTrackedPointer<JivOperation>(in, loaded);
        std::unique_ptr<JivOperation> owner(loaded);
        compareArchivableEngines(loaded);
        QCOMPARE(in.bytesLeft(), qint64(0));

        std::unique_ptr<JivOperation> copy(engine->clone());
        compareArchivableEngines(copy.get());
        QVERIFY(copy.get() != engine.get());
        QVERIFY(copy->property("piso.groupSize") == engine->property("piso.groupSize"));
    }

    // A socket name in the archive that does not resolve is a damaged archive (code 1),
    // never a null socket handed on.
    void archiveWithUnresolvedSocket()
    {
        std::unique_ptr<JivEngine> engine(makeArchivableEngine());
        QByteArray bytes;
        {
            JivGenericOutputArchive out(&bytes);
            JivOutputArchive<JivGenericOutputArchive>::saveTrackedPointer<JivOperation>(out, engine.get());
        }
        // The end point's input name: a length-prefixed UTF-16 "channel" (not a part of
        // "channelName"); the prefix is the length with the top bit set.
        const QByteArray prefix("\x07\x00\x00\x80", 4);
        const QByteArray name = prefix + QByteArray(reinterpret_cast<const char*>(u"channel"), 14);
        const QByteArray other = prefix + QByteArray(reinterpret_cast<const char*>(u"chann3l"), 14);
        int at = bytes.indexOf(name);
        QVERIFY(at > 0);
        bytes.replace(at, name.size(), other);
        JivGenericInputArchive in(bytes);
        JivOperation* loaded = nullptr;
        try {
            JivInputArchive<JivGenericInputArchive>::loadTrackedPointer<JivOperation>(in, loaded);
            QFAIL("no exception");
        } catch (const JivSerializationException& e) {
            QCOMPARE(e.code(), 1);
        }
        QVERIFY(!loaded);
    }

    // Numbers that name an object read before where a new child, or one of the
    // compound's own operations, must stand: refused with code 1, and nothing the load
    // did not make is deleted (the address sanitizer would see the engine deleted twice,
    // or a child used after it was freed). Each row replaces the number before a class
    // or socket name: which one, and by the number of which object.
    void damagedObjectNumbers_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("by");
        QTest::newRow("child names the engine") << "class" << "piso" << "engine";
        QTest::newRow("child names an earlier child") << "class" << "io" << "piso";
        QTest::newRow("end point in another compound") << "channel" << "io" << "deep";
        QTest::newRow("end point names the engine's input") << "channel" << "io" << "engine";
        QTest::newRow("alias owner in another compound") << "input1" << "piso" << "deep";
    }

    void damagedObjectNumbers()
    {
        QFETCH(QString, before);
        QFETCH(QString, object);
        QFETCH(QString, by);
        std::unique_ptr<JivEngine> engine(makeNestedEngine());
        QByteArray bytes;
        {
            JivGenericOutputArchive out(&bytes);
            JivOutputArchive<JivGenericOutputArchive>::saveTrackedPointer<JivOperation>(out, engine.get());
        }
        // The numbers the saver gave: the engine 0, the others before their class names.
        const QByteArray io = numberAndClass(0, "JivIoOutputOperation").mid(4);
        const int ioAt = bytes.indexOf(io);
        const int deepAt = bytes.indexOf(io, ioAt + 1);
        const int pisoAt = bytes.indexOf(numberAndClass(0, "JivPisoOperation").mid(4));
        QVERIFY(ioAt > 4 && deepAt > ioAt && pisoAt > 4);
        auto numberAt = [&](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at - 4); };
        const QHash<QString, qint32> numbers{
            {"engine", 0}, {"piso", numberAt(pisoAt)}, {"io", numberAt(ioAt)}, {"deep", numberAt(deepAt)}};
        {
            // Undamaged, the archive loads.
            JivGenericInputArchive in(bytes);
            JivOperation* loaded = nullptr;
            JivInputArchive<JivGenericInputArchive>::loadTrackedPointer<JivOperation>(in, loaded);
            std::unique_ptr<JivOperation> owner(loaded);
            QVERIFY(loaded->findChild<JivOperationCompound*>("inner"));
        }
        int at = 0;
        if (before == "class")
            at = (object == "io" ? ioAt : pisoAt) - 4;
        else
            at = bytes.indexOf(numberAndSocket(numbers.value(object), before));
        QVERIFY(at > 0);
        bytes.replace(at, 4, number(numbers.value(by)));
        JivGenericInputArchive in(bytes);
        JivOperation* loaded = nullptr;
        try {
            JivInputArchive<JivGenericInputArchive>::loadTrackedPointer<JivOperation>(in, loaded);
            delete loaded;
            QFAIL("no exception");
        } catch (const JivSerializationException& e) {
            QCOMPARE(e.code(), 1);
        }
        QVERIFY(!loaded);
    }

    // An engine saved to a file comes back with its graph, its properties and the
    // configuration map; damaged and foreign files throw JivException.
    void engineFiles()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath("measure.cft");
        std::unique_ptr<JivEngine> engine(makeArchivableEngine());
        QVariantMap config{{"resolution", 0.25}, {"name", "custom"}};
        engine->save(fileName, config, 0);
        QVariantMap read;
        std::unique_ptr<JivOperation> loaded(JivEngine::load(fileName, &read));
        compareArchivableEngines(loaded.get());
        QCOMPARE(read, config);

        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        auto expectFailure = [&](const QByteArray& content, const QString& part) {
            QFile damaged(dir.filePath("damaged.cft"));
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(content);
            damaged.close();
            try {
                std::unique_ptr<JivOperation> none(JivEngine::load(damaged.fileName()));
                QFAIL("no exception");
            } catch (const JivException& e) {
                QVERIFY2(e.message().contains(part), qPrintable(e.message()));
            }
        };
        expectFailure("PNG not an engine", "is not an engine file");
        expectFailure(bytes.left(bytes.size() / 2), "");
        expectFailure(bytes + QByteArray(16, '\0'), "16 bytes follow the engine.");
        try {
            JivEngine::load(dir.filePath("missing.cft"));
            QFAIL("no exception");
        } catch (const JivException& e) {
            QVERIFY(e.message().contains("missing.cft"));
        }
    }

    // A whole engine followed by a gigabyte of zeros (a sparse file, so the test costs
    // no disk) is refused without the gigabyte being read into memory.
    void trailingGigabyteIsNotRead()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath("padded.cft");
        std::unique_ptr<JivEngine> engine(makeArchivableEngine());
        engine->save(fileName, QVariantMap{}, 0);
        QFile file(fileName);
        QVERIFY(file.resize(file.size() + (qint64(1) << 30)));
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        try {
            std::unique_ptr<JivOperation> loaded(JivEngine::load(fileName));
            QFAIL("no exception");
        } catch (const JivSerializationException& e) {
            QCOMPARE(e.code(), 1);
            QVERIFY2(e.message().endsWith("bytes follow the engine."), qPrintable(e.message()));
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const long grownMiB = (after.ru_maxrss - before.ru_maxrss) / 1024;
        QVERIFY2(grownMiB < 256, qPrintable(QString("resident memory grew by %1 MiB").arg(grownMiB)));
    }
};

KEEL_TEST_MAIN(TestOperationCompound)
#include "tst_jivoperationcompound.moc"
