// The image measure: user measures of several shapes wired around the unpacker, the piso
// and the packer, running in a graph; refusals; configuration files; the archive form.
#include "platform/keel/jivengine.h"
#include "platform/core/jivlog.h"
#include "tests/base/measures/measurestestsupport.h"
#include "base/tarnimagemeasure.h"
#include "base/tarnobservationpacker.h"
#include "base/tarnobservationunpacker.h"
#include "base/serialization/tarnoperationarchive.h"
#include "base/tarnregistration.h"
#include "platform/core/registry/jivregistrationtable.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A measure: the pixel sum of its image on output 0, and on every further output i the
// number of marked mask pixels (or ROI rows) plus i - 1, or -1 without a "roi" input.
class TestMeasure : public JivDefaultOperation
{
    Q_OBJECT
public:
    // The default shape gives value0 the pixel sum and value1 the number of marked pixels, which
    // is why the tests that build a TestMeasure without arguments expect 120.0 and 2.0.
    TestMeasure() : TestMeasure({QStringLiteral("image"), QStringLiteral("roi")}, 2) {}
    TestMeasure(const QStringList& inputs, int outputs)
    {
        for (const QString& name : inputs) {
            auto* socket = new JivInputSocket(name);
            // Optional, so that the measure can run with an input left unconnected, as "b" is when
            // the inputs are "a" and "b".
            socket->setOptional(true);
            addSocket(socket);
        }
        for (int i = 0; i < outputs; ++i)
            addSocket(new JivOutputSocket(QStringLiteral("value%1").arg(i)));
    }
    const JivMetaObject* jivMetaObject() const override
    {
        // Static, so the returned pointer stays valid after the call. The name is the one under
        // which registerClasses adds the class.
        static constexpr JivMetaObject meta{"TestMeasure", 0, true};
        return &meta;
    }
    void process() override
    {
        // An input called "image" wins wherever it stands; otherwise the first input is read. So
        // "pixels" and "a" deliver the image by position, while with "roi" before "image" the
        // second socket is taken.
        JivInputSocket* imageInput = input(QStringLiteral("image")) ? input(QStringLiteral("image")) : inputAt(0);
        const JivMatrix<uchar> image = imageInput->firstObject().value<JivMatrix<uchar>>();
        double sum = 0;
        for (int r = 0; r < image.rows(); ++r)
            for (int c = 0; c < image.columns(); ++c)
                sum += image.at(r, c);
        // Stays -1 when there is no "roi" input, so the three outputs of the measure with inputs
        // "a" and "b" give 120, -1 + 1 - 1 = -1 and -1 + 2 - 1 = 0.
        double roiValue = -1;
        if (JivInputSocket* roiInput = input(QStringLiteral("roi"))) {
            const JivVariant roi = roiInput->firstObject();
            // The type of the object decides how it is counted: an int matrix holds one rectangle
            // per row, other objects are read as a pixel mask.
            if (roi.type() == JivVariant::IntMatrix) {
                roiValue = roi.value<JivMatrix<int>>().rows();
            } else {
                const JivMatrix<uchar> mask = roi.value<JivMatrix<uchar>>();
                roiValue = 0;
                for (int r = 0; r < mask.rows(); ++r)
                    for (int c = 0; c < mask.columns(); ++c)
                        roiValue += mask.at(r, c) != 0;
            }
        }
        // Adding i - 1 gives neighbouring outputs different values, so a value stored under the
        // wrong role shows up in the comparison. With 2 marked pixels outputs 1, 2 and 3 would
        // give 2, 3 and 4.
        for (int i = 0; i < outputCount(); ++i)
            emitObject(JivVariant(i == 0 ? sum : roiValue + i - 1), i);
    }
};

