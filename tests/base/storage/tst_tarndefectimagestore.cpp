// The defect image store: PNG content and text entries, the local folder back end and the
// WebDAV back end against a real nginx, and the failures of the HTTP back end against a
// stub server (statuses nginx would not send, no answer, no connection).
#include "tests/support/nginxwebdavserver.h"
#include "tests/base/storage/storagetestsupport.h"
#include "tests/support/fullbacklogport.h"
#include "tests/support/stubhttpserver.h"
#include "platform/net/jivprogresscontroller.h"
#include "base/storage/tarnlocalimagestore.h"
#include "base/storage/tarnremoteimagestore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace StorageTest;

namespace {

// This is what productA() gives as a folder: year and month as 2401, then the whole time down to
// the millisecond. The trailing slash lets a file name follow directly, and it is part of the path
// that the folder requests and the error messages carry.
const QString productAFolder = QStringLiteral("2401/20240115083000123/");

quint16 closedPort()
{
    return FullBacklogPort::closedPort();
}

// A missing or unreadable file gives a null QImage, whose format is invalid, so the caller's
// comparison of formats fails before a pixel is looked at.
QImage readPng(const QString& path)
{
    QImageReader reader(path, "png");
    return reader.read();
}

} // namespace

class TestTarnDefectImageStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void storedPictureHasGreyLevelsAlphaMaskAndTextEntries();
    void storedPictureReadsBackAsTheSameDefect_data();
    void storedPictureReadsBackAsTheSameDefect();
    void existingImageIsNeverOverwritten();
    void pictureThatIsNotEightBitGreyIsNotWritten();
    void folderThatCannotBeCreatedIsLogged();
    void localFolderIsDeletedWithItsImages();

    void remoteStoreWritesTheSameFilesAsTheLocalStore();
    void remoteStoreTakesAnExistingProductFolder();
    void remoteStoreMakesAMissingBaseFolder();
    void remoteFolderIsDeletedWithItsImages();

    void folderRequestGoesOutOncePerChangeOfProduct();
    void imageWithoutProductIsSentStraightAway();
    void putStatus_data();
    void putStatus();
    void failedFolderRequestStillSendsTheImageAndForgetsTheProduct();
    void missingMonthFolderIsMadeAndTheFolderTriedAgain();
    void serverWithoutAnswer_data();
    void serverWithoutAnswer();
    void upperCaseFileSchemeIsNotLocal();

private:
    // One server runs for the whole class. Each test that uses it works in a folder of its own
    // below the root (same, existing, fresh, deleted), so what one test leaves behind cannot
    // change the result of another.
    NginxWebDavServer _nginx;
};

// A skip here applies to the whole class: Qt Test then runs none of the test functions, those for
// the local store and the stub server included.
void TestTarnDefectImageStore::initTestCase()
{
    if (NginxWebDavServer::executable().isEmpty())
        QSKIP("nginx with the DAV module is not installed");
    QVERIFY2(_nginx.start(), qPrintable(_nginx.errorString()));
}

void TestTarnDefectImageStore::cleanupTestCase()
{
    _nginx.stop();
}

