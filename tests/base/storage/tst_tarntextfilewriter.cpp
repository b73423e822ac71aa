// The text-file writer in a direct-mode graph: products with defects of every storage
// level written and read back byte for byte, retention, stops, limits and the code slot.
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"
#include "tests/support/testclock.h"
#include "tests/base/storage/storagetestsupport.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "base/storage/tarntextfilewriter.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/mount.h>
#include <unistd.h>

using namespace StorageTest;

namespace {

// The role fields of a makeDefect() observation: class [3], shade 1, area 12.5.
const QByteArray defectFields = "\t[3]\t\t1\t\t\t12.5000\t\t\t\t\t\t\t\t\t";

// An operation without work of its own: its two outputs are the handles through which a test
// pushes data into the writer.
class Feeder : public JivDefaultOperation
{
    Q_OBJECT
public:
    Feeder()
    {
        addSocket(new JivOutputSocket(QStringLiteral("product id")));
        addSocket(new JivOutputSocket(QStringLiteral("observation")));
    }
    // Nothing to do when the graph runs, as WriterGraph emits the values from outside.
    void process() override {}
};

// The writer in a direct-mode compound whose feeder drives its two inputs.
class WriterGraph
{
public:
    // withIds = false leaves the writer's product id input unconnected, which is the case
    // framesWithoutIds() needs.
    explicit WriterGraph(const QString& path, bool withIds = true)
        : _graph(new JivOperationCompound)
    {
        // The tests count on an emit having passed through the writer when it returns, for example
        // where errors is read right after rawId().
        _graph->setExecutionMode(JivOperation::Direct);
        // Both are plain pointers that this class never deletes; they are used only while _graph
        // lives.
        _feeder = new Feeder;
        _writer = new TarnTextFileWriter;
        _writer->setPath(path);
        _graph->addOperation(_feeder);
        _graph->addOperation(_writer);
        if (withIds)
            JivOperation::connectOutput(_feeder->output(QStringLiteral("product id")), _writer->input(QStringLiteral("product id")));
        JivOperation::connectOutput(_feeder->output(QStringLiteral("observation")), _writer->input(QStringLiteral("observation")));
        // The lambda captures this, so the object must stay where it is. The unique_ptr member and
        // the written destructor rule out a copy or a move.
        QObject::connect(_graph.get(), &JivOperation::errorOccured,
                         [this](JivOperation*, const QString& message) { errors.append(message); });
    }
    // A failed check leaves the test early, and the run is then ended here. Since each test
    // declares its QTemporaryDir before the graph, that happens before the folder is deleted.
    ~WriterGraph() { stop(); }

    TarnTextFileWriter* writer() const { return _writer; }
    void start() { _graph->execute(); }
    void stop()
    {
        // Makes a second call harmless: a test stops the graph to read the files, and the
        // destructor stops it again.
        if (_graph->state() == JivOperation::Stopped)
            return;
        _graph->stop();
        // The files are complete only once the state is Stopped, so the call waits for it, for up
        // to 30 seconds.
        _graph->wait(JivOperation::Stopped, 30000);
    }

    // Ids travel as qint64 in a variant. rawId() takes any variant, so that a test can also send a
    // value of the wrong type.
    void id(Tarn::ProductId id) { rawId(JivVariant(qint64(id))); }
    void rawId(const JivVariant& value) { _feeder->output(QStringLiteral("product id"))->emitObject(value); }
    // begin() and end() open and close one frame on the observation output; what is sent between
    // them belongs to that frame.
    void begin() { _feeder->output(QStringLiteral("observation"))->startMany(); }
    void end() { _feeder->output(QStringLiteral("observation"))->endMany(); }
    // The type number goes into the variant next to the value, and nothing here checks that it
    // fits Kind, so callers must pass a matching pair.
    template<class Kind>
    void send(const Kind& observation, unsigned int type)
    {
        _feeder->output(QStringLiteral("observation"))->emitObject(JivVariant::fromValue(observation, type));
    }
    void send(const TarnImageObservation& defect) { send(defect, Tarn::ImageObservation); }

    // One whole product: its id, then its frame holding the given observations and a
    // finished product observation.
    void product(Tarn::ProductId product, const QList<TarnImageObservation>& defects, const QString& code = QString())
    {
        // The id goes first, so that it is known when the frame begins. The finished observation
        // goes last, after the defects it closes.
        id(product);
        begin();
        for (const TarnImageObservation& defect : defects)
            send(defect);
        send(finished(product, code), Tarn::ProductObservation);
        end();
    }

    // These values and the text in indexLine() belong together: an end 60 seconds after the start,
    // width 850.25, edges 10 and 860.25, defect count 2. A change here needs the same change
    // there. The count is fixed and does not follow the defects sent.
    static TarnProductObservation finished(Tarn::ProductId id, const QString& code = QString())
    {
        TarnProductObservation product(id);
        product.setTime(Tarn::toDateTime(id));
        product.setEndTime(Tarn::toDateTime(id).addSecs(60));
        product.setWidth(850.25);
        product.setLeftEdge(10.0);
        product.setRightEdge(860.25);
        // The code does not show in the index line; it ends up in the product's _code.txt.
        product.setProductCode(code);
        product.setDefectCount(2);
        return product;
    }

