// The presets of the demonstration engines: a preset reaches its child's property, and
// one that cannot be applied (no such child, no such property, a refused value) stops
// construction with a message that names it, instead of being dropped without a word.
#include "platform/keel/jivdefaultoperation.h"
#include "demo/tarndemopresets.h"

#include <QSize>
#include <QTest>

// Stands in for an engine's child operation. Its two properties differ in type, int and QSize, so
// that a value fitting one can be refused by the other.
class PresetTarget : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(int windowWidth READ windowWidth WRITE setWindowWidth)
    Q_PROPERTY(QSize frameSize READ frameSize WRITE setFrameSize)
public:
    void process() override {}
    int windowWidth() const { return _windowWidth; }
    void setWindowWidth(int width) { _windowWidth = width; }
    QSize frameSize() const { return _frameSize; }
    void setFrameSize(QSize size) { _frameSize = size; }

private:
    // These defaults are what refused() compares against to see that no setter ran, so change them
    // there too.
    int _windowWidth = 0;
    QSize _frameSize;
};

class TestTarnDemoPresets : public QObject
{
    Q_OBJECT
private slots:
    void applied()
    {
        JivOperationCompound engine;
        auto* target = new PresetTarget;
        target->setObjectName(QStringLiteral("edgeDetector"));
        engine.addOperation(target);
        // 30 differs from the initial 0, so the comparison passes only if the setter ran.
        TarnDemo::setChildProperty(&engine, "edgeDetector", "windowWidth", 30);
        QCOMPARE(target->windowWidth(), 30);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("child");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        // The property and value would be fine here, so only the lookup of the child can fail.
        QTest::newRow("no such child") << QByteArray("edgeDetectr") << QByteArray("windowWidth") << QVariant(30)
                                       << QStringLiteral("edgeDetectr.windowWidth names the operation edgeDetectr");
        QTest::newRow("renamed property") << QByteArray("edgeDetector") << QByteArray("windowWidht") << QVariant(30)
                                          << QStringLiteral("edgeDetector.windowWidht names a property");
        // The value is a proper QSize, but the target has no driver for the dotted path to pass
        // through.
        QTest::newRow("camera setting without camera") << QByteArray("edgeDetector") << QByteArray("driver.frameSize")
                                                       << QVariant(QSize(2048, 512))
                                                       << QStringLiteral("edgeDetector.driver.frameSize names a property");
        // The property exists and is writable, but an int does not convert to a QSize, hence the
        // different message.
        QTest::newRow("value of the wrong kind") << QByteArray("edgeDetector") << QByteArray("frameSize") << QVariant(30)
                                                 << QStringLiteral("edgeDetector.frameSize was refused");
    }

    void refused()
    {
        QFETCH(QByteArray, child);
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        JivOperationCompound engine;
        auto* target = new PresetTarget;
        target->setObjectName(QStringLiteral("edgeDetector"));
        engine.addOperation(target);
        try {
            TarnDemo::setChildProperty(&engine, child.constData(), name.constData(), value);
            // QFAIL leaves the function, so the checks below the catch run only after an
            // exception.
            QFAIL("the preset was dropped without an error");
        } catch (const JivExecutionException& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // A refused preset must leave both properties untouched, whichever one the row named.
        // QSize() is -1 x -1, not 0 x 0.
        QCOMPARE(target->windowWidth(), 0);
        QCOMPARE(target->frameSize(), QSize());
    }
};

QTEST_GUILESS_MAIN(TestTarnDemoPresets)
#include "tst_tarndemopresets.moc"