void TestTarnDefectImageStore::storedPictureHasGreyLevelsAlphaMaskAndTextEntries()
{
    QTemporaryDir root;
    Jiv::LogCapture log;
    // The temporary path itself starts with a slash, so the address gets three slashes after
    // "file:". The last slash separates the base from the relative file name.
    TarnLocalImageStore store(QStringLiteral("file://") + root.path() + QLatin1Char('/'));
    const TarnImageObservation defect = makeDefect(productA(), 7);
    store.writeImage(defect);
    QCOMPARE(baseMessages(log), QStringList());

    const QString path = root.path() + QLatin1Char('/') + productAFolder + QStringLiteral("7.png");
    const QImage picture = readPng(path);
    // The picture is grey but needs an alpha channel for the mask. ARGB32 is not premultiplied, so
    // the grey levels stay exact even where alpha is below 255.
    QCOMPARE(picture.format(), QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(8, 6));
    const JivMatrix<uchar> pixels = defect.image().value<JivMatrix<uchar>>();
    // The matrix is addressed by row and column, the QImage by x and y, hence the swapped indices.
    // For example x = 3, y = 2 holds 7 * 2 + 3 * 3 + 1 = 24; the largest value of this size is 57,
    // so the modulo of the fixture plays no part here.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            QCOMPARE(qRed(pixel), int(pixels(y, x)));
            QCOMPARE(qGreen(pixel), int(pixels(y, x)));
            QCOMPARE(qBlue(pixel), int(pixels(y, x)));
            // The ROI covers x from 2 to 5 and y from 1 to 3. Its last pixel (5, 3) has mask byte
            // 4 * 2 + 3 = 11 and so alpha 244. Its first pixel (2, 1) has mask byte 0 and alpha
            // 255, the same as a pixel outside.
            const bool inRoi = x >= 2 && x < 6 && y >= 1 && y < 4;
            QCOMPARE(qAlpha(pixel), inRoi ? 255 - (4 * (y - 1) + (x - 2)) : 255);
        }
    }

    // The keys are role ids in decimal and the values are the data as text: the class matrix in
    // brackets, the area with four decimals, a string in quotes. The maps are compared whole, so
    // an additional text entry in the picture would fail the test just as a missing one would.
    QMap<QString, QString> expected;
    expected.insert(QStringLiteral("0"), QStringLiteral("[3]"));
    expected.insert(QStringLiteral("1000"), QStringLiteral("1"));
    expected.insert(QStringLiteral("1003"), QStringLiteral("12.5000"));
    // Qt simplifies the white space of PNG texts.
    expected.insert(QStringLiteral("50000"), QStringLiteral("\"note with tabs\""));
    QCOMPARE(pngTexts(readAll(path)), expected);
}

// The column zeroMask matters only together with withMask: it swaps the counting mask of the
// fixture for an empty one of the same size.
void TestTarnDefectImageStore::storedPictureReadsBackAsTheSameDefect_data()
{
    QTest::addColumn<bool>("withMask");
    QTest::addColumn<bool>("zeroMask");
    QTest::newRow("mask") << true << false;
    QTest::newRow("no mask") << false << false;
    QTest::newRow("mask of zeros reads back as none") << true << true;
}

void TestTarnDefectImageStore::storedPictureReadsBackAsTheSameDefect()
{
    QFETCH(bool, withMask);
    QFETCH(bool, zeroMask);
    QTemporaryDir root;
    const QString base = QStringLiteral("file://") + root.path() + QLatin1Char('/');
    TarnImageObservation defect = makeDefect(productA(), 3, withMask);
    // Only the mask is replaced; the ROI rectangle of the fixture stays. As a mask byte 0 is
    // stored as alpha 255, such a picture has no pixel that differs from the outside, and the
    // reader has nothing to rebuild a mask from.
    if (zeroMask)
        defect.setRoiMask(JivMatrix<uchar>(3, 4));
    // The store is a temporary that is gone after this statement, so the read below depends on
    // nothing but the file.
    TarnLocalImageStore(base).writeImage(defect);

    // The client's side of the contract: the lazy read of an observation holding only the
    // store's address.
    TarnImageObservation stored;
    stored.setProductId(productA());
    stored.setIndex(3);
    stored.setImageUri(base);
    const JivMatrix<uchar> pixels = stored.image().value<JivMatrix<uchar>>();
    QVERIFY(pixels == defect.image().value<JivMatrix<uchar>>());
    if (withMask && !zeroMask) {
        QCOMPARE(stored.roiType(), int(TarnImageObservation::MaskRoi));
        QCOMPARE(stored.roiRectangle(), JivRectangle<int>(2, 1, 4, 3));
        // A mask byte 0 is stored as alpha 255 and reads back as outside; the box still
        // spans the rectangle because its other rows and columns hold marks.
        QVERIFY(stored.roiMask() == defect.roiMask());
    } else {
        // Without marks in the alpha channel the observation falls back to a rectangle ROI with an
        // empty mask, whether the defect had no mask or one of zeros.
        QCOMPARE(stored.roiType(), int(TarnImageObservation::RectangleRoi));
        QVERIFY(stored.roiMask().isEmpty());
    }
}