    // Declared before _graph and so destroyed after it: a message that arrives while the graph is
    // torn down still finds the list alive.
    QStringList errors;

private:
    std::unique_ptr<JivOperationCompound> _graph;
    Feeder* _feeder = nullptr;
    TarnTextFileWriter* _writer = nullptr;
};

// Builds the expected line by hand instead of calling TarnReportFormat, so that a wrong format
// cannot confirm itself. Position and role fields are those of an unchanged makeDefect()
// observation; setting its storage level makes no difference, as that is not a column.
QByteArray defectLine(const TarnImageObservation& defect)
{
    return Tarn::toString(defect.time()).toLatin1() + '\t' + QByteArray::number(defect.index()) + "\t100.0\t200.0"
           + defectFields + '\n';
}

// The counterpart of WriterGraph::finished(). For day(1) the line begins with 20240301060000000
// and 20240301060100000; the empty fields belong to roles that finished() does not set.
QByteArray indexLine(Tarn::ProductId id)
{
    const QByteArray start = Tarn::toString(id).toLatin1();
    const QByteArray end = Tarn::toString(Tarn::toDateTime(id).addSecs(60)).toLatin1();
    return start + '\t' + end + "\t850.25\t10\t860.25\t\t\t\t\t\t\t2\t\t\t\n";
}

// Only plain files of the top level are listed, so the images folder does not appear, and the sort
// by name lets a test compare with a fixed list.
QStringList files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Ids rise with n, so day(1) is the oldest one for retention, and the pictures lie under the month
// folder 2403. n must be a day of March, 1 to 31.
Tarn::ProductId day(int n)
{
    return Tarn::toProductId(QDateTime(QDate(2024, 3, n), QTime(6, 0), Qt::UTC));
}

// A report folder that stops taking writes and later takes them again: a small tmpfs
// mounted by the test where it may (it fills up), otherwise a folder made read-only.
class FailingFolder
{
public:
    explicit FailingFolder(const QString& path)
        : _path(path)
    {
        // A mount needs an existing folder. If the mount is refused, _mounted stays false and the
        // plain folder is used, with its permissions as the means to fail.
        QDir().mkpath(path);
        _mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FailingFolder()
    {
        // Write permission has to be back before the surrounding QTemporaryDir deletes the tree.
        recover();
        // MNT_DETACH takes the mount out of the tree at once, even if a file in it were still
        // open. QTemporaryDir can remove the folder only when nothing is mounted on it.
        if (_mounted)
            ::umount2(QFile::encodeName(_path).constData(), MNT_DETACH);
    }

    // Root writes into read-only folders all the same: without a mount there is no way.
    bool usable() const { return _mounted || ::geteuid() != 0; }
    QString kind() const { return _mounted ? QStringLiteral("a full tmpfs") : QStringLiteral("a read-only folder"); }

    void fail()
    {
        if (!_mounted) {
            // Without write permission no entry can be made, renamed or removed in the folder, but
            // a file that is open already can still be written.
            QFile::setPermissions(_path, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        QFile filler(_path + QStringLiteral("/filler"));
        // Unbuffered, so that each write() reports at once what the file system took. With a
        // buffer the loop could see success after the tmpfs is full.
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(4096, 'f');
        // Ends at the first block that does not fit whole: with 256k and blocks of 4096 bytes,
        // after 64 at the latest. The filler is closed on return but keeps the space until
        // recover() removes it.
        while (filler.write(block) == block.size()) {
        }
    }
    // May be called twice: the destructor calls it once more after the test did.
    void recover()
    {
        if (_mounted)
            QFile::remove(_path + QStringLiteral("/filler"));
        else
            QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QString _path;
    bool _mounted = false;
};

// count defects numbered from first, numbers only (no images).
QList<TarnImageObservation> numberedDefects(Tarn::ProductId product, int first, int count)
{
    QList<TarnImageObservation> defects;
    for (int i = first; i < first + count; ++i) {
        TarnImageObservation defect = makeDefect(product, i, false);
        // The level has to be set, because a defect without one is stored with its picture, as
        // defect 3 in productWithDefectsOfEveryStorageLevel() shows. Pictures would take up the
        // small tmpfs as well.
        defect.setData(Tarn::StorageLevelRole, JivVariant(int(Tarn::NumericalDataStored)));
        defects.append(defect);
    }
    return defects;
}

} // namespace

class TestTarnTextFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void properties();
    void productWithDefectsOfEveryStorageLevel();
    void productWithoutDefects();
    void retentionRemovesTheOldestProductWithItsImages();
    void everyPictureHasItsLineAfterAStop_data();
    void everyPictureHasItsLineAfterAStop();
    void productFinishedTwiceUnderOneId();
    void maxFilesZeroKeepsOnlyTheFinishedProductsLine();
    void maxLines_data();
    void maxLines();
    void stopInTheMiddleOfAProduct();
    void stopWithoutProductWritesNothing();
    void framesWithoutIds();
    void defectFileThatCannotBeOpened();
    void folderThatFailsForAWhileTearsNoLineAndLosesNoProduct();
    void productCodeSlot();
    void productIdOfAnUnknownType();
};

void TestTarnTextFileWriter::properties()
{
    TarnTextFileWriter writer;
    QCOMPARE(writer.property("maxFiles").toInt(), 10);
    QCOMPARE(writer.property("maxLines").toInt(), 65536);
    QCOMPARE(writer.property("path").toString(), QString());
    QCOMPARE(writer.property("databaseUri").toString(), QStringLiteral("file://"));
    QVERIFY(writer.setProperty("path", QStringLiteral("/data/reports")));
    // The writer keeps its path with a trailing slash and adds one where it is absent, while
    // TarnReportFolder::path() returns it without.
    QCOMPARE(writer.path(), QStringLiteral("/data/reports/"));
    QCOMPARE(writer.databaseUri(), QStringLiteral("file:///data/reports/"));
    // A slash that is there already is not doubled, and a relative path stays relative.
    writer.setPath(QStringLiteral("rel/"));
    QCOMPARE(writer.path(), QStringLiteral("rel/"));
    QCOMPARE(writer.protectionLevel("path"), 2);
    QCOMPARE(QByteArray(writer.jivMetaObject()->className), QByteArray("TarnTextFileWriter"));
    QCOMPARE(writer.inputNames(), QStringList({QStringLiteral("product id"), QStringLiteral("observation")}));
    QCOMPARE(writer.input(QStringLiteral("observation"))->groupId(), 1);
}

void TestTarnTextFileWriter::productWithDefectsOfEveryStorageLevel()
{
    QTemporaryDir root;
    WriterGraph graph(root.path());
    Jiv::LogCapture log;
    graph.start();

    const Tarn::ProductId product = productA();
    // Seven defects follow, with the indexes 0 to 6, for the ways a level or a class can be given.
    // Lines are expected for 1, 2, 3, 4 and 6, pictures for 2, 3 and 4.
    TarnImageObservation discarded = makeDefect(product, 0);
    discarded.setData(Tarn::StorageLevelRole, JivVariant(int(Tarn::Discarded)));
    TarnImageObservation numbersOnly = makeDefect(product, 1);
    numbersOnly.setData(Tarn::StorageLevelRole, JivVariant(int(Tarn::NumericalDataStored)));
    TarnImageObservation withImage = makeDefect(product, 2);
    withImage.setData(Tarn::StorageLevelRole, JivVariant(int(Tarn::NumericalDataAndImageStored)));
    // No level at all is treated like the picture level, so this defect gets both a line and a
    // picture.
    const TarnImageObservation noLevel = makeDefect(product, 3, false);
    TarnImageObservation doubleLevel = makeDefect(product, 4);
    doubleLevel.setData(Tarn::StorageLevelRole, JivVariant(0.0)); // not an int: level 2
    // Without a classification the defect is left out altogether: 5 has neither line nor picture.
    TarnImageObservation unclassified = makeDefect(product, 5);
    unclassified.setData(Tarn::ClassificationRole, JivVariant());
    // A plain location brings no picture. Of the role fields only its class is filled, which is
    // why its expected line is written out below instead of coming from defectLine().
    TarnLocationObservation location(100, 200, 4, 4);
    location.setProductId(product);
    location.setIndex(6);
    location.setTime(Tarn::toDateTime(product));
    location.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 1, {3})));
    TarnSideEdgeObservation edge;
    // A width that would stand out: the finished product brings its own 850.25, and 999 must not
    // reach the index.
    edge.setMmImageWidth(999.0);

