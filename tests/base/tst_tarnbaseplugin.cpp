// The tarnbase plug-in loaded by name as a host loads it: its entry points, every class
// known to the class registry, the factory maps and the serializer tables under exactly
// its class name, created by name through a compound and through createResource, kept
// through the archive form, and all of it gone again once the plug-in is unloaded.
//
// This test links no code of the plug-in. Every class of the table must be registered: a
// class that goes missing from the plug-in fails its row.
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/core/registry/jivpluginloader.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializer.h"

#include <QFile>
#include <QMetaObject>
#include <QTest>
#include <dlfcn.h>
#include <memory>

namespace {

struct ClassRow
{
    const char* name;
    const char* header;
    const char* superClass;
};

#define TARN_CLASS_ROW(Class, header, superClass) {#Class, header, superClass}

// The registration table of the plug-in, in its order.
const ClassRow classTable[] = {
    TARN_CLASS_ROW(TarnDefectShadeMeasure, "tarndefectshademeasure.h", "JivOperation"),
    TARN_CLASS_ROW(TarnDatabaseWriter, "tarndatabasewriter.h", "JivOperation"),
    TARN_CLASS_ROW(TarnDefectSizeMeasure, "tarndefectsizemeasure.h", "JivOperation"),
    TARN_CLASS_ROW(TarnDetectionJoiner, "tarndetectionjoiner.h", "JivOperation"),
    TARN_CLASS_ROW(TarnEdgeDetector, "tarnedgedetector.h", "JivOperation"),
    TARN_CLASS_ROW(TarnImageOverlapper, "tarnimageoverlapper.h", "JivOperation"),
    TARN_CLASS_ROW(TarnImageSource, "tarnimagesource.h", "JivOperation"),
    TARN_CLASS_ROW(TarnObservationPacker, "tarnobservationpacker.h", "JivOperation"),
    TARN_CLASS_ROW(TarnObservationUnpacker, "tarnobservationunpacker.h", "JivOperation"),
    TARN_CLASS_ROW(TarnProductClassifier, "tarnproductclassifier.h", "JivOperation"),
    TARN_CLASS_ROW(TarnRollChanger, "tarnrollchanger.h", "JivOperation"),
    TARN_CLASS_ROW(TarnSheetDetector, "tarnsheetdetector.h", "JivOperation"),
    TARN_CLASS_ROW(TarnTextFileWriter, "tarntextfilewriter.h", "JivOperation"),
    TARN_CLASS_ROW(TarnThresholdingDetector, "tarnthresholdingdetector.h", "JivOperation"),
    TARN_CLASS_ROW(TarnWebObservationCombiner, "tarnwebobservationcombiner.h", "JivOperation"),
    TARN_CLASS_ROW(TarnSheetObservationCombiner, "tarnsheetobservationcombiner.h", "JivOperation"),
    TARN_CLASS_ROW(TarnDefectClassifier, "tarndefectclassifier.h", "JivOperation"),
    TARN_CLASS_ROW(TarnDefectDensityMeasure, "tarndefectdensitymeasure.h", "JivOperation"),
    TARN_CLASS_ROW(TarnRepetitionCounter, "tarnrepetitioncounter.h", "JivOperation"),
    TARN_CLASS_ROW(TarnLaneMarker, "tarnlanemarker.h", "JivOperation"),
    TARN_CLASS_ROW(TarnObservationIndexer, "tarnobservationindexer.h", "JivOperation"),
    TARN_CLASS_ROW(TarnImageMeasure, "tarnimagemeasure.h", "JivOperationCompound"),
};

const ClassRow* findRow(const QByteArray& name)
{
    for (const ClassRow& row : classTable)
        if (name == row.name)
            return &row;
    return nullptr;
}

bool knownAnywhere(const char* name)
{
    return JivClassRegistry::find(name) || JivSerializationFactory::factory<JivSerialization::Void>(name)
        || JivSerializationFactory::factory<JivGenericInputArchive>(name)
        || JivSerializer<JivGenericInputArchive>::find(name) || JivSerializer<JivGenericOutputArchive>::find(name);
}

} // namespace

class TestTarnBasePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nothing of the plug-in exists before it is loaded.
        for (const ClassRow& row : classTable)
            QVERIFY2(!knownAnywhere(row.name), row.name);
        _plugin = JivPluginLoader::load(QStringLiteral("tarnbase"));
    }

    void entryPoints()
    {
        QCOMPARE(_plugin.name, QStringLiteral("TarnBasePlugin"));
        QCOMPARE(_plugin.version, QStringLiteral("2.0.0-beta-3"));
        QVERIFY(_plugin.fileName.endsWith(QLatin1String("plugins/libtarnbase.so")));

        // The loaded library itself, without a reference of our own that could end its
        // life (or keep it alive) apart from the loader's.
        void* handle = dlopen(QFile::encodeName(_plugin.fileName).constData(), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(handle);
        using Entry = const char* (*)();
        auto name = reinterpret_cast<Entry>(dlsym(handle, "jiv_get_plugin_name"));
        auto version = reinterpret_cast<Entry>(dlsym(handle, "jiv_get_plugin_version"));
        dlclose(handle);
        QVERIFY(name && version);
        QCOMPARE(static_cast<const void*>(name()), static_cast<const void*>(name()));
        QCOMPARE(static_cast<const void*>(version()), static_cast<const void*>(version()));
        QCOMPARE(QByteArray(name()), QByteArray("TarnBasePlugin"));
        QCOMPARE(QByteArray(version()), QByteArray("2.0.0-beta-3"));

        const JivClassInfoRegisterer* entry = JivClassRegistry::find("TarnBasePlugin");
        QVERIFY(entry);
        QCOMPARE(QByteArray(entry->module()), QByteArray("plugins"));
        QVERIFY(!entry->superClassName());
        // Loading by name again finds the loaded plug-in.
        QCOMPARE(JivPluginLoader::load(QStringLiteral("tarnbase")).fileName, _plugin.fileName);
    }

    // The plug-in registers exactly the classes of its table.
    void registersItsTableOnly()
    {
        for (const QByteArray& name : JivClassRegistry::classNames("TarnBasePlugin"))
            QVERIFY2(findRow(name), name.constData());
    }

    void classes_data()
    {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QByteArray>("superClass");
        for (const ClassRow& row : classTable)
            QTest::newRow(row.name) << QByteArray(row.name) << QByteArray(row.superClass);
    }

    // Each class: a registry entry of the plug-in, both serializers, the default factory,
    // and creation by name through a compound and through createResource.
    void classes()
    {
        QFETCH(QByteArray, className);
        QFETCH(QByteArray, superClass);
        const char* name = className.constData();

        const JivClassInfoRegisterer* info = JivClassRegistry::find(name);
        QVERIFY2(info, "no class registry entry");
        QCOMPARE(QByteArray(info->module()), QByteArray("TarnBasePlugin"));
        QCOMPARE(QByteArray(info->superClassName()), superClass);
        QCOMPARE(info->pointerOffset(), 0);
        QVERIFY(JivSerializer<JivGenericInputArchive>::find(name));
        QVERIFY(JivSerializer<JivGenericOutputArchive>::find(name));
        QVERIFY(JivSerializationFactory::factory<JivSerialization::Void>(name));
        QCOMPARE(JivSerializationFactory::factory<JivGenericInputArchive>(name) != nullptr,
                 className == "TarnImageMeasure");
        QCOMPARE(JivKeel::pointerOffset("JivOperation", name), 0);

        JivOperationCompound compound;
        JivOperation* operation = compound.createOperation(QString::fromUtf8(className), QStringLiteral("child"));
        QVERIFY(operation);
        QCOMPARE(operation->objectName(), QStringLiteral("child"));
        QCOMPARE(compound.childOperation(QStringLiteral("child")), operation);
        QCOMPARE(QByteArray(operation->metaObject()->className()), className);
        QCOMPARE(QByteArray(operation->jivMetaObject()->className), className);
        QCOMPARE(operation->jivMetaObject()->version, 0);
        QVERIFY(operation->jivMetaObject()->versionStored);
        QCOMPARE(operation->jivMetaObject(), operation->jivMetaObject());

        std::unique_ptr<JivOperation> resource(JivKeel::createResource<JivOperation>(name));
        QVERIFY(resource);
        QCOMPARE(QByteArray(resource->metaObject()->className()), className);
        std::unique_ptr<JivOperationCompound> asCompound(JivKeel::createResource<JivOperationCompound>(name));
        QCOMPARE(asCompound != nullptr, className == "TarnImageMeasure");

        // The archive form brings back an operation of the class.
        std::unique_ptr<JivOperation> copy(operation->clone());
        QVERIFY(copy);
        QCOMPARE(QByteArray(copy->metaObject()->className()), className);
        QCOMPARE(copy->objectName(), QStringLiteral("child"));
    }

    // Names are compared exactly: another case or a trailing blank finds nothing.
    void namesAreExact_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("lower-case first letter") << QByteArray("tarnImageOverlapper");
        QTest::newRow("trailing blank") << QByteArray("TarnImageOverlapper ");
        QTest::newRow("all lower case") << QByteArray("tarnimageoverlapper");
        QTest::newRow("empty") << QByteArray("");
    }

    void namesAreExact()
    {
        QFETCH(QByteArray, name);
        QVERIFY(!knownAnywhere(name.constData()));
        QVERIFY(!JivKeel::createResource<JivOperation>(name.constData()));
        JivOperationCompound compound;
        QVERIFY(!compound.createOperation(QString::fromUtf8(name), QStringLiteral("child")));
    }

    // A graph of the plug-in's operations, archived and read back, keeps its classes,
    // names and settings.
    void graphThroughTheArchive()
    {
        JivOperationCompound graph;
        graph.setObjectName(QStringLiteral("graph"));
        JivOperation* source = graph.createOperation(QStringLiteral("TarnImageSource"), QStringLiteral("imageSource"));
        JivOperation* overlapper = graph.createOperation(QStringLiteral("TarnImageOverlapper"), QStringLiteral("imageOverlapper"));
        JivOperation* indexer = graph.createOperation(QStringLiteral("TarnObservationIndexer"), QStringLiteral("indexer"));
        QVERIFY(source && overlapper && indexer);
        QVERIFY(source->setProperty("lengthStep", 7));
        QVERIFY(source->setProperty("sourceId", 3));
        QVERIFY(source->setProperty("roi", QRect(1, 2, 30, 40)));
        QVERIFY(source->connectOutput(QStringLiteral("image"), overlapper, QStringLiteral("image")));

        std::unique_ptr<JivOperation> copy(graph.clone());
        auto* restored = qobject_cast<JivOperationCompound*>(copy.get());
        QVERIFY(restored);
        const QList<JivOperation*> children = restored->childOperations();
        QCOMPARE(children.size(), 3);
        QCOMPARE(QByteArray(children[0]->metaObject()->className()), QByteArray("TarnImageSource"));
        QCOMPARE(QByteArray(children[1]->metaObject()->className()), QByteArray("TarnImageOverlapper"));
        QCOMPARE(QByteArray(children[2]->metaObject()->className()), QByteArray("TarnObservationIndexer"));
        QCOMPARE(children[0]->objectName(), QStringLiteral("imageSource"));
        QCOMPARE(children[0]->property("lengthStep").toInt(), 7);
        QCOMPARE(children[0]->property("sourceId").toInt(), 3);
        QCOMPARE(children[0]->property("roi").toRect(), QRect(1, 2, 30, 40));
        QVERIFY(children[1]->input(QStringLiteral("image"))->isConnected());
    }

    // Unloading takes every class out of the registry, the factory maps and the
    // serializer tables (runs last: nothing of the plug-in may exist any more).
    void zzUnload()
    {
        QVERIFY(JivPluginLoader::unload(QStringLiteral("tarnbase")));
        QVERIFY(!JivClassRegistry::find("TarnBasePlugin"));
        for (const ClassRow& row : classTable)
            QVERIFY2(!knownAnywhere(row.name), row.name);
        QVERIFY(!JivKeel::createResource<JivOperation>("TarnImageOverlapper"));
        JivOperationCompound compound;
        QVERIFY(!compound.createOperation(QStringLiteral("TarnImageOverlapper"), QStringLiteral("child")));
    }

private:
    JivPlugin _plugin;
};

QTEST_GUILESS_MAIN(TestTarnBasePlugin)
#include "tst_tarnbaseplugin.moc"