void TestTarnDefectImageStore::existingImageIsNeverOverwritten()
{
    QTemporaryDir root;
    TarnLocalImageStore store(QStringLiteral("file://") + root.path() + QLatin1Char('/'));
    store.writeImage(makeDefect(productA(), 7));
    const QString path = root.path() + QLatin1Char('/') + productAFolder + QStringLiteral("7.png");
    const QByteArray first = readAll(path);
    QVERIFY(!first.isEmpty());

    // The capture starts after the first write, so the one critical record counted below belongs
    // to the second.
    Jiv::LogCapture log;
    // Same product and index, hence the same file name, but another size and no mask: had the file
    // been replaced, its bytes would differ from the first ones.
    store.writeImage(makeDefect(productA(), 7, false, 16, 16));
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral("%1 already exists.").arg(path)});
    QCOMPARE(log.count("TarnBase", QtCriticalMsg), 1);
    QCOMPARE(readAll(path), first);

    // An observation without index goes to -1.png.
    store.writeImage(makeDefect(productA(), -1));
    QVERIFY(QFile::exists(root.path() + QLatin1Char('/') + productAFolder + QStringLiteral("-1.png")));
}

void TestTarnDefectImageStore::pictureThatIsNotEightBitGreyIsNotWritten()
{
    QTemporaryDir root;
    TarnLocalImageStore store(QStringLiteral("file://") + root.path() + QLatin1Char('/'));
    TarnImageObservation defect = makeDefect(productA(), 1, false);
    // The elements are now int instead of uchar, which the writer does not convert. Product and
    // index stay valid, so the picture is the only reason for the refusal.
    defect.setImage(JivVariant(JivMatrix<int>(4, 4)));
    Jiv::LogCapture log;
    store.writeImage(defect);
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral("Image writer failed to convert defect image to a QImage.")});
    // The conversion comes before the folder is made: a refused picture leaves not even an empty
    // month folder behind.
    QCOMPARE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestTarnDefectImageStore::folderThatCannotBeCreatedIsLogged()
{
    QTemporaryDir root;
    // A plain file stands where the base folder should be, so no folder can be made below it.
    // Unlike withdrawn permissions, this also holds when the tests run as root.
    QFile blocker(root.path() + QStringLiteral("/blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TarnLocalImageStore store(QStringLiteral("file://") + blocker.fileName() + QLatin1Char('/'));
    Jiv::LogCapture log;
    store.writeImage(makeDefect(productA(), 1));
    // The list has exactly one entry: the store gives up at the folder and does not add a second
    // message for the image.
    QCOMPARE(baseMessages(log),
             QStringList{QStringLiteral("Cannot create directory at %1/%2.").arg(blocker.fileName(), productAFolder)});
}

void TestTarnDefectImageStore::localFolderIsDeletedWithItsImages()
{
    QTemporaryDir root;
    TarnLocalImageStore store(QStringLiteral("file://") + root.path() + QLatin1Char('/'));
    store.writeImage(makeDefect(productA(), 1));
    store.writeImage(makeDefect(productA(), 2));
    store.writeImage(makeDefect(productB(), 1));
    // The folder is given relative to the base and without a trailing slash. Product B lies in
    // another month folder and has to survive.
    store.deleteFolder(QStringLiteral("2401/20240115083000123"));
    QVERIFY(!QFileInfo::exists(root.path() + QStringLiteral("/2401/20240115083000123")));
    QVERIFY(QFileInfo::exists(root.path() + QStringLiteral("/2402/20240201000000000/1.png")));
    // Nothing to delete is no failure.
    store.deleteFolder(QStringLiteral("2312/20231201000000000"));
}

void TestTarnDefectImageStore::remoteStoreWritesTheSameFilesAsTheLocalStore()
{
    QVERIFY(QDir(_nginx.rootPath()).mkpath(QStringLiteral("same")));
    QTemporaryDir local;
    TarnLocalImageStore localStore(QStringLiteral("file://") + local.path() + QLatin1Char('/'));
    TarnRemoteImageStore remote(_nginx.url(QStringLiteral("same/")), nullptr);
    // The order A, A, B, A matters. On the return to product A the remote store asks for a folder
    // that exists by then, which WebDAV answers with an error status (405), and the empty log
    // below shows that this is not taken as a failure.
    const QList<TarnImageObservation> defects{makeDefect(productA(), 1), makeDefect(productA(), 2, false),
                                              makeDefect(productB(), 1), makeDefect(productA(), 3)};
    Jiv::LogCapture log;
    for (const TarnImageObservation& defect : defects) {
        localStore.writeImage(defect);
        remote.writeImage(defect);
    }
    QCOMPARE(baseMessages(log), QStringList());
    for (const TarnImageObservation& defect : defects) {
        const QByteArray expected = readAll(local.path() + QLatin1Char('/') + defect.relativeFileName());
        // readAll() returns an empty array for a missing file too, so without this check two
        // missing files would compare as equal.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readAll(_nginx.rootPath() + QStringLiteral("/same/") + defect.relativeFileName()), expected);
    }
    // The store remembers a single product, that of the last image written, not the set of those
    // it has seen.
    QCOMPARE(remote.rememberedProduct(), productA());

    // The client's lazy read over HTTP finds the picture and its mask where they were put.
    TarnImageObservation stored;
    stored.setProductId(productA());
    stored.setIndex(3);
    stored.setImageUri(_nginx.url(QStringLiteral("same/")));
    QVERIFY(stored.image().value<JivMatrix<uchar>>() == defects.last().image().value<JivMatrix<uchar>>());
    QVERIFY(stored.roiMask() == defects.last().roiMask());
}

void TestTarnDefectImageStore::remoteStoreTakesAnExistingProductFolder()
{
    // The product folder is there before the store sends its first request, as it would be after a
    // restart in the middle of a product.
    QVERIFY(QDir(_nginx.rootPath()).mkpath(QStringLiteral("existing/") + productAFolder));
    TarnRemoteImageStore remote(_nginx.url(QStringLiteral("existing/")), nullptr);
    Jiv::LogCapture log;
    remote.writeImage(makeDefect(productA(), 5));
    QCOMPARE(baseMessages(log), QStringList());
    QVERIFY(QFile::exists(_nginx.rootPath() + QStringLiteral("/existing/") + productAFolder + QStringLiteral("5.png")));
}

// Here nothing is created beforehand: the base, month and product folders must all come from the
// store's requests. The second image needs another month folder in the base that the first one
// brought about.
void TestTarnDefectImageStore::remoteStoreMakesAMissingBaseFolder()
{
    // A server that has never stored images of this database.
    TarnRemoteImageStore remote(_nginx.url(QStringLiteral("fresh/")), nullptr);
    Jiv::LogCapture log;
    remote.writeImage(makeDefect(productA(), 1));
    remote.writeImage(makeDefect(productB(), 1));
    QCOMPARE(baseMessages(log), QStringList());
    QVERIFY(QFile::exists(_nginx.rootPath() + QStringLiteral("/fresh/") + productAFolder + QStringLiteral("1.png")));
    QVERIFY(QFile::exists(_nginx.rootPath() + QStringLiteral("/fresh/2402/20240201000000000/1.png")));
}

void TestTarnDefectImageStore::remoteFolderIsDeletedWithItsImages()
{
    QVERIFY(QDir(_nginx.rootPath()).mkpath(QStringLiteral("deleted")));
    TarnRemoteImageStore remote(_nginx.url(QStringLiteral("deleted/")), nullptr);
    remote.writeImage(makeDefect(productA(), 1));
    remote.writeImage(makeDefect(productA(), 2));
    const QString folder = _nginx.rootPath() + QStringLiteral("/deleted/2401/20240115083000123");
    // Checked before the deletion, because otherwise the missing folder below could also mean that
    // nothing had been stored.
    QVERIFY(QFile::exists(folder + QStringLiteral("/2.png")));
    remote.deleteFolder(QStringLiteral("2401/20240115083000123"));
    QVERIFY(!QFileInfo::exists(folder));
    remote.deleteFolder(QStringLiteral("2401/20240115083000123"));
}

void TestTarnDefectImageStore::folderRequestGoesOutOncePerChangeOfProduct()
{
    StubHttpServer server;
    TarnRemoteImageStore remote(server.url(QStringLiteral("db/")), nullptr);
    Jiv::LogCapture log;
    // Four images change the product three times, counting the first: A, still A, B, back to A.
    // That gives three MKCOL and four PUT requests. The second image of A needs no folder request,
    // while the return to A does, since B has taken its place in the store's memory.
    for (const TarnImageObservation& defect :
         {makeDefect(productA(), 1), makeDefect(productA(), 2), makeDefect(productB(), 1), makeDefect(productA(), 3)})
        remote.writeImage(defect);
    QCOMPARE(baseMessages(log), QStringList());

    QStringList requests;
    for (const StubHttpServer::Request& request : server.requests())
        requests.append(QString::fromLatin1(request.method + ' ' + request.path));
    QCOMPARE(requests, QStringList({QStringLiteral("MKCOL /db/2401/20240115083000123/"),
                                    QStringLiteral("PUT /db/2401/20240115083000123/1.png"),
                                    QStringLiteral("PUT /db/2401/20240115083000123/2.png"),
                                    QStringLiteral("MKCOL /db/2402/20240201000000000/"),
                                    QStringLiteral("PUT /db/2402/20240201000000000/1.png"),
                                    QStringLiteral("MKCOL /db/2401/20240115083000123/"),
                                    QStringLiteral("PUT /db/2401/20240115083000123/3.png")}));
    const StubHttpServer::Request folder = server.requests().first();
    // The folder request has no body and says so with an explicit length of 0.
    QCOMPARE(folder.headerValue("Content-Length"), QByteArray("0"));
    QCOMPARE(folder.headerValue("Create-Parents"), QByteArray("true"));
    QVERIFY(folder.body.isEmpty());
    const StubHttpServer::Request upload = server.requests().at(1);
    // These are the first four bytes of the PNG signature. The hexadecimal escape ends before the
    // P, which is not a hexadecimal digit.
    QVERIFY(upload.body.startsWith("\x89PNG"));
    QCOMPARE(pngTexts(upload.body).value(QStringLiteral("0")), QStringLiteral("[3]"));
}

// The invalid product id is also what rememberedProduct() reports when no product is remembered,
// so such an image does not count as a change of product and goes out without a folder request.
void TestTarnDefectImageStore::imageWithoutProductIsSentStraightAway()
{
    StubHttpServer server;
    TarnRemoteImageStore remote(server.url(QStringLiteral("db/")), nullptr);
    remote.writeImage(makeDefect(Tarn::invalidProductId, 4));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().method, QByteArray("PUT"));
    // The invalid id still yields a date for the path: 1969-12-31 23:59:59.999, one millisecond
    // before the Unix epoch.
    QCOMPARE(server.requests().first().path, QByteArray("/db/6912/19691231235959999/4.png"));
}

// Only 200, 201 and 204 among these count as stored. A 202 belongs to the 2xx range too, but it
// merely promises that the request will be dealt with later.
void TestTarnDefectImageStore::putStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stored");
    QTest::newRow("200") << 200 << true;
    QTest::newRow("201") << 201 << true;
    QTest::newRow("204") << 204 << true;
    QTest::newRow("202 accepted is not stored") << 202 << false;
    QTest::newRow("301 redirect") << 301 << false;
    QTest::newRow("302 redirect") << 302 << false;
    QTest::newRow("409 conflict") << 409 << false;
    QTest::newRow("500") << 500 << false;
}