    graph.id(product);
    graph.begin();
    for (const TarnImageObservation& defect : {discarded, numbersOnly, withImage, noLevel, doubleLevel, unclassified})
        graph.send(defect);
    graph.send(location, Tarn::LocationObservation);
    graph.send(edge, Tarn::SideEdgeObservation);
    graph.send(TarnProductObservation(day(1)), Tarn::ProductObservation); // unfinished: ignored
    graph.send(WriterGraph::finished(product, QStringLiteral("R-1")), Tarn::ProductObservation);
    graph.end();
    // Nothing is read before the stop, because the pictures are written by a thread of their own.
    graph.stop();
    QCOMPARE(graph.errors, QStringList());
    QCOMPARE(baseMessages(log), QStringList());

    const QString id = Tarn::toString(product);
    // No unknown_defects.txt is left over: the defect file has taken the product's name.
    QCOMPARE(files(root.path()), QStringList({id + QStringLiteral("_code.txt"), id + QStringLiteral("_defects.txt"),
                                              QStringLiteral("index.txt")}));
    QCOMPARE(readAll(root.path() + QLatin1Char('/') + id + QStringLiteral("_defects.txt")),
             defectHeader + defectLine(numbersOnly) + defectLine(withImage) + defectLine(noLevel)
                 + defectLine(doubleLevel) + Tarn::toString(product).toLatin1()
                 + "\t6\t100.0\t200.0\t[3]\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n");
    QCOMPARE(readAll(root.path() + QLatin1Char('/') + id + QStringLiteral("_code.txt")), QByteArray("R-1"));
    // One line only: the stop after a finished product adds none, and neither does the unfinished
    // day(1).
    QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")), indexHeader + indexLine(product));