namespace {

// The plug-in's classes by name, as the plug-in makes them known in a host, and the test's
// own measure beside them in the plain form.
void registerClasses(JivRegistrationTable& table)
{
    TarnBase::registerClasses(table);
    // The engine files that the tests write contain a TestMeasure, so reading them back needs a
    // way to create it from its name.
    table.addPropertyClass<TestMeasure>("TestMeasure", "JivOperation", TarnOperationArchive::plainForm);
}
// A constant at namespace scope: its constructor makes the classes known during static
// initialisation, ahead of the first test.
const JivRegistrationTable pluginClasses(TarnBase::pluginName, registerClasses);

// A defect of 4 x 3 pixels of value 10 with a mask ROI of 2 marked pixels.
TarnImageObservation defect()
{
    // The numbers the tests expect come from here: 4 x 3 pixels times 10 is 120, and the ROI at
    // (1, 1), 2 wide and 1 high, marks 2 pixels.
    TarnImageObservation d = makeFragment(5, 6, 4, 3, uchar(10), {1, 1, 2, 1});
    // The defect's own data value. It lets the tests see that measuring keeps existing data, and
    // that an unmeasured defect comes out with exactly one value.
    d.setData(Tarn::DefectShadeClassRole, JivVariant(1));
    return d;
}

// A user measure built from operations: an engine around one TestMeasure.
JivEngine* engineMeasure()
{
    // The caller owns the returned engine; the tests hold it in a unique_ptr and use it to write
    // configuration files.
    auto* engine = new JivEngine;
    auto* inner = new TestMeasure;
    inner->setObjectName(QStringLiteral("stats"));
    engine->addOperation(inner);
    // The inputs are exposed under the names "image" and "roi", because the compound sees the
    // sockets of the engine and not those of the operation inside it.
    engine->exposeInput(inner->input(QStringLiteral("image")), QStringLiteral("image"), JivOperationCompound::DefaultExposure);
    engine->exposeInput(inner->input(QStringLiteral("roi")), QStringLiteral("roi"), JivOperationCompound::DefaultExposure);
    // The outputs get names of their own, but their order still decides the roles: "sum" comes
    // first and is read under the first role, "marked" under the next.
    engine->exposeOutput(inner->output(QStringLiteral("value0")), QStringLiteral("sum"), JivOperationCompound::DefaultExposure);
    engine->exposeOutput(inner->output(QStringLiteral("value1")), QStringLiteral("marked"), JivOperationCompound::DefaultExposure);
    return engine;
}

} // namespace

