// A client in this process against the engine server in another: the plastic film
// simulator served over loopback, its properties, slots, signals and report files, and
// the server holding up when one client stalls or sends garbage and when it goes away.
#include "core/classification/tarnclassinfo.h"
#include "core/classification/tarnruleclassifier.h"
#include "core/tarn.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivvariant.h"
#include "platform/net/jivfileinfo.h"
#include "platform/net/jivnetwork.h"
#include "platform/remote/jivremoteqobject.h"
#include "tests/platform/remote/remotetestclient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>

namespace {

class Listener : public QObject
{
    Q_OBJECT

public:
    std::atomic<int> observations{0};
    std::atomic<int> images{0};
    std::atomic<int> states{0};
    QVariantList lastStates;

public slots:
    void addObservation(JivVariant) { observations.fetch_add(1); }
    void addImage(JivVariant image)
    {
        if (image.type() != 0)
            images.fetch_add(1);
    }
    void takeStates(QVariantList list)
    {
        lastStates = list;
        states.fetch_add(1);
    }
};

} // namespace

class TestQualonServerRemote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_reports.isValid());
        _server.setProcessChannelMode(QProcess::SeparateChannels);
        _server.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver"),
                      {"--listen", "127.0.0.1:0", "--quiet", "--seconds", "600", "-s",
                       "databaseUri=file://" + _reports.path() + "/", "TarnPlasticDemoEngine"});
        QVERIFY(_server.waitForStarted());
        static const QRegularExpression serving(QStringLiteral("Serving the engine at (tcp://127\\.0\\.0\\.1:\\d+)/tarn/"));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(serving.match(QString::fromUtf8(output += _server.readAllStandardOutput())).hasMatch(), 60000);
        _address = serving.match(QString::fromUtf8(output)).captured(1);
        _port = quint16(_address.section(QLatin1Char(':'), -1).toUInt());
        _engine = std::make_unique<JivRemoteQObject<QObject>>(_address + "/tarn/");
        _engine->setMaxFailureCount(0);
    }
    void cleanupTestCase()
    {
        _engine.reset();
        if (_server.state() != QProcess::NotRunning) {
            _server.kill();
            _server.waitForFinished();
        }
    }

    void propertiesWithTheirTypes()
    {
        QCOMPARE(_engine->metaObject()->className(), "TarnPlasticDemoEngine");
        const QDateTime time = _engine->property("time").toDateTime();
        QVERIFY(time.isValid());
        QCOMPARE(time.timeSpec(), Qt::UTC);
        QVERIFY(qAbs(time.msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
        QCOMPARE(_engine->property("databaseUri").toString(), "file://" + _reports.path() + "/");
        QVERIFY(_engine->setProperty("systemName", QStringLiteral("Linie 4")));
        QCOMPARE(_engine->property("systemName").toString(), QStringLiteral("Linie 4"));
        QCOMPARE(_engine->property("digitalOutputStates").metaType(), QMetaType::fromType<QVariantList>());

        // A classifier goes out and comes back through its archive form.
        const QVariant read = _engine->property("defectRuleClassifier");
        QCOMPARE(read.metaType().name(), "TarnRuleClassifier");
        TarnRuleClassifier classifier = read.value<TarnRuleClassifier>();
        QList<TarnClassInfo> infos = classifier.classInfos();
        TarnClassInfo renamed;
        renamed.setName(QStringLiteral("Fremdkörper"));
        infos.append(renamed);
        classifier.setClassInfos(infos);
        QVERIFY(_engine->setProperty("defectRuleClassifier", QVariant::fromValue(classifier)));
        const TarnRuleClassifier back = _engine->property("defectRuleClassifier").value<TarnRuleClassifier>();
        QCOMPARE(back.classCount(), infos.size());
        QCOMPARE(back.classInfos().last().name(), QStringLiteral("Fremdkörper"));
    }

    void slotsWithAndWithoutResults()
    {
        int first = 0;
        int second = 0;
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, first)));
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, second)));
        QVERIFY2(first >= 0 && second == first + 1, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
        const Tarn::ProductId product = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "setProductCode", Qt::DirectConnection,
                                          QGenericArgument("Tarn::ProductId", &product), Q_ARG(QString, "A-17")));
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "setDigitalOutputState", Qt::QueuedConnection, Q_ARG(int, 0), Q_ARG(bool, true)));
        QTRY_VERIFY_WITH_TIMEOUT(_engine->property("digitalOutputStates").toList().value(0).toInt() != 0, 10000);
    }

    void signalsArrive()
    {
        Listener listener;
        QVERIFY(connect(_engine.get(), SIGNAL(observation(JivVariant)), &listener, SLOT(addObservation(JivVariant)), Qt::DirectConnection));
        QVERIFY(connect(_engine.get(), SIGNAL(image(JivVariant)), &listener, SLOT(addImage(JivVariant))));
        QVERIFY(connect(_engine.get(), SIGNAL(digitalOutputStates(QVariantList)), &listener, SLOT(takeStates(QVariantList))));
        QTRY_VERIFY_WITH_TIMEOUT(listener.observations.load() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(listener.images.load() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(listener.states.load() > 1, 30000);
        QVERIFY(!listener.lastStates.isEmpty());
    }

    void reportFilesAreServedReadOnly()
    {
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "changeRoll", Qt::DirectConnection));
        const QString root = _address + "/data/reports/";
        QTRY_VERIFY_WITH_TIMEOUT(JivFileInfo(root + "index.txt").exists(), 30000);
        QVERIFY(!JivNetwork::readFile(root + "index.txt").isEmpty());
        QVERIFY(!JivFileInfo(root + "no-such-product_defects.txt").exists());
        QVERIFY_THROWS_EXCEPTION(JivException, JivNetwork::readFile(root + "../../tests/apps/CMakeLists.txt"));
    }

    void otherClientsSurviveAStalledAndAGarbledOne()
    {
        RemoteTestClient stalled(_port);
        stalled.socket().setReadBufferSize(1024);
        for (const char* signal : {"image(JivVariant)", "observation(JivVariant)"})
            stalled.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", signal));
        RemoteTestClient garbled(_port);
        garbled.write(QByteArray::fromHex("0c000000ff00000000") + QByteArray(8, '\xee'));
        QVERIFY(garbled.waitForClose());

        Listener listener;
        QVERIFY(connect(_engine.get(), SIGNAL(observation(JivVariant)), &listener, SLOT(addObservation(JivVariant)), Qt::DirectConnection));
        QTRY_VERIFY_WITH_TIMEOUT(listener.observations.load() > 20, 60000);
        QVERIFY(_engine->property("time").toDateTime().isValid());
        QCOMPARE(_engine->failureCount(), 0);
    }

    void killedServerRaisesTheFailureCount()
    {
        _server.kill();
        QVERIFY(_server.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(_engine->failureCount() > 0, 20000);
        QVERIFY_THROWS_EXCEPTION(JivException, _engine->property("time"));
    }

private:
    QTemporaryDir _reports;
    QProcess _server;
    QString _address;
    quint16 _port = 0;
    std::unique_ptr<JivRemoteQObject<QObject>> _engine;
};

QTEST_GUILESS_MAIN(TestQualonServerRemote)
#include "tst_qualonserverremote.moc"