    // The images of level 2 only, each as the store writes it.
    const QString images = root.path() + QStringLiteral("/images/2401/") + id;
    // 2401 is the year and month of the product id, and each picture is named after the index of
    // its defect.
    QCOMPARE(files(images), QStringList({QStringLiteral("2.png"), QStringLiteral("3.png"), QStringLiteral("4.png")}));
    TarnImageObservation stored;
    stored.setProductId(product);
    stored.setIndex(2);
    // Product id, index and URI together lead image() to the file, so all three are set before the
    // first call.
    stored.setImageUri(QStringLiteral("file://") + root.path() + QStringLiteral("/images/"));
    QVERIFY(stored.image().value<JivMatrix<uchar>>() == withImage.image().value<JivMatrix<uchar>>());
    QVERIFY(stored.roiMask() == withImage.roiMask());
    QCOMPARE(pngTexts(readAll(images + QStringLiteral("/2.png"))).value(QStringLiteral("1")), QStringLiteral("2"));
}

void TestTarnTextFileWriter::productWithoutDefects()
{
    QTemporaryDir root;
    WriterGraph graph(root.path());
    graph.start();
    graph.product(productA(), {});
    graph.stop();
    const QString id = Tarn::toString(productA());
    // The defect file is made even for a product without defects and then holds the header alone.
    // Retention goes by these files, so such a product takes a place like any other.
    QCOMPARE(readAll(root.path() + QLatin1Char('/') + id + QStringLiteral("_defects.txt")), defectHeader);
    QCOMPARE(readAll(root.path() + QLatin1Char('/') + id + QStringLiteral("_code.txt")), QByteArray());
    QVERIFY(QFile::exists(root.path() + QLatin1Char('/') + id + QStringLiteral("_code.txt")));
    QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")), indexHeader + indexLine(productA()));
    // The images folder appears only when there is a picture to store.
    QVERIFY(!QFileInfo::exists(root.path() + QStringLiteral("/images")));
}

void TestTarnTextFileWriter::retentionRemovesTheOldestProductWithItsImages()
{
    QTemporaryDir root;
    WriterGraph graph(root.path());
    graph.writer()->setMaxFiles(2);
    graph.start();
    graph.product(day(1), {makeDefect(day(1), 0)}, QStringLiteral("C1"));
    const QString firstImages = root.path() + QStringLiteral("/images/2403/") + Tarn::toString(day(1));
    // Waits until the picture is on disk. Otherwise its absence later could simply mean that it
    // had not been written yet.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(firstImages + QStringLiteral("/0.png")), 10000);
    graph.product(day(2), {makeDefect(day(2), 0)});
    // The third end makes three defect files against a limit of two, so day 1 goes: defect file,
    // code file, index line and picture folder.
    graph.product(day(3), {makeDefect(day(3), 0)});
    // The image folder goes through the image writer thread, while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(firstImages), 10000);
    graph.stop();

    const QString second = Tarn::toString(day(2));
    const QString third = Tarn::toString(day(3));
    QCOMPARE(files(root.path()), QStringList({second + QStringLiteral("_code.txt"), second + QStringLiteral("_defects.txt"),
                                              third + QStringLiteral("_code.txt"), third + QStringLiteral("_defects.txt"),
                                              QStringLiteral("index.txt")}));
    QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")), indexHeader + indexLine(day(2)) + indexLine(day(3)));
    QVERIFY(QFile::exists(root.path() + QStringLiteral("/images/2403/") + third + QStringLiteral("/0.png")));
}

void TestTarnTextFileWriter::everyPictureHasItsLineAfterAStop_data()
{
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<bool>("stopInAProduct");
    QTest::addColumn<int>("keptLines");
    // Three products of three defects each; the product that ends at the stop (twelve
    // defects, whose pictures keep the image writer busy as it stops) prunes the oldest
    // one kept.
    QTest::newRow("2 kept, stop between products") << 2 << false << 6;
    // Day 3 remains with three lines and day 4 with twelve.
    QTest::newRow("2 kept, stop in the fourth") << 2 << true << 15;
    // Day 4 remains alone.
    QTest::newRow("1 kept, stop in the fourth") << 1 << true << 12;
}

