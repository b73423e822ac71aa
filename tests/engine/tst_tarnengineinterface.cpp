// The client's names of the engine (gui/application/tarnengineinterface.h) against the real
// engine's meta-object: every property the client uses is declared with the type the
// client expects and is writable where the client writes it, the client's own dynamic
// properties are not declared, and every signal and slot exists with its signature.
#include "engine/tarnqualonengine.h"
#include "gui/application/tarnengineinterface.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>
#include <QTest>

// Walks the client's tables of names and looks each one up in the static meta-object of the engine
// class. No engine is created, so neither plug-ins nor a camera are needed.
class TestTarnEngineInterface : public QObject
{
    Q_OBJECT

private slots:
    void properties_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(TarnEngine::properties)); ++row)
            QTest::newRow(TarnEngine::properties[row].name) << row;
    }

    // A Dynamic entry passes only when the engine does not declare it. The other entries must
    // exist with the same type text, and those marked Write must also have a setter.
    void properties()
    {
        QFETCH(int, row);
        const TarnEngine::Property& expected = TarnEngine::properties[row];
        const QMetaObject& engine = TarnQualonEngine::staticMetaObject;
        const int index = engine.indexOfProperty(expected.name);
        if (expected.access == TarnEngine::Dynamic) {
            QVERIFY2(index < 0, "the engine declares a property the client keeps as its own");
            // A dynamic property has no valid index, so the checks below would have nothing to
            // look at.
            return;
        }
        QVERIFY2(index >= 0, "the engine has no such property");
        const QMetaProperty property = engine.property(index);
        QCOMPARE(QByteArray(property.typeName()), QByteArray(expected.typeName));
        QVERIFY(property.isReadable());
        if (expected.access == TarnEngine::Write)
            QVERIFY2(property.isWritable(), "the client writes a property the engine only reads out");
    }

    void namesAreUnique()
    {
        QSet<QByteArray> names;
        for (const TarnEngine::Property& property : TarnEngine::properties) {
            QVERIFY2(!names.contains(property.name), property.name);
            names.insert(property.name);
            // Compares addresses: the lookup has to return the table's own entry, not an equal one
            // elsewhere.
            QCOMPARE(TarnEngine::findProperty(property.name), &property);
        }
        // A name missing from the table gives null; the all-lower-case spelling would expose a
        // search that ignores case.
        QVERIFY(!TarnEngine::findProperty("exposuretime"));
    }

    void methods_data()
    {
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("type");
        // Signals and slots share one test; the last column carries the method type, so a signal
        // declared as a slot, or the reverse, fails.
        for (const TarnEngine::Method& method : TarnEngine::Signals::all)
            QTest::newRow(method.signature) << QByteArray(method.signature) << QByteArray(method.code)
                                            << int(QMetaMethod::Signal);
        for (const TarnEngine::Method& method : TarnEngine::Slots::all)
            QTest::newRow(method.signature) << QByteArray(method.signature) << QByteArray(method.code)
                                            << int(QMetaMethod::Slot);
    }

    void methods()
    {
        QFETCH(QByteArray, signature);
        QFETCH(QByteArray, code);
        QFETCH(int, type);
        // indexOfMethod() compares text with normalized signatures, so a table entry with a stray
        // space or a const reference would not be found. Checking this first separates a badly
        // written entry from a method the engine lacks.
        QCOMPARE(QMetaObject::normalizedSignature(signature.constData()), signature);
        const QMetaObject& engine = TarnQualonEngine::staticMetaObject;
        const int index = engine.indexOfMethod(signature.constData());
        QVERIFY2(index >= 0, "the engine has no such signal or slot");
        const QMetaMethod method = engine.method(index);
        QCOMPARE(int(method.methodType()), type);
        QCOMPARE(method.access(), QMetaMethod::Public);
        // The code that SIGNAL() and SLOT() would give, as string connects take it.
        QCOMPARE(code, QByteArray::number(type == QMetaMethod::Signal ? QSIGNAL_CODE : QSLOT_CODE) + signature);
    }
};

QTEST_GUILESS_MAIN(TestTarnEngineInterface)
#include "tst_tarnengineinterface.moc"
