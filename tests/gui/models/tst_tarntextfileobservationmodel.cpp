// The report-file model on a folder of report files, read locally ("file://") and
// through an engine server's served folder ("tcp://"): the index with its role columns,
// product codes, ranges of defects, presence, and damaged, over-limit and missing files
// (each reported, the rest still read; an index not yet written is no failure).
#include "gui/models/tarntextfileobservationmodel.h"
#include "core/tarnproductid.h"
#include "platform/core/jivlog.h"
#include "platform/remote/jivremoteserver.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes one small report folder and compares what the model answers with the numbers used to
// write it. FileModel brings the base class's fetch functions into public reach, and the helpers
// below it build both the file texts and the expected ids, so the two cannot drift apart.
// initTestCase fills the folder and starts the server before the tests run; a test then makes its
// own model on root(kind) and calls the fetch functions directly. Folder and server are shared by
// the tests, so one that alters them has to put them back.
class FileModel : public TarnTextFileObservationModel
{
public:
    using TarnTextFileObservationModel::TarnTextFileObservationModel;
    using TarnTextFileObservationModel::fetchDefects;
    using TarnTextFileObservationModel::fetchNextProduct;
    using TarnTextFileObservationModel::fetchPreviousProduct;
    using TarnTextFileObservationModel::fetchProductInfo;
    using TarnTextFileObservationModel::isInDatabase;

    // Returns what fetchDefects answers: the index to ask from next time, or -1 when the file
    // cannot be read. The observations arrive as heap objects that belong to the caller, so they
    // are copied by value before qDeleteAll frees them; without a copies list only the answer is
    // kept.
    int fetch(Tarn::ProductId id, int first, int end, QList<TarnImageObservation>* copies = nullptr) const
    {
        QList<TarnImageObservation*> list;
        const int next = fetchDefects(id, &list, first, end);
        for (TarnImageObservation* defect : list)
            if (copies)
                copies->append(*defect);
        qDeleteAll(list);
        return next;
    }
};

Tarn::ProductId productId(int i)
{
    // One hour apart and rising with i, so the order of the numbers is the order of the products:
    // 0 is 01:30:00.250 UTC and 1 is 02:30:00.250. On this date Central European clocks skip from
    // 02:00 to 03:00, so a reading in local time there would not fit product 1.
    return Tarn::toProductId(QDateTime(QDate(2024, 3, 31), QTime(1, 30, 0, 250), Qt::UTC).addSecs(3600 * i));
}

QByteArray idText(int i)
{
    // The same text serves as the time field in the files and as the start of the file names.
    return Tarn::toString(productId(i)).toLatin1();
}

// After the fixed columns come role numbers as column names; defectFields reads the values back by
// these roles.
const QByteArray defectHeader = "#\ttime\tindex\tx\ty\t0\t1001\t50001\n";

// Defect lines with the indices [from, to).
QByteArray defectLines(int product, int from, int to)
{
    // The fields follow from the index, so a test can work them out: i = 4 gives x 14.0, y 400.0
    // and class [1], since 4 % 3 is 1. An empty range gives no text.
    QByteArray lines;
    for (int i = from; i < to; ++i)
        lines += idText(product) + '\t' + QByteArray::number(i) + '\t' + QByteArray::number(10 + i) + ".0\t"
                 + QByteArray::number(100 * i) + ".0\t[" + QByteArray::number(i % 3) + "]\t1.2500\t\"Scratch\"\n";
    return lines;
}

} // namespace

class TestTarnTextFileObservationModel : public QObject
{
    Q_OBJECT

private:
    // Declared before the server, so it is destroyed after it and the files outlast their serving.
    QTemporaryDir _folder;
    JivRemoteServer _server;
    QString _served;