void TestTarnDefectImageStore::putStatus()
{
    QFETCH(int, status);
    QFETCH(bool, stored);
    StubHttpServer server;
    // Answers are used up in the order of the requests: the 201 goes to the MKCOL, the status
    // under test to the PUT.
    server.script({StubHttpServer::Answer::reply(201), StubHttpServer::Answer::reply(status)});
    const QString base = server.url(QStringLiteral("db/"));
    TarnRemoteImageStore remote(base, nullptr);
    Jiv::LogCapture log;
    remote.writeImage(makeDefect(productA(), 9));
    const QStringList expected =
        stored ? QStringList()
               : QStringList{QStringLiteral("Failed to write image %1%2. HTTP server responded with status code %3.")
                                 .arg(base, productAFolder + QStringLiteral("9.png"))
                                 .arg(status)};
    QCOMPARE(baseMessages(log), expected);
    // One folder request and one upload: a failed PUT, such as the one answered with 500, is not
    // repeated by the store itself.
    QCOMPARE(server.requests().size(), 2); // a redirect is not followed
}

void TestTarnDefectImageStore::failedFolderRequestStillSendsTheImageAndForgetsTheProduct()
{
    StubHttpServer server;
    // The script covers only the first image, with 500 for the folder and 201 for the upload. The
    // two requests of the second image get the stub's default answer.
    server.script({StubHttpServer::Answer::reply(500), StubHttpServer::Answer::reply(201)});
    const QString base = server.url(QStringLiteral("db/"));
    TarnRemoteImageStore remote(base, nullptr);
    Jiv::LogCapture log;
    remote.writeImage(makeDefect(productA(), 1));
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral("Failed to create a directory at %1%2. HTTP server responded with "
                                                           "status code 500.")
                                                .arg(base, productAFolder)});
    // Had the product been remembered in spite of the failure, its next image would skip the
    // folder request and the folder might never be made.
    QCOMPARE(remote.rememberedProduct(), Tarn::invalidProductId);
    // The next image of the product tries the folder again.
    remote.writeImage(makeDefect(productA(), 2));
    QStringList methods;
    for (const StubHttpServer::Request& request : server.requests())
        methods.append(QString::fromLatin1(request.method));
    QCOMPARE(methods, QStringList({QStringLiteral("MKCOL"), QStringLiteral("PUT"), QStringLiteral("MKCOL"), QStringLiteral("PUT")}));
    QCOMPARE(remote.rememberedProduct(), productA());
}