// The tests hand a measure to the compound, check how it was wired or refused, and push a defect
// through a short-lived graph to see the values arrive under their roles.
class TestImageMeasure : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and deleted with this object. The tests use different file names, so
    // that none finds a file left by another.
    QTemporaryDir _folder;

    // A direct-mode graph around a compound that the test keeps: a feeder before it and
    // a tap on its output, both taken away again when the run ends.
    class Run
    {
    public:
        // The compound is borrowed and must outlive the Run. As long as the Run exists the
        // compound counts as running and refuses a new measure.
        explicit Run(TarnImageMeasure* compound) : _compound(compound)
        {
            // In direct mode the chain runs inside the call that emits, so emitted() and errors
            // can be read right after send() without waiting.
            _graph.setExecutionMode(JivOperation::Direct);
            _feeder = new BaseTestFeeder;
            _feeder->addSocket(new JivOutputSocket(QStringLiteral("out")));
            _graph.addOperation(_feeder);
            _graph.addOperation(compound);
            JivOperation::connectOutput(_feeder->outputAt(0), compound->input(QStringLiteral("image")));
            // The graph is given the address of a member, so the destructor must remove the tap
            // before _tap goes away.
            compound->output(QStringLiteral("image"))->addTap(&_tap);
            QObject::connect(&_graph, &JivOperation::errorOccured,
                             [this](JivOperation*, const QString& message) { errors.append(message); });
            // Started last, when the feeder, the connection, the tap and the error handler are in
            // place, so that nothing emitted or reported is missed.
            _graph.execute();
        }
        ~Run()
        {
            // The order matters: the graph is stopped and given up to 20 seconds to settle before
            // the tap and the operations are taken from it. The compound leaves the graph before
            // the graph is destroyed, since the caller still owns it.
            _graph.stop();
            _graph.wait(JivOperation::Stopped, 20000);
            _compound->output(QStringLiteral("image"))->removeTap(&_tap);
            _graph.removeOperation(_compound);
            delete _feeder;
        }
        void send(const JivVariant& value) { _feeder->outputAt(0)->emitObject(value); }
        QList<JivVariant> emitted() const { return _tap.values(); }
        // Declared before _graph and therefore destroyed after it, so the error handler, which
        // appends here, has a valid list for the whole life of the graph.
        QStringList errors;

    private:
        JivOperationCompound _graph;
        TarnImageMeasure* _compound;
        BaseTestFeeder* _feeder;
        BaseTestTap _tap;
    };

    // Runs one defect through the compound; the values under the roles from first on.
    static QList<double> measureOnce(TarnImageMeasure* compound, int firstRole, int count, TarnImageObservation* out = nullptr)
    {
        // Declared outside the block, so the result outlives the Run. When the block ends the
        // compound is stopped and free again, and the caller may set another measure.
        QList<JivVariant> emitted;
        {
            Run run(compound);
            run.send(variantOf(defect()));
            emitted = run.emitted();
            if (!run.errors.isEmpty())
                qWarning() << run.errors;
        }
        // Stands for "not exactly one object came out". No test expects -999, so the comparison in
        // the caller fails instead of reading from an empty list.
        if (emitted.size() != 1)
            return {-999.0};
        const TarnImageObservation measured = emitted.first().value<TarnImageObservation>();
        if (out)
            *out = measured;
        // Value i is read from role firstRole + i. A count of 0 gives an empty list, which
        // passThrough uses to check just that the object comes through.
        QList<double> values;
        for (int i = 0; i < count; ++i)
            values.append(measured.data(firstRole + i).value<double>());
        return values;
    }

    QString file(const QString& name) const { return _folder.filePath(name); }