// After a run the folder holds a picture for every defect line of the products it
// keeps, and no other: the pictures of pruned products go with them, those of the
// products pruned at the stop included, and no picture of a kept product is missing.
void TestTarnTextFileWriter::everyPictureHasItsLineAfterAStop()
{
    QFETCH(int, maxFiles);
    QFETCH(bool, stopInAProduct);
    QFETCH(int, keptLines);
    QTemporaryDir root;
    WriterGraph graph(root.path());
    graph.writer()->setMaxFiles(maxFiles);
    graph.start();
    for (int n = 1; n <= 3; ++n)
        graph.product(day(n), {makeDefect(day(n), 0), makeDefect(day(n), 1), makeDefect(day(n), 2)});
    // The frame stays open and no finished observation comes, so the stop itself has to close day
    // 4 and prune for it.
    if (stopInAProduct) {
        graph.id(day(4));
        graph.begin();
        for (int index = 0; index < 12; ++index)
            graph.send(makeDefect(day(4), index));
    }
    graph.stop();

    // "<product id>/<index>.png" for every line of every defect file kept ...
    QStringList lines;
    for (const QString& name : QDir(root.path()).entryList({QStringLiteral("*_defects.txt")}, QDir::Files, QDir::Name)) {
        // The first 17 characters of the name are the product id. A leftover unknown_defects.txt
        // with lines would give names that match no picture and so fail the comparison.
        const QString id = name.left(17);
        // The piece after the last LF is empty and the header starts with #, so both are skipped.
        // Field 1 of a line is the index of the defect.
        for (const QByteArray& line : readAll(root.path() + QLatin1Char('/') + name).split('\n'))
            if (!line.isEmpty() && !line.startsWith('#'))
                lines.append(id + QLatin1Char('/') + QString::fromLatin1(line.split('\t').value(1)) + QStringLiteral(".png"));
    }
    // ... and for every picture in the image store.
    QStringList pictures;
    const QString images = root.path() + QStringLiteral("/images/");
    QDirIterator it(images, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // 2403/20240303060000000/0.png becomes 20240303060000000/0.png, the form used for the
        // lines.
        pictures.append(path.mid(images.size() + 5)); // after the month folder "yyMM/"
    }
    // The iterator promises no order, and as text 10.png comes before 2.png, so both lists are
    // sorted in the same way before they are compared.
    lines.sort();
    pictures.sort();
    QCOMPARE(pictures, lines);
    // Keeps the test from passing with two empty lists, or with the wrong number of products kept.
    QCOMPARE(lines.size(), keptLines);
}

void TestTarnTextFileWriter::productFinishedTwiceUnderOneId()
{
    QTemporaryDir root;
    WriterGraph graph(root.path());
    graph.start();
    const TarnImageObservation first = makeDefect(productA(), 0);
    // A different index tells the line of the second run from that of the first.
    const TarnImageObservation again = makeDefect(productA(), 1);
    graph.product(productA(), {first});
    graph.product(productA(), {again});
    graph.stop();
    const QString id = Tarn::toString(productA());
    // The second file cannot take the name of the first: its lines stay in the unknown file.
    QCOMPARE(readAll(root.path() + QLatin1Char('/') + id + QStringLiteral("_defects.txt")), defectHeader + defectLine(first));
    QCOMPARE(readAll(root.path() + QStringLiteral("/unknown_defects.txt")), defectHeader + defectLine(again));
    // The two ends are not merged: the old line is kept because its id is retained, and the new
    // one is added after it.
    QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")), indexHeader + indexLine(productA()) + indexLine(productA()));
}

void TestTarnTextFileWriter::maxFilesZeroKeepsOnlyTheFinishedProductsLine()
{
    QTemporaryDir root;
    WriterGraph graph(root.path());
    // With nothing retained, each rewrite of the index starts from the header alone, so the line
    // of day 1 disappears when day 2 ends.
    graph.writer()->setMaxFiles(0);
    Jiv::LogCapture log;
    graph.start();
    graph.product(day(1), {makeDefect(day(1), 0, false)}, QStringLiteral("C1"));
    graph.product(day(2), {makeDefect(day(2), 0, false)}, QStringLiteral("C2"));
    graph.stop();
    QCOMPARE(baseMessages(log), QStringList());
    // Every defect file goes at each end, the finished product's own included; its code
    // file is written after the removal, and the index holds its line alone. Retention
    // goes by defect files, so the code files written after them stay.
    const QString first = Tarn::toString(day(1));
    const QString second = Tarn::toString(day(2));
    QCOMPARE(files(root.path()), QStringList({first + QStringLiteral("_code.txt"), second + QStringLiteral("_code.txt"),
                                              QStringLiteral("index.txt")}));
    QCOMPARE(readAll(root.path() + QLatin1Char('/') + second + QStringLiteral("_code.txt")), QByteArray("C2"));
    QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")), indexHeader + indexLine(day(2)));
}