void TestTarnDefectImageStore::missingMonthFolderIsMadeAndTheFolderTriedAgain()
{
    StubHttpServer server;
    // WebDAV answers 409 to an MKCOL whose parent folder is missing. The 201 then goes to the
    // month folder, and the repeated product folder and the upload get the default answer. As the
    // second attempt succeeds, the 409 is not logged.
    server.script({StubHttpServer::Answer::reply(409), StubHttpServer::Answer::reply(201)});
    TarnRemoteImageStore remote(server.url(QStringLiteral("db/")), nullptr);
    Jiv::LogCapture log;
    remote.writeImage(makeDefect(productA(), 1));
    QCOMPARE(baseMessages(log), QStringList());
    QStringList requests;
    for (const StubHttpServer::Request& request : server.requests())
        requests.append(QString::fromLatin1(request.method + ' ' + request.path));
    QCOMPARE(requests, QStringList({QStringLiteral("MKCOL /db/2401/20240115083000123/"), QStringLiteral("MKCOL /db/2401/"),
                                    QStringLiteral("MKCOL /db/2401/20240115083000123/"),
                                    QStringLiteral("PUT /db/2401/20240115083000123/1.png")}));
}

// The three rows fail at different stages: the connection is refused, the connection attempt runs
// into its time-out, or the connection stands but the response never comes.
void TestTarnDefectImageStore::serverWithoutAnswer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("nobody listens") << QStringLiteral("closed");
    QTest::newRow("connection never made") << QStringLiteral("backlog");
    QTest::newRow("request never answered") << QStringLiteral("hang");
}

