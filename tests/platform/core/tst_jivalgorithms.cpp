// findNeighbors, matlabParse, fitPolynomial, list conversions, JivSortedList, Mean,
// the application base path.
#include "platform/core/jivapplicationpath.h"
#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivmatlabparse.h"
#include "platform/core/jivmean.h"
#include "platform/core/jivneighbors.h"
#include "platform/core/jivpolynomialfit.h"
#include "platform/core/jivsortedlist.h"
#include "platform/core/jivvariantconversions.h"

#include <QtTest>
#include <cmath>

using Pairs = QList<QPair<int, int>>;
using Groups = QList<QList<int>>;

// The functions under test report bad input in different ways, and the slots pin down which:
// malformed text and an unsolvable fit give an empty matrix, points or weights of the wrong shape
// throw, and a list item that cannot be converted becomes zero.
class TestJivAlgorithms : public QObject
{
    Q_OBJECT

private slots:
    // A pair links two indices, and a group is everything reachable over such links, sorted
    // ascending. An index that occurs in no pair occurs in no group: the "order of groups" row has
    // no 1, 3, 4 or 5 in its result.
    void findNeighbors_data()
    {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<Groups>("groups");
        QTest::newRow("none") << Pairs() << Groups();
        // An index paired with itself still forms a group of one.
        QTest::newRow("self pair") << Pairs{{4, 4}} << Groups{{4}};
        QTest::newRow("chain given backwards") << Pairs{{5, 3}, {3, 1}} << Groups{{1, 3, 5}};
        // Groups ascend by their smallest index even when a larger one comes first.
        QTest::newRow("order of groups") << Pairs{{9, 8}, {2, 7}, {0, 6}} << Groups{{0, 6}, {2, 7}, {8, 9}};
        // The last pair links {1, 2} and {5, 6} after both exist, so two groups must be merged,
        // not just extended.
        QTest::newRow("bridge joins two groups") << Pairs{{1, 2}, {5, 6}, {6, 2}} << Groups{{1, 2, 5, 6}};
        QTest::newRow("duplicates") << Pairs{{1, 2}, {2, 1}, {1, 2}} << Groups{{1, 2}};
        // {4, 2} extends the first group although another group was begun in between.
        QTest::newRow("interleaved") << Pairs{{0, 4}, {1, 3}, {4, 2}} << Groups{{0, 2, 4}, {1, 3}};
    }
    void findNeighbors()
    {
        QFETCH(Pairs, pairs);
        QFETCH(Groups, groups);
        QCOMPARE(Jiv::findNeighbors(pairs), groups);
    }