void TestTarnTextFileWriter::maxLines_data()
{
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("warned");
    // Of five defects the fourth and the fifth are left out.
    QTest::newRow("limit reached") << 3 << 3 << true;
    QTest::newRow("below the limit") << 6 << 5 << false;
    // A limit of zero counts as switched off: all five defects are left out without a message.
    QTest::newRow("zero stores nothing") << 0 << 0 << false;
}

void TestTarnTextFileWriter::maxLines()
{
    QFETCH(int, maxLines);
    QFETCH(int, lines);
    QFETCH(bool, warned);
    QTemporaryDir root;
    WriterGraph graph(root.path());
    graph.writer()->setMaxLines(maxLines);
    Jiv::LogCapture log;
    graph.start();
    QList<TarnImageObservation> defects;
    for (int i = 0; i < 5; ++i) {
        defects.append(makeDefect(productA(), i));
        // Level 1 stores the numbers without a picture, so the limit on lines is tested alone.
        defects.last().setData(Tarn::StorageLevelRole, JivVariant(1));
    }
    graph.product(productA(), defects);
    graph.product(productB(), {defects.first()}); // the count starts again
    graph.stop();
    QByteArray expected = defectHeader;
    for (int i = 0; i < lines; ++i)
        expected += defectLine(defects[i]);
    QCOMPARE(readAll(root.path() + QLatin1Char('/') + Tarn::toString(productA()) + QStringLiteral("_defects.txt")), expected);
    // One message although two defects were left out, and none for the second product, whose
    // single defect is within the limit.
    QCOMPARE(baseMessages(log), warned ? QStringList{QStringLiteral("Maximum number of defects reached on product 20240115083000123.")}
                                       : QStringList());
    // The defect sent here was made for productA(), so the lines are only counted: header plus
    // one, or the header alone when the limit is zero.
    const QByteArray next = readAll(root.path() + QLatin1Char('/') + Tarn::toString(productB()) + QStringLiteral("_defects.txt"));
    QCOMPARE(next.count('\n'), maxLines > 0 ? 2 : 1);
}

void TestTarnTextFileWriter::stopInTheMiddleOfAProduct()
{
    TestClock clock;
    // A product cut off by the stop ends at the current time, so the clock has to be fixed:
    // 09:00:00.250 becomes 20240115090000250 in the index.
    clock.setDateTimeUtc(QDateTime(QDate(2024, 1, 15), QTime(9, 0, 0, 250), Qt::UTC));
    QTemporaryDir root;
    WriterGraph graph(root.path());
    graph.start();
    TarnSideEdgeObservation edge;
    // 2469 * 0.5 = 1234.5. As no finished product observation follows, the width in the index
    // comes from this side edge.
    edge.setXResolution(0.5);
    edge.setImageWidth(2469); // 1234.5 mm
    const TarnImageObservation defect = makeDefect(productA(), 0);
    graph.id(productA());
    graph.begin();
    graph.send(edge, Tarn::SideEdgeObservation);
    graph.send(defect);
    // The frame is still open. The stop has to end the product itself: it adds the index line and
    // gives the defect file its final name.
    graph.stop();
    const QString id = Tarn::toString(productA());
    // Both edges are written as 0, and the defect count stays empty although one defect line was
    // stored. These values come with a finished product observation, which is absent here.
    QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")),
             indexHeader + id.toLatin1() + "\t20240115090000250\t1234.5\t0\t0\t\t\t\t\t\t\t\t\t\t\n");
    QCOMPARE(readAll(root.path() + QLatin1Char('/') + id + QStringLiteral("_defects.txt")), defectHeader + defectLine(defect));
    // The image queued before the stop is drained.
    QVERIFY(QFile::exists(root.path() + QStringLiteral("/images/2401/") + id + QStringLiteral("/0.png")));
}

void TestTarnTextFileWriter::stopWithoutProductWritesNothing()
{
    QTemporaryDir root;
    WriterGraph graph(root.path());
    graph.start();
    graph.stop();
    // Without a product there is no defect file, and no index is made either, not even one with
    // its header alone.
    QCOMPARE(files(root.path()), QStringList());
}

void TestTarnTextFileWriter::framesWithoutIds()
{
    QTemporaryDir root;
    WriterGraph graph(root.path(), false);
    graph.start();
    const TarnImageObservation defect = makeDefect(Tarn::invalidProductId, 0, true);
    graph.begin();
    graph.send(defect);
    graph.end();
    graph.stop();
    // No id, so no code file named after the invalid one.
    QCOMPARE(files(root.path()), QStringList({QStringLiteral("index.txt"), QStringLiteral("unknown_defects.txt")}));
    // Defect lines go to the unknown file until a product's end renames it. With no id to take a
    // name from, they stay there.
    QCOMPARE(readAll(root.path() + QStringLiteral("/unknown_defects.txt")), defectHeader + defectLine(defect));
    // Start and end are empty for the invalid id, and the width is nan because neither a side edge
    // nor a product observation gave one.
    QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")), indexHeader + "\t\tnan\t0\t0\t\t\t\t\t\t\t\t\t\t\n");
}

