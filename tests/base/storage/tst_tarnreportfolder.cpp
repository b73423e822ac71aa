// The report text files: the exact bytes of their lines, the products the folder retains,
// and the replacement of the index and the code files (complete or not at all).
#include "tests/base/storage/storagetestsupport.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "base/storage/tarnreportfolder.h"
#include "base/storage/tarnreportformat.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <thread>

using namespace StorageTest;

namespace {

// A failed QVERIFY returns from this helper alone, so the calling test goes on with the failure
// recorded. WriteOnly also truncates, which lets a test overwrite an index.txt written by an
// earlier step.
void touch(const QString& path, const QByteArray& content = QByteArray())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The zero-padded day gives ids of 17 digits whose text order is their age order: day 3 becomes
// 20240103080000000. The retention rows depend on that order.
QString idText(int day)
{
    return QStringLiteral("202401") + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')) + QStringLiteral("080000000");
}

// The id fills both the start and the end column and is the only thing that differs between lines,
// so an expected index can be put together from ids alone.
QByteArray productLine(const QString& id)
{
    return id.toLatin1() + "\t" + id.toLatin1() + "\t1\t0\t0\t\t\t\t\t\t\t\t\t\t\n";
}

} // namespace

// The tests share no members. Each one that touches the disk works in a QTemporaryDir of its own,
// so their order does not matter.
class TestTarnReportFolder : public QObject
{
    Q_OBJECT

private slots:
    void headers();
    void defectLine_data();
    void defectLine();
    void defectLineIsLatin1WithAllFields();
    void indexLine_data();
    void indexLine();
    void retention_data();
    void retention();
    void indexKeepsRetainedLinesAndAddsTheFinishedProduct();
    void indexIsNotReplacedWhenItCannotBeRewrittenWhole_data();
    void indexIsNotReplacedWhenItCannotBeRewrittenWhole();
    void codeFile();
    void codeFileThatCannotBeWrittenLeavesTheOldOne();
    void codeFilesOfOneProductFromTwoThreads();
    void removingAMissingFileIsQuiet();
    void folderWithoutPathIsTheWorkingFolder();
};

void TestTarnReportFolder::headers()
{
    // The other expectations build on the same two constants, so a changed header fails here first
    // and shows the cause.
    QCOMPARE(TarnReportFormat::defectHeader(), defectHeader);
    QCOMPARE(TarnReportFormat::indexHeader(), indexHeader);
}

void TestTarnReportFolder::defectLine_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<uint>("y");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<QByteArray>("position");
    // A position is the coordinate times the resolution, with one decimal: 1234 * 0.01 = 12.34
    // gives 12.3.
    QTest::newRow("one decimal") << 1234 << 1234u << 0.01 << QByteArray("12.3\t12.3");
    // -6 * 0.01 = -0.06 rounds to -0.1, and a zero y keeps its decimal as 0.0.
    QTest::newRow("negative x rounds away") << -6 << 0u << 0.01 << QByteArray("-0.1\t0.0");
    // Large positions stay in plain digits and do not take the exponent form that the index uses
    // for widths.
    QTest::newRow("whole millimetres") << 850 << 4000000u << 1.0 << QByteArray("850.0\t4000000.0");
}

void TestTarnReportFolder::defectLine()
{
    QFETCH(int, x);
    QFETCH(uint, y);
    QFETCH(double, resolution);
    QFETCH(QByteArray, position);
    TarnLocationObservation defect(x, y, 4, 4);
    defect.setXResolution(resolution);
    defect.setYResolution(resolution);
    defect.setTime(Tarn::toDateTime(productA()));
    defect.setIndex(17);
    // The role values cover three kinds: a matrix is written in brackets with spaces between its
    // values, a double with four decimals, an int as it is.
    defect.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 2, {3, 5})));
    defect.setData(Tarn::DefectContrastRole, JivVariant(-2.5));
    defect.setData(Tarn::DistanceToRightLaneEdgeRole, JivVariant(7));
    // A role that is not set still leaves its empty field, so the 7 stays in the last column
    // whatever else is absent.
    QCOMPARE(TarnReportFormat::defectLine(defect),
             "20240115083000123\t17\t" + position + "\t[3 5]\t\t\t-2.5000\t\t\t\t\t\t\t\t\t\t\t7\n");
}