    // A failed check here returns from this helper only; the failure is recorded, but the calling
    // function goes on.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(_folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    // The local root comes without a final slash and the served one with it, so the model has to
    // cope with both.
    QString root(const QString& kind) const
    {
        return kind == QLatin1String("file") ? QStringLiteral("file://") + _folder.path() : _served;
    }
    // Called from the _data functions, so that their tests run once for each way of reading and
    // fetch the column "kind".
    void addRoots()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("engine server") << QStringLiteral("tcp");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_folder.isValid());
        // Products 0 to 3: 1 has no end time, 2 has no defect file, 3 a damaged one.
        write(QStringLiteral("index.txt"),
              "#\ttime\tendTime\twidth\tleft\tright\t0\t2000\n" + idText(0) + '\t' + idText(0) + "\t1200.5\t10\t1210.5\t[4]\t350.0000\n"
                  + idText(1) + "\t\t1201\t11\t1212\t[1 2]\t\n" + idText(2) + '\t' + idText(2) + "\t1202\t12\t1214\t\t\n"
                  + idText(3) + '\t' + idText(3) + "\t1203\t13\t1216\t\t\n");
        // Indices 0 to 20, so a read of the whole file answers 21.
        write(QString::fromLatin1(idText(0) + "_defects.txt"), defectHeader + defectLines(0, 0, 21));
        // The length is given because the text has a zero byte inside: 4 + 1 + 4 = 9 bytes. The
        // code expected from it is "A-17", without what follows the zero.
        write(QString::fromLatin1(idText(0) + "_code.txt"), QByteArray("A-17\0junk", 9));
        // Product 1: the last line has lost its end, as a cut-off copy would.
        write(QString::fromLatin1(idText(1) + "_defects.txt"), defectHeader + defectLines(1, 0, 7) + idText(1) + "\t7\t1");
        // Product 3: a line of three fields after two good ones.
        write(QString::fromLatin1(idText(3) + "_defects.txt"),
              defectHeader + defectLines(3, 0, 2) + idText(3) + "\t2\t5\n" + defectLines(3, 3, 5));
        QDir(_folder.path()).mkdir(QStringLiteral("images"));

        _server.serveFolder("/data/reports/", _folder.path());
        // Port 0 lets the system pick a free one, so the address can only be put together after
        // this call.
        _server.listen(QHostAddress::LocalHost, 0);
        _served = QStringLiteral("tcp://127.0.0.1:%1/data/reports/").arg(_server.serverPort());
    }

    // Only the names are compared and no fetch is called, so neither the host nor the folders need
    // to exist.
    void rootAlwaysEndsWithASlash()
    {
        QCOMPARE(FileModel(QStringLiteral("tcp://h:3142/data/reports")).reportRootUri(),
                 QStringLiteral("tcp://h:3142/data/reports/"));
        QCOMPARE(FileModel(QStringLiteral("file:///r/")).reportRootUri(), QStringLiteral("file:///r/"));
        QCOMPARE(FileModel(QStringLiteral("file:///r")).defectFileName(productId(0)),
                 QStringLiteral("file:///r/") + QString::fromLatin1(idText(0)) + QStringLiteral("_defects.txt"));
    }

    void indexGivesTheProductsWithTheirRolesAndCodes_data() { addRoots(); }
    void indexGivesTheProductsWithTheirRolesAndCodes()
    {
        QFETCH(QString, kind);
        FileModel model(root(kind));
        TarnProductInfo before(productId(0));
        // fetchProductInfo answers from an index already read and does not read it itself. It
        // fails here and succeeds for the same product further down, after fetchNextProduct has
        // loaded the index.
        QVERIFY(!model.fetchProductInfo(&before));
        // The invalid id stands for "no starting point": next then gives the first product and
        // previous the last.
        QCOMPARE(model.fetchNextProduct(Tarn::invalidProductId), productId(0));
        QCOMPARE(model.fetchPreviousProduct(Tarn::invalidProductId), productId(3));
        QCOMPARE(model.fetchNextProduct(productId(1)), productId(2));
        // An id that is not in the index is a valid starting point too; the nearest product below
        // it is the answer.
        QCOMPARE(model.fetchPreviousProduct(productId(1) + 1), productId(1));
        QCOMPARE(model.fetchNextProduct(productId(3)), Tarn::invalidProductId);

        Jiv::LogCapture log;
        TarnProductInfo first(productId(0));
        QVERIFY(model.fetchProductInfo(&first));
        QCOMPARE(first.productCode(), QStringLiteral("A-17"));
        QCOMPARE(first.endTime(), Tarn::toDateTime(productId(0)));
        QCOMPARE(first.width(), 1200.5);
        QCOMPARE(first.leftEdge(), 10.0);
        QCOMPARE(first.rightEdge(), 1210.5);
        // "[4]" is read as one row with one column, "[1 2]" below as one row with two.
        QCOMPARE(first.data(Tarn::ClassificationRole).value<JivMatrix<int>>(), JivMatrix<int>(1, 1, {4}));
        QCOMPARE(first.data(Tarn::ProductLengthRole).value<double>(), 350.0);

        TarnProductInfo second(productId(1));
        QVERIFY(model.fetchProductInfo(&second));
        // An empty field stays recognisable as absent: an invalid time here, and an invalid
        // variant for the length below, not a zero.
        QVERIFY(!second.endTime().isValid());
        QCOMPARE(second.data(Tarn::ClassificationRole).value<JivMatrix<int>>(), JivMatrix<int>(1, 2, {1, 2}));
        QVERIFY(!second.data(Tarn::ProductLengthRole).isValid());
        // No code file: no code and no message.
        QVERIFY(second.productCode().isEmpty());
        QCOMPARE(log.records().size(), 0);
    }

    void rangesOfDefects_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("next");
        QTest::addColumn<QList<int>>("indices");
        // Where the range ends inside the file the expected answer is end + 1, so 5 to 8 gives 9
        // while the list holds 5, 6 and 7.
        QTest::newRow("inside") << "file" << 0 << 5 << 8 << 9 << QList<int>{5, 6, 7};
        QTest::newRow("inside, served") << "tcp" << 0 << 5 << 8 << 9 << QList<int>{5, 6, 7};
        QTest::newRow("all") << "tcp" << 0 << 0 << INT_MAX << 21 << [] {
            QList<int> all;
            for (int i = 0; i < 21; ++i)
                all << i;
            return all;
        }();
        // The unfinished last line does not count: asked again from 7.
        QTest::newRow("file ends early") << "file" << 1 << 5 << 8 << 7 << QList<int>{5, 6};
        // Seven whole lines exist, so the answer 7 lies below the index asked for and the list
        // stays empty.
        QTest::newRow("past the end") << "tcp" << 1 << 9 << 12 << 7 << QList<int>{};
        // The short line is not examined: asked again from after the last good one.
        QTest::newRow("damaged line") << "file" << 3 << 0 << 10 << 2 << QList<int>{0, 1};
    }
    void rangesOfDefects()
    {
        QFETCH(QString, kind);
        QFETCH(int, product);
        QFETCH(int, first);
        QFETCH(int, end);
        QFETCH(int, next);
        QFETCH(QList<int>, indices);
        FileModel model(root(kind));
        QList<TarnImageObservation> defects;
        QCOMPARE(model.fetch(productId(product), first, end, &defects), next);
        QList<int> got;
        for (const TarnImageObservation& defect : defects)
            got << defect.index();
        QCOMPARE(got, indices);
    }

    void defectFields_data() { addRoots(); }
    void defectFields()
    {
        QFETCH(QString, kind);
        FileModel model(root(kind));
        QList<TarnImageObservation> defects;
        QCOMPARE(model.fetch(productId(0), 4, 5, &defects), 6);
        QCOMPARE(defects.size(), 1);
        const TarnImageObservation& defect = defects.first();
        QCOMPARE(defect.productId(), productId(0));
        QCOMPARE(defect.index(), 4);
        QCOMPARE(defect.time(), Tarn::toDateTime(productId(0)));
        // Checked on its own because QDateTime compares moments: an equal time in another time
        // specification would pass the line above.
        QCOMPARE(defect.time().timeSpec(), Qt::UTC);
        QCOMPARE(defect.mmX(), 14.0);
        QCOMPARE(defect.mmY(), 400.0);
        QCOMPARE(defect.data(Tarn::ClassificationRole).value<JivMatrix<int>>(), JivMatrix<int>(1, 1, {1}));
        QCOMPARE(defect.data(Tarn::DefectContrastRole).value<double>(), 1.25);
        QCOMPARE(defect.data(50001).value<QString>(), QStringLiteral("Scratch"));
        // The picture is read from the image store beside the files on first use.
        QCOMPARE(defect.imageUri(), model.reportRootUri() + QStringLiteral("images/"));
    }

    void damageIsReportedAndTheRestLoads_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("message");
        QTest::newRow("unfinished line") << 1 << "_defects.txt ends inside a line; that line is not read.";
        QTest::newRow("too few fields") << 3 << "_defects.txt: line 4 has too few fields; the rest of the file is not read.";
    }
    void damageIsReportedAndTheRestLoads()
    {
        QFETCH(int, product);
        QFETCH(QString, message);
        FileModel model(root(QStringLiteral("tcp")));
        Jiv::LogCapture log;
        // The answer is still positive, 7 and 2 for the two rows: the good lines before the damage
        // count.
        QVERIFY(model.fetch(productId(product), 0, INT_MAX) > 0);
        QCOMPARE(log.count("Orvo", QtWarningMsg, QString::fromLatin1(idText(product)) + message), 1);
    }

    // The one line would be a valid product under a header. Without the header nothing tells which
    // column is which, so no product comes out and one warning is logged. The folder is the test's
    // own, which leaves the shared index alone.
    void indexWithoutHeaderGivesNoProducts()
    {
        QTemporaryDir folder;
        QFile index(folder.filePath(QStringLiteral("index.txt")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(idText(0) + '\t' + idText(0) + "\t1\t2\t3\n");
        index.close();
        FileModel model(QStringLiteral("file://") + folder.path());
        Jiv::LogCapture log;
        QCOMPARE(model.fetchNextProduct(Tarn::invalidProductId), Tarn::invalidProductId);
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("index.txt has no header line")), 1);
    }

    void missingIndexIsNoFailureButAnUnreadableOneIs_data() { addRoots(); }
    void missingIndexIsNoFailureButAnUnreadableOneIs()
    {
        QFETCH(QString, kind);
        // A folder whose first product has not ended yet, served beside the other.
        QTemporaryDir folder;
        _server.serveFolder("/data/fresh/", folder.path());
        // This local name hides the member function root(), which knows only the shared folder.
        const QString root = kind == QLatin1String("file") ? QStringLiteral("file://") + folder.path()
                                                           : QStringLiteral("tcp://127.0.0.1:%1/data/fresh/").arg(_server.serverPort());
        // One model goes through all three stages, which shows that it looks for the index again
        // after a silent miss and after a reported failure.
        FileModel model(root);
        Jiv::LogCapture log;
        for (int poll = 0; poll < 3; ++poll)
            QCOMPARE(model.fetchNextProduct(Tarn::invalidProductId), Tarn::invalidProductId);
        QCOMPARE(log.records().size(), 0);

        // An index in the way that cannot be read is reported, at each try.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("index.txt")));
        // A folder named index.txt exists but cannot be read as a file; two tries must give two
        // messages.
        for (int poll = 0; poll < 2; ++poll)
            QCOMPARE(model.fetchNextProduct(Tarn::invalidProductId), Tarn::invalidProductId);
        QCOMPARE(log.count("Orvo", QtWarningMsg, model.reportRootUri() + QStringLiteral("index.txt")), 2);

        // Once the first product has ended it is there.
        QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("index.txt")));
        QFile index(folder.filePath(QStringLiteral("index.txt")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("#\ttime\tendTime\twidth\tleft\tright\n" + idText(5) + '\t' + idText(5) + "\t1200\t10\t1210\n");
        index.close();
        QCOMPARE(model.fetchNextProduct(Tarn::invalidProductId), productId(5));
        // The server outlives this test but the temporary folder does not, so its path is
        // withdrawn before the folder is removed on return. A failing check returns earlier and
        // skips this.
        _server.serveFolder("/data/fresh/", QString());
    }

    void unreadableFilesLeaveTheirProductOut_data() { addRoots(); }
    void unreadableFilesLeaveTheirProductOut()
    {
        QFETCH(QString, kind);
        // Product 2's file is over the limit only for this test.
        const QString big = QString::fromLatin1(idText(2) + "_defects.txt");
        {
            // The inner block closes the file before the model reads it.
            QFile file(_folder.filePath(big));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(defectHeader);
            // One byte past the limit, reached by resizing so that the test need not write the
            // whole amount itself.
            QVERIFY(file.resize(TarnTextFileObservationModel::maxDefectFileBytes + 1));
        }
        FileModel model(root(kind));
        QCOMPARE(model.fetchNextProduct(Tarn::invalidProductId), productId(0));
        Jiv::LogCapture log;
        QCOMPARE(model.fetch(productId(2), 0, INT_MAX), -1);
        // Removed ahead of the checks that follow, since presenceIsTheDefectFile needs product 2
        // to have no defect file.
        QVERIFY(QFile::remove(_folder.filePath(big)));
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("Unable to read ") + model.defectFileName(productId(2))), 1);
        TarnProductInfo dropped(productId(2));
        QVERIFY(!model.fetchProductInfo(&dropped));
        // The other products still load.
        QCOMPARE(model.fetch(productId(0), 0, INT_MAX), 21);
        // The failed read has taken product 2 out of the sequence, so 3 follows 1.
        QCOMPARE(model.fetchNextProduct(productId(1)), productId(3));

        // A product newer than the index knows: asked again later, without a message.
        log.clear();
        // The answer is the unchanged first index, 3, whereas product 2, which the index does
        // list, gave -1.
        QCOMPARE(model.fetch(productId(9), 3, 8), 3);
        QCOMPARE(log.records().size(), 0);
    }

    void presenceIsTheDefectFile_data() { addRoots(); }
    void presenceIsTheDefectFile()
    {
        QFETCH(QString, kind);
        FileModel model(root(kind));
        QCOMPARE(model.fetchNextProduct(Tarn::invalidProductId), productId(0));
        QVERIFY(model.isInDatabase(productId(0)));
        // The index still lists product 2, and indexGivesTheProductsWithTheirRolesAndCodes gets it
        // as the one after 1. Once this lookup has found no defect file, the model leaves it out:
        // its information is refused and 3 follows 1.
        QVERIFY(!model.isInDatabase(productId(2)));
        TarnProductInfo gone(productId(2));
        QVERIFY(!model.fetchProductInfo(&gone));
        QCOMPARE(model.fetchNextProduct(productId(1)), productId(3));
    }
};

// Makes a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTarnTextFileObservationModel)
#include "tst_tarntextfileobservationmodel.moc"