void TestTarnTextFileWriter::defectFileThatCannotBeOpened()
{
    QTemporaryDir root;
    // This folder is never made, and the writer must not make it either, as the check after the
    // stop shows.
    const QString missing = root.path() + QStringLiteral("/missing");
    WriterGraph graph(missing);
    Jiv::LogCapture log;
    graph.start();
    graph.product(productA(), {makeDefect(productA(), 0)});
    graph.stop();
    // The outage is logged once when it starts and once at the stop, with what it cost.
    QCOMPARE(baseMessages(log), QStringList({QStringLiteral("Cannot open %1/unknown_defects.txt for writing.").arg(missing),
                                             QStringLiteral("Not stored in %1: 1 defect lines, 1 products.").arg(missing)}));
    QCOMPARE(log.count("TarnBase", QtCriticalMsg), 2);
    QVERIFY(!QFileInfo::exists(missing));
    // The three counters are kept apart. The picture is counted as lost too, though the message at
    // the stop names only defect lines and products.
    QCOMPARE(graph.writer()->property("lostDefects").toLongLong(), 1);
    QCOMPARE(graph.writer()->property("lostProducts").toLongLong(), 1);
    QCOMPARE(graph.writer()->property("lostImages").toLongLong(), 1);
}

void TestTarnTextFileWriter::folderThatFailsForAWhileTearsNoLineAndLosesNoProduct()
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/reports");
    // Declared before the graph, so that on leaving the test the graph has stopped before the
    // tmpfs is unmounted.
    FailingFolder folder(path);
    if (!folder.usable())
        QSKIP("running as root without the right to mount a tmpfs: no folder can be made to fail");
    // The two kinds of failure behave differently, so the output tells which one this run has
    // tested.
    qInfo("The report folder fails as %s.", qPrintable(folder.kind()));
    WriterGraph graph(path);
    Jiv::LogCapture log;
    graph.start();

    // Keeps what was sent for each product, as the measure for the files at the end.
    QMap<Tarn::ProductId, QList<TarnImageObservation>> sent;
    auto product = [&](int n, int defects) {
        sent[day(n)] = numberedDefects(day(n), 0, defects);
        graph.product(day(n), sent[day(n)], QStringLiteral("C%1").arg(n));
    };
    // A product of count defects during which change() comes after the first before.
    auto productWithChange = [&](int n, int count, int before, const std::function<void()>& change) {
        sent[day(n)] = numberedDefects(day(n), 0, count);
        graph.id(day(n));
        graph.begin();
        for (int i = 0; i < count; ++i) {
            // change() runs just before the defect with that number: with before = 3, the defects
            // 0, 1 and 2 have been sent by then.
            if (i == before)
                change();
            graph.send(sent[day(n)][i]);
        }
        graph.send(WriterGraph::finished(day(n), QStringLiteral("C%1").arg(n)), Tarn::ProductObservation);
        graph.end();
    };
    // The folder fails in the middle of a product, whose file is open: a line that does
    // not fit any more must not stay in part.
    productWithChange(1, 203, 3, [&] { folder.fail(); });
    // Days 2 and 3 fall wholly into the outage. They may lose defect lines, but a defect file with
    // its header, a code file and an index line are still expected of them in the end.
    product(2, 200);
    product(3, 5);
    // The folder comes back in the middle of a product.
    productWithChange(4, 100, 50, [&] { folder.recover(); });
    // Comes wholly after the recovery and so must be complete.
    product(5, 3);
    graph.stop();

    // Every defect file holds the header and whole lines of its defects, in order.
    qint64 stored = 0;
    qint64 total = 0;
    for (auto entry = sent.cbegin(); entry != sent.cend(); ++entry) {
        const QString name = path + QLatin1Char('/') + Tarn::toString(entry.key()) + QStringLiteral("_defects.txt");
        const QByteArray content = readAll(name);
        QVERIFY2(content.startsWith(defectHeader), qPrintable(name));
        QByteArray expected = defectHeader;
        // The position up to which the file is accounted for, at first the end of the header.
        qsizetype at = defectHeader.size();
        // Each defect sent is looked for at the current position. If its line is there, at moves
        // past it; if not, the defect counts as not stored and the position stays. The indexes
        // differ, so no line can be taken for another. In a file with the defects 0, 1 and 7, at
        // moves three times.
        for (const TarnImageObservation& defect : entry.value()) {
            const QByteArray line = defectLine(defect);
            if (content.mid(at, line.size()) == line) {
                at += line.size();
                ++stored;
            }
        }
        // Only if at has reached the end does the file consist of whole lines in the order sent.
        // Half a line matches no defect, so at would stop in front of it and leave bytes over.
        QVERIFY2(at == content.size(), qPrintable(name + QStringLiteral(": torn or foreign bytes at %1").arg(at)));
        // Over the five products this adds up to 203 + 200 + 5 + 100 + 3 = 511 defects.
        total += entry.value().size();
    }
    // What is missing is what was counted as lost; the days before and after lost nothing.
    QCOMPARE(graph.writer()->lostDefects(), total - stored);
    // Shows that the outage really took effect. Without any loss the comparison before it would
    // prove little.
    QVERIFY(graph.writer()->lostDefects() > 0);
    // Header plus three lines, so day 5 was stored in full.
    QCOMPARE(readAll(path + QLatin1Char('/') + Tarn::toString(day(5)) + QStringLiteral("_defects.txt")).count('\n'), 4);
    // Every product in the index, once, and with its code.
    QByteArray index = indexHeader;
    for (int n = 1; n <= 5; ++n)
        index += indexLine(day(n));
    // The index lines that could not be written during the outage are made up for later, in the
    // order of the products.
    QCOMPARE(readAll(path + QStringLiteral("/index.txt")), index);
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(readAll(path + QLatin1Char('/') + Tarn::toString(day(n)) + QStringLiteral("_code.txt")),
                 QStringLiteral("C%1").arg(n).toLatin1());
    // Defect lines may be lost, a product may not. Unlike in defectFileThatCannotBeOpened(), the
    // folder is back before the stop.
    QCOMPARE(graph.writer()->lostProducts(), qint64(0));
    // Each defect file has taken the name of its product, those of the outage included.
    QVERIFY(!QFile::exists(path + QStringLiteral("/unknown_defects.txt")));
    // One message when the outage began, one when it ended.
    const QStringList messages = baseMessages(log);
    // Whole products and many defects fail in between, and none of them may add a message of its
    // own.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(log.count("TarnBase", QtCriticalMsg), 1);
    // The closing message has to name the same number of lost lines as the counter. Only its
    // beginning is compared.
    QVERIFY2(messages.last().startsWith(QStringLiteral("Writing to %1 works again; %2 defect lines")
                                            .arg(path)
                                            .arg(graph.writer()->lostDefects())),
             qPrintable(messages.join(QLatin1Char('\n'))));
}