void TestTarnReportFolder::defectLineIsLatin1WithAllFields()
{
    TarnLocationObservation defect(0, 0, 1, 1);
    // A null time and no index: empty and -1.
    defect.setData(Tarn::LaneIndexRole, JivVariant(QString::fromUtf8("é \xe2\x82\xac\t\"q\"")));
    defect.setData(Tarn::StorageLevelRole, JivVariant(1)); // not a column
    const QByteArray line = TarnReportFormat::defectLine(defect);
    // The é has a Latin-1 byte, e9, while the euro sign has none and becomes a question mark. A
    // string value is put in quotes, and quotes inside it are left as they are.
    QCOMPARE(line, QByteArray("\t-1\t0.0\t0.0\t\t\"\xe9 ?\t\"q\"\"\t\t\t\t\t\t\t\t\t\t\t\t\t\n"));
    // Nothing is escaped, so a TAB inside a string adds a field; without it there are 19.
    QCOMPARE(line.count('\t'), 19);
    // 18 tabs separate 19 fields. Code that splits these lines can count on that number only while
    // no string value holds a tab.
    QCOMPARE(TarnReportFormat::defectLine(TarnLocationObservation(0, 0, 1, 1)).count('\t'), 18);
}

void TestTarnReportFolder::indexLine_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("850.25") << 850.25 << QByteArray("850.25");
    QTest::newRow("900") << 900.0 << QByteArray("900");
    // Widths have six significant digits, so 1234.5678 is rounded to 1234.57.
    QTest::newRow("six digits") << 1234.5678 << QByteArray("1234.57");
    // Eight digits before the point do not fit into six, so the width turns to the exponent form.
    QTest::newRow("exponent") << 12345678.0 << QByteArray("1.23457e+07");
    QTest::newRow("never set") << std::nan("") << QByteArray("nan");
}

void TestTarnReportFolder::indexLine()
{
    QFETCH(double, width);
    QFETCH(QByteArray, text);
    TarnProductObservation product(productA());
    product.setTime(Tarn::toDateTime(productA()));
    product.setEndTime(Tarn::toDateTime(productB()));
    product.setWidth(width);
    product.setLeftEdge(12.5);
    product.setRightEdge(862.75);
    product.setDefectCount(4);
    product.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 1, {2})));
    product.setData(Tarn::RightSafetyMarginRole, JivVariant(1.5));
    product.setData(Tarn::LeftEdgeMeanRole, JivVariant(12.5)); // a column of its own, not a role column
    // The edges take the six-digit form of the width, while a double role value takes four
    // decimals: 862.75 against 1.5000.
    QCOMPARE(TarnReportFormat::indexLine(product),
             "20240115083000123\t20240201000000000\t" + text + "\t12.5\t862.75\t[2]\t\t\t\t\t\t4\t\t\t1.5000\n");
}

// The limit counts the files named *_defects.txt, and the excess is taken from the front of the
// name order; of the names taken, only product ids are reported. In each row, removed plus
// retained gives the number of products.
void TestTarnReportFolder::retention_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("retained");
    QTest::newRow("within the limit") << 10 << QStringList() << 10 << 0 << 10;
    QTest::newRow("one over") << 11 << QStringList() << 10 << 1 << 10;
    // 12 names against a limit of 10 leave 2 to go. The unknown file sorts behind the digits, so
    // it stays and takes one of the 10 places, which leaves 9 products.
    QTest::newRow("unknown defects take a place") << 11 << QStringList{QStringLiteral("unknown_defects.txt")} << 10 << 2 << 9;
    // 5 names against a limit of 2 leave 3 to go. 0_defects.txt sorts first and uses up one of
    // them without being reported, so 2 products are removed and 1 is retained.
    QTest::newRow("other names count but stay")
        << 3 << QStringList{QStringLiteral("0_defects.txt"), QStringLiteral("zzz_defects.txt")} << 2 << 2 << 1;
    QTest::newRow("zero removes all") << 3 << QStringList() << 0 << 3 << 0;
    QTest::newRow("negative removes all") << 3 << QStringList() << -5 << 3 << 0;
    // Neither the code file nor the folder counts, though both would sort before the products: 2
    // names against a limit of 1 remove 1.
    QTest::newRow("folders and other files are no products")
        << 2 << QStringList{QStringLiteral("20230101000000000_code.txt"), QStringLiteral("dir:20230101000000000_defects.txt")}
        << 1 << 1 << 1;
}