    void matlabParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("2 x 2") << "[1 2;3 4]" << 2 << 2 << QList<double>{1, 2, 3, 4};
        QTest::newRow("one row") << "[0.5000 -1.0000]" << 1 << 2 << QList<double>{0.5, -1};
        QTest::newRow("spaces") << "  [ 1   2 ; 3 4 ] " << 2 << 2 << QList<double>{1, 2, 3, 4};
        QTest::newRow("empty") << "[]" << 0 << 0 << QList<double>();
        // Two separators make three rows, all equally long with no columns, so this is valid. "[1
        // 2;]" below fails by the same rule: its rows have two columns and none.
        QTest::newRow("rows without columns") << "[;;]" << 3 << 0 << QList<double>();
        QTest::newRow("exponent") << "[1e3 -2.5e-1]" << 1 << 2 << QList<double>{1000, -0.25};
        QTest::newRow("column") << "[1;2;3]" << 3 << 1 << QList<double>{1, 2, 3};
        // A line break is plain white space here and does not start a row, so "3\r\n4" is one row
        // of two values.
        QTest::newRow("tabs and line breaks") << "[1\t2;\n3\r\n4]" << 2 << 2 << QList<double>{1, 2, 3, 4};
        // Malformed: the empty matrix, never a crash.
        QTest::newRow("unequal rows") << "[1 2;3]" << 0 << 0 << QList<double>();
        QTest::newRow("trailing row separator") << "[1 2;]" << 0 << 0 << QList<double>();
        QTest::newRow("not a number") << "[1 x]" << 0 << 0 << QList<double>();
        QTest::newRow("missing bracket") << "[1 2" << 0 << 0 << QList<double>();
        QTest::newRow("missing opening bracket") << "1 2]" << 0 << 0 << QList<double>();
        QTest::newRow("text after bracket") << "[1 2]x" << 0 << 0 << QList<double>();
        QTest::newRow("nested") << "[[1]]" << 0 << 0 << QList<double>();
        QTest::newRow("comma") << "[1,2]" << 0 << 0 << QList<double>();
        QTest::newRow("lone bracket") << "[" << 0 << 0 << QList<double>();
        QTest::newRow("nothing") << "" << 0 << 0 << QList<double>();
    }
    void matlabParse()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QList<double>, values);
        const JivMatrix<double> m = Jiv::matlabParse(text);
        // The shape is compared apart from the values, because an empty value list cannot tell 0 x
        // 0 from 3 x 0.
        QCOMPARE(m.rows(), rows);
        QCOMPARE(m.columns(), columns);
        QList<double> got;
        for (int r = 0; r < m.rows(); ++r)
            for (int c = 0; c < m.columns(); ++c)
                got.append(m.at(r, c));
        QCOMPARE(got, values);
    }

    void fitPolynomialLine()
    {
        // y = 3 x - 2, exactly; the result is [b, k].
        const JivMatrix<double> points(4, 2, {0, -2, 1, 1, 2, 4, 10, 28});
        // Each row of the points is one x, y pair, and an empty weight matrix means that all
        // points count alike.
        const JivMatrix<double> line = Jiv::fitPolynomial(1, points, JivMatrix<double>());
        QCOMPARE(line.rows(), 1);
        QCOMPARE(line.columns(), 2);
        // Coefficients come in ascending powers: column 0 holds the constant, -2, and column 1 the
        // slope, 3.
        QVERIFY(std::abs(line.at(0, 0) + 2) < 1e-9);
        QVERIFY(std::abs(line.at(0, 1) - 3) < 1e-9);
    }

    void fitPolynomialLeastSquaresAndWeights()
    {
        // Points (0,0), (1,1), (2,0): the unweighted line is y = 1/3 (flat).
        const JivMatrix<double> points(3, 2, {0, 0, 1, 1, 2, 0});
        const JivMatrix<double> flat = Jiv::fitPolynomial(1, points, JivMatrix<double>());
        // The mean of x is 1 and that of y is 1/3. The outer points lie equally low on both sides,
        // so their pulls on the slope cancel: (-1)(-1/3) + (1)(-1/3) = 0.
        QVERIFY(std::abs(flat.at(0, 0) - 1.0 / 3) < 1e-12);
        QVERIFY(std::abs(flat.at(0, 1)) < 1e-12);
        // A zero weight drops the last point: the line through (0,0) and (1,1).
        const JivMatrix<double> weighted = Jiv::fitPolynomial(1, points, JivMatrix<double>(3, 1, {1, 1, 0}));
        QVERIFY(std::abs(weighted.at(0, 0)) < 1e-12);
        QVERIFY(std::abs(weighted.at(0, 1) - 1) < 1e-12);
        // Order 2 through three points is exact: y = 2x - x^2.
        const JivMatrix<double> parabola = Jiv::fitPolynomial(2, points, JivMatrix<double>());
        QCOMPARE(parabola.columns(), 3);
        // Check of the curve: x = 1 gives 2 - 1 = 1 and x = 2 gives 4 - 4 = 0, as in the points.
        QVERIFY(std::abs(parabola.at(0, 1) - 2) < 1e-9);
        QVERIFY(std::abs(parabola.at(0, 2) + 1) < 1e-9);
        // Large pixel coordinates stay accurate (QR, not normal equations).
        JivMatrix<double> far(0, 2);
        // x runs from 1000000 to 1000049, a small spread far from zero. Squares near 1e12 would
        // use up most of a double's digits.
        for (int i = 0; i < 50; ++i)
            far.appendRow({1e6 + i, 0.5 * (1e6 + i) + 7});
        const JivMatrix<double> farLine = Jiv::fitPolynomial(1, far, JivMatrix<double>());
        // Only the slope is checked. The constant lies a million units away from the data, so a
        // slope error of 1e-9 would already move it by 0.001.
        QVERIFY(std::abs(farLine.at(0, 1) - 0.5) < 1e-9);
    }

    void fitPolynomialDegenerate()
    {
        // One point cannot fix the two coefficients of a line.
        QVERIFY(Jiv::fitPolynomial(1, JivMatrix<double>(1, 2, {1, 1}), JivMatrix<double>()).isEmpty());
        // No points at all is an empty result as well, not the size error that a wrong shape
        // raises below.
        QVERIFY(Jiv::fitPolynomial(1, JivMatrix<double>(), JivMatrix<double>()).isEmpty());
        // All x equal: no line in y = k x + b form.
        QVERIFY(Jiv::fitPolynomial(1, JivMatrix<double>(3, 2, {5, 1, 5, 2, 5, 3}), JivMatrix<double>()).isEmpty());
        // True only if the call throws the invalid argument exception with exactly the size
        // mismatch message. A call that returns normally gives false, and an exception of an
        // unrelated type is not caught here.
        const auto mismatch = [](auto f) {
            try {
                f();
            } catch (const JivInvalidArgumentException& e) {
                return e.message() == Jiv::sizeMismatchErrorMessage();
            }
            return false;
        };
        // Three columns where x and y are expected.
        QVERIFY(mismatch([] { Jiv::fitPolynomial(1, JivMatrix<double>(3, 3), JivMatrix<double>()); }));
        // Three points but two weights: there must be one weight per point.
        QVERIFY(mismatch([] { Jiv::fitPolynomial(1, JivMatrix<double>(3, 2), JivMatrix<double>(2, 1)); }));
    }

    void listConversions()
    {
        const QVariantList in{QStringLiteral("1.5"), 2, true, QStringLiteral("abc"), QStringLiteral("1e400"), 2.5};
        // Each item keeps its place, so the result is as long as the input: text that is no number
        // gives 0, and so does "1e400", which is beyond the range of a double, instead of
        // infinity.
        QCOMPARE(Jiv::variantsToList<double>(in), (QList<double>{1.5, 2.0, 1.0, 0.0, 0.0, 2.5}));
        QCOMPARE(Jiv::variantsToList<double>(QVariantList()), QList<double>());
        QCOMPARE(Jiv::variantsToVector<int>(QVariantList{7, QStringLiteral("12"), QStringLiteral("x"), QVariant()}),
                 (QVector<int>{7, 12, 0, 0}));
        const QVariantList out = Jiv::collectionToVariants<double, QList<double>>(QList<double>{0.5, 3});
        QCOMPARE(out, (QVariantList{0.5, 3.0}));
        // Variants holding 3 and 3.0 can compare equal, so the stored type is checked separately.
        QCOMPARE(out.at(1).metaType(), QMetaType::fromType<double>());
        QCOMPARE((Jiv::collectionToVariants<int, QVector<int>>(QVector<int>{1, 2})), (QVariantList{1, 2}));
    }

    void sortedListIsStable()
    {
        struct Item
        {
            int key;
            char tag;
        };
        // Compares keys alone, so the tags reveal the order in which equal items were inserted.
        struct ByKey
        {
            bool operator()(const Item& a, const Item& b) const { return a.key < b.key; }
        };
        JivSortedList<Item, ByKey> list;
        list << Item{3, 'a'} << Item{1, 'b'} << Item{3, 'c'} << Item{2, 'd'} << Item{3, 'e'} << Item{0, 'f'};
        QString order;
        for (const Item& i : list)
            order += QLatin1Char(i.tag);
        // Keys 0, 1 and 2 give f, b and d; the three items with key 3 follow as a, c, e, in the
        // order they were added.
        QCOMPARE(order, QStringLiteral("fbdace"));
        // Equality comes from the comparison, so the tag is ignored and the first of the equal
        // items is found: key 3 fills positions 3 to 5.
        QCOMPARE(list.indexOf(Item{3, '?'}), qsizetype(3));
        QCOMPARE(list.indexOf(Item{5, '?'}), qsizetype(-1));
        // One past the last equal item, which here is also the size of the list.
        QCOMPARE(list.upperBound(Item{3, '?'}), qsizetype(6));
    }

    void mean()
    {
        Jiv::Mean<qint64, int> m;
        // Without any value the mean is 0, not a division by zero.
        QCOMPARE(m.mean(), 0.0);
        m.add(std::numeric_limits<int>::max());
        m.add(std::numeric_limits<int>::max());
        // The sum, 4294967294, does not fit a 32-bit int. That is why the accumulator type is
        // separate from the value type, and why the expected product is widened before
        // multiplying.
        QCOMPARE(m.sum, 2 * qint64(std::numeric_limits<int>::max()));
        QCOMPARE(m.count, 2);
        QCOMPARE(m.mean(), double(std::numeric_limits<int>::max()));
    }

    void applicationBasePath()
    {
        // The test runs from build/bin: the base path is the build folder.
        const QString real = Jiv::applicationBasePath();
        QVERIFY(!real.endsWith(QLatin1String("/bin")));
        QCOMPARE(real + QLatin1String("/bin"), QDir::cleanPath(QCoreApplication::applicationDirPath()));
        Jiv::setApplicationBasePath(QStringLiteral("/opt/qualon"));
        QCOMPARE(Jiv::applicationBasePath(), QStringLiteral("/opt/qualon"));
        // The override belongs to no object and would outlast this slot; passing a null string
        // withdraws it, and the path is derived from the program's folder again.
        Jiv::setApplicationBasePath(QString());
        QCOMPARE(Jiv::applicationBasePath(), real);
    }
};

// The core application object it creates is what applicationDirPath() depends on; no display is
// needed.
QTEST_GUILESS_MAIN(TestJivAlgorithms)
#include "tst_jivalgorithms.moc"