void TestTarnTextFileWriter::productCodeSlot()
{
    QTemporaryDir root;
    WriterGraph graph(root.path());
    // With one file retained, the end of day 2 removes day 1 together with its code file.
    graph.writer()->setMaxFiles(1);
    graph.start();
    graph.product(day(1), {}, QStringLiteral("A-1"));
    graph.product(day(2), {}, QStringLiteral("A-2"));
    const QString code1 = root.path() + QLatin1Char('/') + Tarn::toString(day(1)) + QStringLiteral("_code.txt");
    // Checked at this point because the late call further down creates this very file again.
    QVERIFY(!QFile::exists(code1));
    // The engine's direct call by signature, from its own thread; also for a product
    // that retention removed, and in any state.
    QVERIFY(QMetaObject::invokeMethod(graph.writer(), "setProductCode", Qt::DirectConnection,
                                      Q_ARG(Tarn::ProductId, day(2)), Q_ARG(QString, QStringLiteral("B-7"))));
    // The slot does not ask whether the product is still retained and writes the file anew. The
    // call after it, with the invalid id, writes nothing.
    graph.writer()->setProductCode(day(1), QStringLiteral("late"));
    graph.writer()->setProductCode(Tarn::invalidProductId, QStringLiteral("none"));
    graph.stop();
    // The new code has replaced A-2, and the stop does not bring the old one back.
    QCOMPARE(readAll(root.path() + QLatin1Char('/') + Tarn::toString(day(2)) + QStringLiteral("_code.txt")), QByteArray("B-7"));
    QCOMPARE(readAll(code1), QByteArray("late"));
    // A call by name finds the slot through the text of its parameter types, so the namespace has
    // to be part of the declaration: plain ProductId would not match.
    QVERIFY(graph.writer()->metaObject()->indexOfSlot("setProductCode(Tarn::ProductId,QString)") >= 0);
    // Two and no more, so the invalid id left no file.
    QCOMPARE(files(root.path()).filter(QStringLiteral("_code.txt")).size(), 2);
}

void TestTarnTextFileWriter::productIdOfAnUnknownType()
{
    QTemporaryDir root;
    WriterGraph graph(root.path());
    graph.start();
    // A product observation on "product id" is no id: the pass fails, the graph goes on.
    graph.rawId(JivVariant::fromValue(TarnProductObservation(day(1)), Tarn::ProductObservation));
    // Read right after the emit and before the next product: the error has to arrive with the pass
    // that failed, and only once.
    QCOMPARE(graph.errors.size(), 1);
    QVERIFY2(graph.errors.first().contains(QStringLiteral("product id")), qPrintable(graph.errors.first()));
    graph.product(day(2), {});
    graph.stop();
    // The refused value leaves no trace in the index, and the product after it is stored as usual.
    QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")), indexHeader + indexLine(day(2)));
}

QTEST_GUILESS_MAIN(TestTarnTextFileWriter)
#include "tst_tarntextfilewriter.moc"