void TestTarnReportFolder::retention()
{
    QFETCH(int, products);
    QFETCH(QStringList, others);
    QFETCH(int, maxFiles);
    QFETCH(int, removed);
    QFETCH(int, retained);
    QTemporaryDir root;
    QStringList ids;
    for (int day = 1; day <= products; ++day)
        ids.append(idText(day));
    // Created newest first: the listing order must not matter.
    for (qsizetype i = ids.size() - 1; i >= 0; --i)
        touch(root.path() + QLatin1Char('/') + ids[i] + QStringLiteral("_defects.txt"));
    // The dir: prefix in the data asks for a folder of that name; mid(4) cuts the prefix off.
    for (const QString& other : others) {
        if (other.startsWith(QLatin1String("dir:")))
            QVERIFY(QDir(root.path()).mkdir(other.mid(4)));
        else
            touch(root.path() + QLatin1Char('/') + other);
    }
    TarnReportFolder folder;
    // The trailing slash is dropped when the path is set, as path() has to come back without it.
    folder.setPath(root.path() + QLatin1Char('/'));
    QCOMPARE(folder.path(), root.path());
    const TarnReportFolder::Retention result = folder.retention(maxFiles);
    // removed is compared as a list, so its order counts, oldest first; retained is a set. Only
    // the returned values are checked, not the disk.
    QCOMPARE(result.removed, ids.mid(0, removed));
    QCOMPARE(result.retained, QSet<QString>(ids.end() - retained, ids.end()));
}

void TestTarnReportFolder::indexKeepsRetainedLinesAndAddsTheFinishedProduct()
{
    QTemporaryDir root;
    // The old index holds the cases of the rewrite: day 1 is not retained, day 2 occurs twice, a
    // second header stands in the middle, and the last line begins with no retained id.
    const QByteArray old = indexHeader + productLine(idText(1)) + productLine(idText(2)) + "#\told header\n"
                           + productLine(idText(3)) + productLine(idText(2)) + "2024\tshort\n";
    touch(root.path() + QStringLiteral("/index.txt"), old);
    TarnReportFolder folder;
    folder.setPath(root.path());
    Jiv::LogCapture log;
    // The finished product, day 4, is not in the retained set; its line is added regardless. The
    // old lines of days 2 and 3 survive in their order, the duplicate included.
    QVERIFY(folder.writeIndex({idText(2), idText(3)}, productLine(idText(4))));
    QCOMPARE(baseMessages(log), QStringList());
    QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")),
             indexHeader + productLine(idText(2)) + productLine(idText(3)) + productLine(idText(2))
                 + productLine(idText(4)));
    QVERIFY(!QFile::exists(root.path() + QStringLiteral("/index.part")));

    // A first index, and a damaged last line that lost its LF.
    QTemporaryDir fresh;
    folder.setPath(fresh.path());
    QVERIFY(folder.writeIndex({}, productLine(idText(1))));
    QCOMPARE(readAll(fresh.path() + QStringLiteral("/index.txt")), indexHeader + productLine(idText(1)));
    // chopped(1) takes the LF off. If the rewrite did not restore it, the next product's line
    // would be joined to this one.
    touch(fresh.path() + QStringLiteral("/index.txt"), indexHeader + productLine(idText(1)).chopped(1));
    QVERIFY(folder.writeIndex({idText(1)}, productLine(idText(2))));
    QCOMPARE(readAll(fresh.path() + QStringLiteral("/index.txt")),
             indexHeader + productLine(idText(1)) + productLine(idText(2)));
}

void TestTarnReportFolder::indexIsNotReplacedWhenItCannotBeRewrittenWhole_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("message");
    QTest::newRow("old index unreadable") << QStringLiteral("index.txt") << QStringLiteral("Cannot open %1/index.txt for reading.");
    QTest::newRow("part file cannot be made") << QStringLiteral("index.part")
                                              << QStringLiteral("Cannot open %1/index.part for writing.");
}

void TestTarnReportFolder::indexIsNotReplacedWhenItCannotBeRewrittenWhole()
{
    QFETCH(QString, blocked);
    QFETCH(QString, message);
    QTemporaryDir root;
    // A folder in the file's place cannot be opened as a file, not even by root.
    QVERIFY(QDir(root.path()).mkdir(blocked));
    const QByteArray old = indexHeader + productLine(idText(1));
    // When index.txt itself is the folder there is no old content to write or compare, only the
    // check that no index.part is left.
    if (blocked != QLatin1String("index.txt"))
        touch(root.path() + QStringLiteral("/index.txt"), old);
    TarnReportFolder folder;
    folder.setPath(root.path());
    Jiv::LogCapture log;
    QVERIFY(!folder.writeIndex({idText(1)}, productLine(idText(2))));
    QCOMPARE(baseMessages(log), QStringList{message.arg(root.path())});
    // A failed rewrite is a warning here; the critical messages about an outage come from the
    // writer that uses this folder.
    QCOMPARE(log.count("TarnBase", QtWarningMsg), 1);
    if (blocked != QLatin1String("index.txt"))
        QCOMPARE(readAll(root.path() + QStringLiteral("/index.txt")), old);
    else
        QVERIFY(!QFile::exists(root.path() + QStringLiteral("/index.part")));
}

