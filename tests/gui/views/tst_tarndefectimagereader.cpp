// The lazy reader of stored defect pictures: report files by "file://" and through an engine
// server's "tcp://.../data/reports/", the WebDAV image server by "http://"; a server that
// never answers holds the GUI thread no longer than the wait asked for, and a failed address
// is left alone for a while; a tile waiting for its picture draws it when it arrives.
#include "gui/views/tarndefectimagereader.h"
#include "gui/views/tarndefectlabel.h"
#include "gui/views/tarndefectwidget.h"
#include "platform/remote/jivremoteserver.h"
#include "tests/support/nginxwebdavserver.h"
#include "tests/support/stubhttpserver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/observationfeed.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The picture as the image writer stores it: ARGB32, grey, the mask in the alpha byte
// (254 a dark defect pixel) over a 4 x 2 block at (3, 2).
QImage storedPicture()
{
    QImage picture(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const int alpha = (x >= 3 && x < 7 && y >= 2 && y < 4) ? 254 : 255;
            picture.setPixel(x, y, qRgba(10 * x, 10 * x, 10 * x, alpha));
        }
    return picture;
}

ObservationFeed::Defect pendingDefect(const QString& uri, int index = 0)
{
    ObservationFeed::Defect spec;
    spec.picture = QSize();
    spec.imageUri = uri;
    spec.index = index;
    return spec;
}

// Writes the stored picture of the defect below root, where its address points.
bool store(const QString& root, const TarnImageObservation& defect)
{
    const QString path = root + QLatin1Char('/') + defect.relativeFileName();
    return QDir().mkpath(QFileInfo(path).path()) && storedPicture().save(path, "png");
}

} // namespace

class TstTarnDefectImageReader : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryKindOfAddress_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("report folder") << QStringLiteral("file");
        QTest::newRow("engine server") << QStringLiteral("tcp");
        QTest::newRow("WebDAV") << QStringLiteral("http");
    }

    void readsEveryKindOfAddress()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        NginxWebDavServer webDav;
        JivRemoteServer server;
        QString root = folder.path();
        QString uri = QStringLiteral("file://") + folder.path() + QLatin1Char('/');
        if (kind == QLatin1String("tcp")) {
            server.serveFolder("/data/reports/", folder.path());
            server.listen(QHostAddress::LocalHost, 0);
            uri = QStringLiteral("tcp://127.0.0.1:%1/data/reports/").arg(server.serverPort());
        } else if (kind == QLatin1String("http")) {
            QVERIFY2(webDav.start(), qPrintable(webDav.errorString()));
            root = webDav.rootPath();
            uri = webDav.url(QStringLiteral("/"));
        }
        TarnObservationModel model;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{pendingDefect(uri)});
        const TarnDefectIterator defect = model.lastDefect(Tarn::invalidProductId);
        QVERIFY(defect.isValid() && defect->hasPendingImage());
        QVERIFY(store(root, *defect.operator->()));

        TarnDefectImageReader reader;
        QSignalSpy read(&reader, &TarnDefectImageReader::imageRead);
        QVERIFY(reader.prepare(defect, 10000));
        QVERIFY(!defect->hasPendingImage());
        const JivVariant image = defect->image();
        QCOMPARE(image.type(), quint32(JivVariant::UCharMatrix));
        const JivMatrix<uchar> pixels = image.value<JivMatrix<uchar>>();
        QCOMPARE(pixels.columns(), 20);
        QCOMPARE(pixels.rows(), 10);
        QCOMPARE(int(pixels.at(5, 7)), 70);
        // The stored alpha byte came back as the defect's mask.
        QCOMPARE(defect->roiRectangle().width, 4);
        QCOMPARE(defect->roiRectangle().height, 2);
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.at(0).at(1).toBool(), true);
        // Held now: ready at once, no second transfer.
        QVERIFY(reader.prepare(defect, 0));
        QCOMPARE(read.count(), 1);
    }

    void aSilentServerHoldsTheCallerOnlyAsLongAsAsked()
    {
        StubHttpServer silent(StubHttpServer::Answer::never());
        TarnObservationModel model;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{pendingDefect(silent.url(QStringLiteral("/")))});
        const TarnDefectIterator defect = model.lastDefect(Tarn::invalidProductId);
        TarnDefectImageReader reader;
        QSignalSpy read(&reader, &TarnDefectImageReader::imageRead);
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!reader.prepare(defect, 200));
        // Far below the network time-out of 5 s that the transfer itself waits.
        QVERIFY2(elapsed.elapsed() < 2500, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(silent.waitForRequests(1, 5000));
        QVERIFY(reader.isReading(silent.url(QStringLiteral("/")) + defect->relativeFileName()));
        // The transfer gives up by itself; the defect stays pending and says so.
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 15000);
        QCOMPARE(read.at(0).at(1).toBool(), false);
        QVERIFY(defect->hasPendingImage());
        // A failed address is not asked again at once: no wait, no new request.
        elapsed.restart();
        QVERIFY(!reader.prepare(defect, 5000));
        QVERIFY(elapsed.elapsed() < 1000);
        QTest::qWait(300);
        QCOMPARE(silent.requests().size(), 1);
    }

    void aMissingFileFailsWithoutPicture()
    {
        QTemporaryDir folder;
        TarnObservationModel model;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{pendingDefect(QStringLiteral("file://") + folder.path() + QLatin1Char('/'))});
        const TarnDefectIterator defect = model.lastDefect(Tarn::invalidProductId);
        TarnDefectImageReader reader;
        QSignalSpy read(&reader, &TarnDefectImageReader::imageRead);
        QVERIFY(!reader.prepare(defect, 5000));
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.at(0).at(1).toBool(), false);
        QVERIFY(defect->hasPendingImage());
    }

    void aTileDrawsItsPictureWhenItArrives()
    {
        QTemporaryDir folder;
        TarnObservationModel model;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{pendingDefect(QStringLiteral("file://") + folder.path() + QLatin1Char('/'))});
        const TarnDefectIterator defect = model.lastDefect(Tarn::invalidProductId);
        QVERIFY(store(folder.path(), *defect.operator->()));
        TarnDefectWidget tile(defect);
        tile.setFixedSize(120, 180);
        tile.show();
        // The tile never waits: it asks, shows "Image not available", and draws on arrival.
        QTRY_VERIFY_WITH_TIMEOUT(tile.imageLabel()->isImageAvailable(), 10000);
        QVERIFY(!defect->hasPendingImage());
    }

    void aDefectReleasedDuringTheTransferIsLeftAlone()
    {
        StubHttpServer slow(StubHttpServer::Answer::reply(404, 500));
        auto model = std::make_unique<TarnObservationModel>();
        ObservationFeed::feed(model.get(), QList<ObservationFeed::Defect>{pendingDefect(slow.url(QStringLiteral("/")))});
        const TarnDefectIterator defect = model->lastDefect(Tarn::invalidProductId);
        TarnDefectImageReader reader;
        QSignalSpy read(&reader, &TarnDefectImageReader::imageRead);
        QVERIFY(!reader.prepare(defect, 0));
        model.reset();
        QVERIFY(!defect.isValid());
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 10000);
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnDefectImageReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarndefectimagereader.moc"