void TestTarnDefectImageStore::serverWithoutAnswer()
{
    QFETCH(QString, kind);
    // Both helpers live until the end of the function, as the port must keep its behaviour while
    // the store is writing. At most one of them is created, and none for the closed port.
    std::unique_ptr<StubHttpServer> stub;
    std::unique_ptr<FullBacklogPort> backlog;
    quint16 port = 0;
    if (kind == QLatin1String("closed")) {
        port = closedPort();
    } else if (kind == QLatin1String("backlog")) {
        backlog = std::make_unique<FullBacklogPort>();
        port = backlog->port();
    } else {
        stub = std::make_unique<StubHttpServer>(StubHttpServer::Answer::never());
        port = stub->port();
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/db/").arg(port);
    TarnRemoteImageStore remote(base, nullptr);
    // Short time-outs bound the two waiting cases: the full backlog ends by the first, the silent
    // server by the second. Each applies to the folder request and again to the upload.
    remote.client().setConnectTimeout(300);
    remote.client().setResponseTimeout(300);
    Jiv::LogCapture log;
    remote.writeImage(makeDefect(productA(), 1));
    // The upload is tried even though the folder request got no answer, so there are two messages.
    // Neither names a status code, because none was received.
    QCOMPARE(baseMessages(log), QStringList({QStringLiteral("Failed to create a directory at %1%2.").arg(base, productAFolder),
                                             QStringLiteral("Failed to get a response from %1%2.")
                                                 .arg(base, productAFolder + QStringLiteral("1.png"))}));
    // Only the silent server can count what reached it: the folder request and the upload, each
    // sent once.
    if (stub)
        QCOMPARE(stub->requests().size(), 2);
}

void TestTarnDefectImageStore::upperCaseFileSchemeIsNotLocal()
{
    QTemporaryDir root;
    const QString base = QStringLiteral("FILE://") + root.path() + QLatin1Char('/');
    std::unique_ptr<TarnDefectImageStore> store = TarnDefectImageStore::create(base, nullptr);
    QVERIFY(dynamic_cast<TarnRemoteImageStore*>(store.get()));
    // Only the type is checked here, so the folder need not exist. The temporary store lives until
    // the end of the full expression, long enough for the cast and its test.
    QVERIFY(dynamic_cast<TarnLocalImageStore*>(TarnDefectImageStore::create(QStringLiteral("file://x/"), nullptr).get()));
    Jiv::LogCapture log;
    store->writeImage(makeDefect(productA(), 1));
    QCOMPARE(baseMessages(log), QStringList({QStringLiteral("Failed to create a directory at %1%2.").arg(base, productAFolder),
                                             QStringLiteral("Failed to get a response from %1%2.")
                                                 .arg(base, productAFolder + QStringLiteral("1.png"))}));
    QCOMPARE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// The guiless variant creates a QCoreApplication, so the tests need no display; reading and
// writing a QImage works without one.
QTEST_GUILESS_MAIN(TestTarnDefectImageStore)
#include "tst_tarndefectimagestore.moc"