void TestTarnReportFolder::codeFile()
{
    QTemporaryDir root;
    TarnReportFolder folder;
    folder.setPath(root.path());
    const QString path = root.path() + QStringLiteral("/20240115083000123_code.txt");
    folder.writeCodeFile(productA(), QString::fromUtf8("Rolle-Ä7"));
    // Code files are UTF-8, unlike the Latin-1 report lines: Ä takes the two bytes c3 84. The
    // literal is split before the 7 because the hex escape would swallow that digit.
    QCOMPARE(readAll(path), QByteArray("Rolle-\xc3\x84" "7"));
    // A null code still gives a file, now empty, in place of the earlier one.
    folder.writeCodeFile(productA(), QString());
    QVERIFY(QFile::exists(path));
    QCOMPARE(readAll(path), QByteArray());
    QVERIFY(!QFile::exists(root.path() + QStringLiteral("/20240115083000123_code.part")));
    // No file for "no product".
    folder.writeCodeFile(Tarn::invalidProductId, QStringLiteral("X"));
    QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList{QStringLiteral("20240115083000123_code.txt")});
}

void TestTarnReportFolder::codeFileThatCannotBeWrittenLeavesTheOldOne()
{
    QTemporaryDir root;
    TarnReportFolder folder;
    folder.setPath(root.path());
    folder.writeCodeFile(productA(), QStringLiteral("A1"));
    // A folder under the part name makes the second write fail before the finished file is
    // touched.
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("20240115083000123_code.part")));
    Jiv::LogCapture log;
    folder.writeCodeFile(productA(), QStringLiteral("A2"));
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral("Cannot write to %1/20240115083000123_code.part.").arg(root.path())});
    QCOMPARE(readAll(root.path() + QStringLiteral("/20240115083000123_code.txt")), QByteArray("A1"));
}

void TestTarnReportFolder::codeFilesOfOneProductFromTwoThreads()
{
    QTemporaryDir root;
    TarnReportFolder folder;
    folder.setPath(root.path());
    Jiv::LogCapture log;
    // Both threads write the code of the same product and so aim at the same file. 200 rounds each
    // give them many chances to meet.
    auto writer = [&](const QString& code) {
        for (int i = 0; i < 200; ++i)
            folder.writeCodeFile(productA(), code);
    };
    std::thread engine(writer, QStringLiteral("from the engine"));
    writer(QStringLiteral("at the product end"));
    // The join comes before the checks: a check that fails returns, and destroying a thread that
    // is still joinable ends the process.
    engine.join();
    QCOMPARE(baseMessages(log), QStringList());
    const QByteArray code = readAll(root.path() + QStringLiteral("/20240115083000123_code.txt"));
    // Either code may be the last one written; a mixture or a cut text may not.
    QVERIFY2(code == "from the engine" || code == "at the product end", code.constData());
    QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList{QStringLiteral("20240115083000123_code.txt")});
}

void TestTarnReportFolder::removingAMissingFileIsQuiet()
{
    QTemporaryDir root;
    TarnReportFolder folder;
    folder.setPath(root.path());
    touch(folder.filePath(QStringLiteral("a_defects.txt")));
    Jiv::LogCapture log;
    folder.removeFile(folder.filePath(QStringLiteral("a_defects.txt")));
    // A file that is gone already needs no removal, so this is no failure and logs nothing.
    folder.removeFile(folder.filePath(QStringLiteral("missing_code.txt")));
    QCOMPARE(baseMessages(log), QStringList());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("a_defects.txt"))));
    // A folder in a file's place cannot be removed as a file.
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("b_code.txt")));
    folder.removeFile(folder.filePath(QStringLiteral("b_code.txt")));
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral("Could not delete %1/b_code.txt.").arg(root.path())});
}

void TestTarnReportFolder::folderWithoutPathIsTheWorkingFolder()
{
    QTemporaryDir root;
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.path()));
    TarnReportFolder folder; // a code set before the writer's first start
    folder.writeCodeFile(productA(), QStringLiteral("early"));
    // The current folder belongs to the whole process. It is restored before the comparison, since
    // a failed QCOMPARE returns at once and would leave the process in a folder that root deletes.
    QVERIFY(QDir::setCurrent(working));
    QCOMPARE(readAll(root.path() + QStringLiteral("/20240115083000123_code.txt")), QByteArray("early"));
}

// The .moc include after this line is required because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestTarnReportFolder)
#include "tst_tarnreportfolder.moc"
