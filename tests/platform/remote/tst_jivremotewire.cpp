// The wire pieces on their own: frames cut from a stream, value checks, the send queue's
// order of sacrifice, address parsing, descriptions that lie.
#include "platform/core/jivexception.h"
#include "platform/core/jivvariant.h"
#include "platform/remote/jivremoteaddress.h"
#include "platform/remote/jivremotedescription.h"
#include "platform/remote/jivremoteframereader.h"
#include "platform/remote/jivremotemessage.h"
#include "platform/remote/jivremotesendqueue.h"
#include "platform/remote/jivremotevalue.h"

#include <QDateTime>
#include <QTimer>
#include <QTest>

class TestJivRemoteWire : public QObject
{
    Q_OBJECT

private slots:
    void framesSurviveAnyCutOfTheStream()
    {
        JivRemoteMessage first;
        first.kind = JivRemoteMessage::Signal;
        first.name = "observation(JivVariant)";
        first.values = {QVariant::fromValue(JivVariant(3)), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC)};
        JivRemoteMessage second;
        second.kind = JivRemoteMessage::Reply;
        second.id = 9;
        second.bytes = QByteArray("\0\1\2", 3);
        const QByteArray stream = first.encodeFrame() + second.encodeFrame();
        for (int cut : {1, 3, 4, 5, 17, int(stream.size()) - 1}) {
            JivRemoteFrameReader reader(1 << 20);
            JivRemoteMessage message;
            reader.append(stream.left(cut));
            QList<JivRemoteMessage> read;
            while (reader.next(message))
                read.append(message);
            reader.append(stream.mid(cut));
            while (reader.next(message))
                read.append(message);
            QCOMPARE(read.size(), 2);
            QCOMPARE(read[0].name, first.name);
            QCOMPARE(read[0].values.value(0).value<JivVariant>().value<int>(), 3);
            QCOMPARE(read[0].values.value(1).toDateTime().timeSpec(), Qt::UTC);
            QCOMPARE(read[1].id, 9u);
            QCOMPARE(read[1].bytes, second.bytes);
            QCOMPARE(reader.bufferedBytes(), 0);
        }
    }

    void aHeadAndItsBytesAreTheWholeFrame()
    {
        JivRemoteMessage reply;
        reply.kind = JivRemoteMessage::Reply;
        reply.id = 12;
        reply.text = QStringLiteral("index.txt");
        reply.bytes = QByteArray("2026-12-27\t17\n", 14);
        QCOMPARE(reply.encodeFrameHead(reply.bytes.size()) + reply.bytes, reply.encodeFrame());
        JivRemoteMessage empty = reply;
        empty.bytes.clear();
        QCOMPARE(reply.encodeFrameHead(0), empty.encodeFrame());
        QVERIFY_THROWS_EXCEPTION(JivException, reply.encodeFrameHead(qint64(1) << 32));
    }

    void badFramesFailTheReader_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("above the limit") << QByteArray::fromHex("01100000");   // 4097 bytes announced
        QTest::newRow("empty message") << QByteArray::fromHex("00000000");
        QByteArray trailing = JivRemoteMessage().encodeFrame();
        trailing.append('x');
        trailing[0] = char(trailing.size() - 4);
        QTest::newRow("bytes after the message") << trailing;
        JivRemoteMessage message;
        message.kind = JivRemoteMessage::Reply;
        QByteArray hugeBytes = message.encodeFrame();
        hugeBytes.chop(4);
        hugeBytes.append(QByteArray::fromHex("ffffff00"));
        QTest::newRow("byte count beyond the frame") << hugeBytes;
    }
    void badFramesFailTheReader()
    {
        QFETCH(QByteArray, frame);
        JivRemoteFrameReader reader(4096);
        reader.append(frame);
        JivRemoteMessage message;
        QVERIFY_THROWS_EXCEPTION(JivException, reader.next(message));
        // And stays failed: the stream is out of step.
        reader.append(JivRemoteMessage().encodeFrame());
        QVERIFY_THROWS_EXCEPTION(JivException, reader.next(message));
    }

    void valuesMeetTheirExpectedType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QMetaType>("expected");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same type") << QVariant(5) << QMetaType::fromType<int>() << true;
        QTest::newRow("long long to int") << QVariant(qint64(5)) << QMetaType::fromType<int>() << true;
        QTest::newRow("int to double") << QVariant(5) << QMetaType::fromType<double>() << true;
        QTest::newRow("int to enum") << QVariant(1) << QMetaType::fromType<Qt::TimeSpec>() << true;
        QTest::newRow("anything to QVariant") << QVariant(QStringList{"a"}) << QMetaType::fromType<QVariant>() << true;
        QTest::newRow("text to int") << QVariant("5") << QMetaType::fromType<int>() << false;
        QTest::newRow("text to bool") << QVariant("abc") << QMetaType::fromType<bool>() << false;
        QTest::newRow("list to int") << QVariant(QVariantList{5}) << QMetaType::fromType<int>() << false;
        QTest::newRow("invalid to int") << QVariant() << QMetaType::fromType<int>() << false;
        QTest::newRow("int to time") << QVariant(5) << QMetaType::fromType<QDateTime>() << false;
        QTest::newRow("user type to another") << QVariant::fromValue(JivVariant(1)) << QMetaType::fromType<QDateTime>() << false;
        QTest::newRow("unknown expected type") << QVariant(5) << QMetaType() << false;
    }
    void valuesMeetTheirExpectedType()
    {
        QFETCH(QVariant, value);
        QFETCH(QMetaType, expected);
        QFETCH(bool, accepted);
        bool ok = true;
        try {
            JivRemoteValue::check(value, expected, "value");
        } catch (const JivException&) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
        if (accepted && expected != QMetaType::fromType<QVariant>())
            QCOMPARE(value.metaType(), expected);
    }

    void sendQueueDropsImagesFirstThenOverflows()
    {
        JivRemoteSendQueue queue(100);
        QVERIFY(queue.push(QByteArray(40, 'i'), true).wake);
        QVERIFY(!queue.push(QByteArray(40, 'o'), false).wake);   // one wake per batch
        QCOMPARE(queue.push(QByteArray(40, 'i'), true).result, JivRemoteSendQueue::Dropped);
        // A frame that must go makes room by dropping the queued image.
        QCOMPARE(queue.push(QByteArray(50, 'o'), false).result, JivRemoteSendQueue::Queued);
        QCOMPARE(queue.droppedFrames(), 2);
        const QList<QByteArray> frames = queue.take(1000);
        QCOMPARE(frames, (QList<QByteArray>{QByteArray(40, 'o'), QByteArray(50, 'o')}));
        QVERIFY(queue.push(QByteArray(10, 'o'), false).wake);
        QCOMPARE(queue.push(QByteArray(95, 'o'), false).result, JivRemoteSendQueue::Overflowed);
        QVERIFY(queue.overflowed());
        QCOMPARE(queue.push(QByteArray(1, 'o'), false).result, JivRemoteSendQueue::Overflowed);
    }

    void addressesParse_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("engine") << "tcp://line4:3142/tarn/" << "line4" << 3142 << QByteArray("/tarn/");
        QTest::newRow("default port") << "tcp://line4/data/reports/index.txt" << "line4" << 3142 << QByteArray("/data/reports/index.txt");
        QTest::newRow("no path") << "tcp://10.0.0.2:4000" << "10.0.0.2" << 4000 << QByteArray("/");
        QTest::newRow("IPv6") << "tcp://[::1]:5000/tarn/" << "::1" << 5000 << QByteArray("/tarn/");
        QTest::newRow("other scheme") << "http://line4/tarn/" << QString() << 0 << QByteArray();
        QTest::newRow("no host") << "tcp://:3142/tarn/" << QString() << 0 << QByteArray();
        QTest::newRow("port zero") << "tcp://line4:0/tarn/" << QString() << 0 << QByteArray();
        QTest::newRow("port too big") << "tcp://line4:70000/tarn/" << QString() << 0 << QByteArray();
    }
    void addressesParse()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QByteArray, path);
        if (host.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(JivException, JivRemoteAddress::parse(address));
            return;
        }
        const JivRemoteAddress parsed = JivRemoteAddress::parse(address);
        QCOMPARE(parsed.host, host);
        QCOMPARE(int(parsed.port), port);
        QCOMPARE(parsed.path, path);
    }

    void descriptionsThatLieAreRefused_data()
    {
        QTest::addColumn<int>("what");
        QTest::newRow("no class name") << 0;
        QTest::newRow("property without a type") << 1;
        QTest::newRow("method kind constructor") << 2;
        QTest::newRow("signature not normalised") << 3;
        QTest::newRow("cut short") << 4;
    }
    void descriptionsThatLieAreRefused()
    {
        QFETCH(int, what);
        JivRemoteDescription description = JivRemoteDescription::fromMetaObject(&QTimer::staticMetaObject);
        QVERIFY(!description.methods.isEmpty());
        QByteArray bytes;
        switch (what) {
        case 0: description.className.clear(); break;
        case 1: description.properties.append({"speed", QByteArray(), false}); break;
        case 2: description.methods.first().kind = QMetaMethod::Constructor; break;
        case 3: description.methods.first().signature = "start( int )"; break;
        default: break;
        }
        bytes = description.encode();
        if (what == 4)
            bytes.chop(1);
        QVERIFY_THROWS_EXCEPTION(JivException, JivRemoteDescription::decode(bytes));
    }
};

QTEST_GUILESS_MAIN(TestJivRemoteWire)
#include "tst_jivremotewire.moc"