private slots:
    void initTestCase()
    {
        // Loaded once, before the first test. The folder comes from the environment; without the
        // variable the path would begin at /plugins.
        const QString plugins = qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/libjivops.so");
        JivEngine::loadPlugin(plugins);
        QVERIFY(_folder.isValid());
    }

    void passThrough()
    {
        auto compound = std::make_unique<TarnImageMeasure>();
        TarnImageObservation out;
        QCOMPARE(measureOnce(compound.get(), 1500, 0, &out), QList<double>());
        // One value is the shade class that defect() set, so nothing was added on the way through.
        QCOMPARE(out.count(), 1);
        compound->setMeasure(new TestMeasure);
        // Taking the measure away must also remove the unpacker, the piso and the packer, and the
        // compound must pass objects through again as it did when new.
        compound->setMeasure(nullptr);
        QVERIFY(compound->childOperations().isEmpty());
        QCOMPARE(measureOnce(compound.get(), 1500, 0, &out), QList<double>());
        QVERIFY(!out.hasData(1500));
    }

    void measureShapes_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<QList<double>>("values"); // empty: refused
        QTest::newRow("image and roi, two outputs") << QStringList{"image", "roi"} << 2 << QList<double>{120.0, 2.0};
        QTest::newRow("one input of another name") << QStringList{"pixels"} << 1 << QList<double>{120.0};
        // "a" is used as the image because it comes first. "b" is not taken for the ROI, so the
        // measure reports -1 and, one output further, 0.
        QTest::newRow("two inputs, neither image") << QStringList{"a", "b"} << 3 << QList<double>{120.0, -1.0, 0.0};
        // With a single output only the sum is checked; 120 shows that the image went to the input
        // of that name and not to the first one.
        QTest::newRow("roi before image") << QStringList{"roi", "image"} << 1 << QList<double>{120.0};
        // A single input may have another name, as "pixels" shows, but not "roi": there would be
        // no place for the image.
        QTest::newRow("only roi") << QStringList{"roi"} << 1 << QList<double>{};
        QTest::newRow("no outputs") << QStringList{"image"} << 0 << QList<double>{};
        QTest::newRow("no inputs") << QStringList{} << 1 << QList<double>{};
    }
    void measureShapes()
    {
        QFETCH(QStringList, inputs);
        QFETCH(int, outputs);
        QFETCH(QList<double>, values);
        auto compound = std::make_unique<TarnImageMeasure>();
        Jiv::LogCapture log;
        // A QPointer turns null when its object is deleted, which shows that setMeasure takes
        // ownership even of a measure it refuses.
        QPointer<TestMeasure> offered = new TestMeasure(inputs, outputs);
        compound->setMeasure(offered);
        if (values.isEmpty()) {
            QVERIFY(offered.isNull());
            QVERIFY(!compound->measure());
            QCOMPARE(log.count("TarnBase", QtCriticalMsg, QStringLiteral("The provided measure has an invalid interface.")), 1);
            return;
        }
        QCOMPARE(compound->measure(), offered.data());
        // The measure itself plus the unpacker, the piso and the packer.
        QCOMPARE(compound->childOperations().size(), 4);
        JivOperation* piso = compound->childOperation(QStringLiteral("piso"));
        // Each measure output takes two piso inputs: input 2i supplies the role as a default value
        // and input 2i + 1 receives the measured value. Three outputs need six inputs, and output
        // 2 goes to input5. The odd defaults are invalid because those inputs are connected.
        QCOMPARE(piso->property("dynamicInputCount").toInt(), 2 * outputs);
        const JivVariantList defaults = piso->property("defaultValues").value<JivVariantList>();
        QCOMPARE(defaults.size(), 2 * outputs);
        QCOMPARE(defaults.at(0).value<int>(), 1500);
        QVERIFY(!defaults.at(1).isValid());
        for (int i = 0; i < outputs; ++i)
            QCOMPARE(offered->outputAt(i)->connectedInputs().value(0), piso->input(QStringLiteral("input%1").arg(2 * i + 1)));
        if (inputs == QStringList{"a", "b"})
            QVERIFY(!offered->input(QStringLiteral("b"))->isConnected());
        TarnImageObservation out;
        QCOMPARE(measureOnce(compound.get(), 1500, outputs, &out), values);
        QCOMPARE(out.data(Tarn::DefectShadeClassRole).value<int>(), 1); // the defect's own data stay
        QCOMPARE(log.count("TarnBase", QtCriticalMsg), 0);
    }

    void firstRoleTakesEffectAtTheNextMeasure()
    {
        auto compound = std::make_unique<TarnImageMeasure>();
        QCOMPARE(compound->firstRole(), 1500);
        compound->setFirstRole(2000);
        compound->setMeasure(new TestMeasure);
        // The roles are fixed when a measure is wired. This measure was set with 2000 and keeps
        // writing to 2000 and 2001; 3000 applies from the next setMeasure on.
        compound->setFirstRole(3000);
        QCOMPARE(measureOnce(compound.get(), 2000, 2), (QList<double>{120.0, 2.0}));
        compound->setMeasure(new TestMeasure);
        QCOMPARE(measureOnce(compound.get(), 3000, 2), (QList<double>{120.0, 2.0}));
    }

    void replacingAndReofferingTheMeasure()
    {
        auto compound = std::make_unique<TarnImageMeasure>();
        QPointer<TestMeasure> first = new TestMeasure;
        compound->setMeasure(first);
        compound->setMeasure(new TestMeasure({QStringLiteral("image")}, 1));
        QVERIFY(first.isNull());
        QStringList names;
        for (JivOperation* child : compound->childOperations())
            names.append(child->objectName());
        // Sorted, so that the test doesn't depend on the order in which the children were added.
        names.sort();
        QCOMPARE(names, (QStringList{"measure", "packer", "piso", "unpacker"}));
        // Offering the current measure again rewires it and keeps it alive.
        JivOperation* current = compound->measure();
        compound->setMeasure(current);
        QCOMPARE(compound->measure(), current);
        // Still four: the old helpers were replaced, not joined by a second set.
        QCOMPARE(compound->childOperations().size(), 4);
        QCOMPARE(measureOnce(compound.get(), 1500, 1), QList<double>{120.0});
    }

    void noChangeWhileRunning()
    {
        auto compound = std::make_unique<TarnImageMeasure>();
        compound->setMeasure(new TestMeasure({QStringLiteral("image")}, 1));
        JivOperation* current = compound->measure();
        // Declared after the compound and so destroyed before it, which the destructor of Run
        // relies on. The graph runs until the end of the test.
        Run run(compound.get());
        Jiv::LogCapture log;
        QPointer<TestMeasure> offered = new TestMeasure;
        compound->setMeasure(offered);
        // The offered measure is deleted here too, so a caller must not use it after a refused
        // call.
        QVERIFY(offered.isNull());
        QCOMPARE(compound->measure(), current);
        QCOMPARE(log.count("TarnBase", QtCriticalMsg, QStringLiteral("Cannot change measure while the operation is running.")), 1);
        QVERIFY(!compound->loadConfiguration(file(QStringLiteral("none.jive"))));
        QVERIFY(!compound->setProperty("measure", QVariant::fromValue<JivOperation*>(nullptr)));
        // The refused changes left the earlier measure wired, so the running graph still delivers
        // its sum.
        run.send(variantOf(defect()));
        QCOMPARE(run.emitted().value(0).value<TarnImageObservation>().data(1500).value<double>(), 120.0);
    }

    void configurationFiles()
    {
        // An engine file with a measure built from operations and its own settings.
        const QString source = file(QStringLiteral("stats.jive"));
        std::unique_ptr<JivEngine> engine(engineMeasure());
        // The map is stored beside the graph and comes back as configuration() when the compound
        // loads the file.
        engine->save(source, QVariantMap{{QStringLiteral("threshold"), 3}}, 0);

        auto compound = std::make_unique<TarnImageMeasure>();
        QVERIFY(compound->loadConfiguration(source));
        QCOMPARE(compound->fileName(), source);
        QCOMPARE(compound->configuration().value(QStringLiteral("threshold")).toInt(), 3);
        QVERIFY(qobject_cast<JivEngine*>(compound->measure()));
        QCOMPARE(measureOnce(compound.get(), 1500, 2), (QList<double>{120.0, 2.0}));

        // Saved again with its settings, read by a second compound.
        const QString copy = file(QStringLiteral("copy.jive"));
        QVERIFY(compound->saveConfiguration(copy));
        // Saving a copy doesn't make the copy the current file; loading is what changes
        // fileName().
        QCOMPARE(compound->fileName(), source);
        auto second = std::make_unique<TarnImageMeasure>();
        QVERIFY(second->loadConfiguration(copy));
        QCOMPARE(second->configuration(), compound->configuration());
        QCOMPARE(measureOnce(second.get(), 1500, 2), (QList<double>{120.0, 2.0}));

        // A file that cannot be read: false, logged, and everything stays.
        Jiv::LogCapture log;
        QVERIFY(!second->loadConfiguration(file(QStringLiteral("missing.jive"))));
        QCOMPARE(log.count("TarnBase", QtCriticalMsg), 1);
        QCOMPARE(second->fileName(), copy);

        // A graph without the interface is refused: false, and the earlier measure works.
        const QString invalid = file(QStringLiteral("invalid.jive"));
        // An engine without exposed sockets: the file itself can be read, but its graph offers
        // neither an image input nor an output.
        JivEngine empty;
        empty.save(invalid, QVariantMap{{QStringLiteral("other"), 1}}, 0);
        // Drops the record of the missing file, so that the count below belongs to this load
        // alone.
        log.clear();
        QVERIFY(!second->loadConfiguration(invalid));
        QCOMPARE(log.count("TarnBase", QtCriticalMsg, QStringLiteral("The provided measure has an invalid interface.")), 1);
        QCOMPARE(second->fileName(), copy);
        QCOMPARE(second->configuration().value(QStringLiteral("threshold")).toInt(), 3);
        QCOMPARE(measureOnce(second.get(), 1500, 2), (QList<double>{120.0, 2.0}));
    }

    void saveConfigurationNeedsAnEngine()
    {
        auto compound = std::make_unique<TarnImageMeasure>();
        Jiv::LogCapture log;
        QVERIFY(!compound->saveConfiguration(file(QStringLiteral("nothing.jive"))));
        // A plain operation is a valid measure but not an engine, so there is no graph to save.
        // Like the call without a measure, this returns false without logging or creating a file.
        compound->setMeasure(new TestMeasure);
        QVERIFY(!compound->saveConfiguration(file(QStringLiteral("plain.jive"))));
        QCOMPARE(log.records().size(), 0);
        QVERIFY(!QFile::exists(file(QStringLiteral("plain.jive"))));
    }

    // A saved engine configuration restores the compound with its inner graph, its
    // settings and its wiring, without calling setMeasure.
    void archiveRoundTrip()
    {
        auto host = std::make_unique<JivEngine>();
        auto* compound = new TarnImageMeasure;
        compound->setObjectName(QStringLiteral("defectImageMeasure"));
        host->addOperation(compound);
        const QString source = file(QStringLiteral("measure.jive"));
        // The temporary unique_ptr deletes the engine at the end of the statement, once the file
        // is written.
        std::unique_ptr<JivEngine>(engineMeasure())->save(source, QVariantMap{{QStringLiteral("level"), 2}}, 0);
        // Set before the file is loaded, because loading wires the measure with the first role of
        // that moment.
        compound->setFirstRole(1600);
        QVERIFY(compound->loadConfiguration(source));
        const QString hostFile = file(QStringLiteral("host.jive"));
        host->save(hostFile, QVariantMap(), 0);

        std::unique_ptr<JivOperation> loaded(JivEngine::load(hostFile));
        auto* loadedHost = qobject_cast<JivEngine*>(loaded.get());
        QVERIFY(loadedHost);
        auto* restored = qobject_cast<TarnImageMeasure*>(loadedHost->childOperation(QStringLiteral("defectImageMeasure")));
        QVERIFY(restored);
        QCOMPARE(restored->firstRole(), 1600);
        QCOMPARE(restored->fileName(), source);
        QCOMPARE(restored->configuration().value(QStringLiteral("level")).toInt(), 2);
        QCOMPARE(restored->childOperations().size(), 4);
        QVERIFY(qobject_cast<JivEngine*>(restored->measure()));
        // Taken out of the loaded host before measureOnce puts it into another graph. From here on
        // the unique_ptr below owns it, not the host.
        loadedHost->removeOperation(restored);
        std::unique_ptr<TarnImageMeasure> owned(restored);
        QCOMPARE(measureOnce(restored, 1600, 2), (QList<double>{120.0, 2.0}));

        // clone() goes through the same form.
        std::unique_ptr<JivOperation> clone(restored->clone());
        auto* cloned = qobject_cast<TarnImageMeasure*>(clone.get());
        QVERIFY(cloned);
        QCOMPARE(measureOnce(cloned, 1600, 2), (QList<double>{120.0, 2.0}));
    }
};

QTEST_GUILESS_MAIN(TestImageMeasure)
#include "tst_tarnimagemeasure.moc"
