// Sharing, views, sizes and row operations of JivMatrix.
#include "platform/core/jivcolor.h"
#include "platform/core/jivcolor4.h"
#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivmatrix.h"

#include <QtTest>
#include <functional>
#include <limits>

namespace {

// 4 x 5 int matrix with element (r, c) = 10 r + c.
JivMatrix<int> numbered(int rows = 4, int columns = 5)
{
    JivMatrix<int> m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m(r, c) = 10 * r + c;
    // Values are unique only up to ten columns. In a wider matrix (0, 10) and (1, 0) both hold 10.
    return m;
}

template<class F>
bool throwsSizeMismatch(F&& f)
{
    // True needs the right type, the right message and an empty location. If nothing is thrown the
    // result is false, and an exception of another type passes through to the test.
    try {
        f();
    } catch (const JivInvalidArgumentException& e) {
        return e.message() == Jiv::sizeMismatchErrorMessage() && e.location().isEmpty();
    }
    return false;
}

// Every pixel type in use: zero-filled creation, element access, packed rows.
template<class T>
void checkPixelType(const T& value, int bytesPerPixel)
{
    JivMatrix<T> m(3, 7);
    QCOMPARE(m.elementSize(), bytesPerPixel);
    // The stride counts bytes, not elements: seven pixels of 12 bytes give 84. A new matrix has no
    // padding, so stride and row length agree.
    QCOMPARE(m.stride(), qint64(7 * bytesPerPixel));
    QCOMPARE(m.rowBytes(), qint64(7 * bytesPerPixel));
    QVERIFY(m.at(2, 6) == T());
    m(2, 6) = value;
    // Taken before the second write, so it must keep the value while m detaches and goes back to
    // zero.
    const JivMatrix<T> copy = m;
    m(2, 6) = T();
    QVERIFY(copy.at(2, 6) == value);
    QVERIFY(m.at(2, 6) == T());
    QVERIFY(copy.constRow(2) + 6 == &copy.at(2, 6));
}

} // namespace

// Covers JivMatrix from element layout to row operations, mostly on matrices from numbered(),
// where a value tells its own position. Two kinds of sharing run through the tests. Plain copies
// share a block until one of them is written, while a view made by createReference writes through
// to its parent until the parent itself is written. Size errors go through throwsSizeMismatch,
// which also checks the message. Constant access through at() and constData() is used for reading,
// so that looking at a matrix doesn't detach it.
class TestJivMatrix : public QObject
{
    Q_OBJECT

private slots:
    void pixelTypes()
    {
        checkPixelType<uchar>(uchar(200), 1);
        checkPixelType<int>(-7, 4);
        checkPixelType<float>(1.5f, 4);
        checkPixelType<double>(-2.25, 8);
        checkPixelType<JivColor<uchar>>(JivColor<uchar>(1, 2, 3), 3);
        checkPixelType<JivColor4<uchar>>(JivColor4<uchar>(1, 2, 3, 4), 4);
        // The sizes leave no room for padding: three channels of two bytes make 6, and three
        // floats make 12.
        checkPixelType<JivColor<ushort>>(JivColor<ushort>(1000, 2000, 3000), 6);
        checkPixelType<JivColor<float>>(JivColor<float>(0.5f, 1.5f, 2.5f), 12);
    }

    void colour4ByteOrderIsBlueGreenRedAlpha()
    {
        const JivColor4<uchar> pixel(0x11, 0x22, 0x33, 0x44); // red, green, blue, alpha
        const auto* bytes = reinterpret_cast<const uchar*>(&pixel);
        // The constructor takes red first but memory starts with blue. This is how a 32-bit QImage
        // pixel lies in memory on a little-endian machine.
        QCOMPARE(bytes[0], uchar(0x33));
        QCOMPARE(bytes[1], uchar(0x22));
        QCOMPARE(bytes[2], uchar(0x11));
        QCOMPARE(bytes[3], uchar(0x44));
    }

    void creationFromValues()
    {
        const JivMatrix<int> m(2, 3, {1, 2, 3, 4, 5, 6});
        QCOMPARE(m.at(0, 2), 3);
        // Values fill the matrix row by row, so (1, 0) is the fourth one.
        QCOMPARE(m.at(1, 0), 4);
        QVERIFY(throwsSizeMismatch([] { JivMatrix<int>(2, 3, {1, 2}); }));
        // No rows, yet the width is kept, so a list can fix its column count before it has
        // entries.
        const JivMatrix<int> column(0, 1);
        QCOMPARE(column.rows(), 0);
        QCOMPARE(column.columns(), 1);
        QVERIFY(column.isEmpty());
    }

    void copiesShareUntilWritten()
    {
        JivMatrix<int> a = numbered();
        JivMatrix<int> b = a;
        QVERIFY(a.sharesBlockWith(b));
        QCOMPARE(b.constData(), a.constData());
        // Writing through operator() makes b take its own block first, and a keeps 11 at this
        // place.
        b(1, 1) = -1;
        QVERIFY(!a.sharesBlockWith(b));
        QCOMPARE(a.at(1, 1), 11);
        QCOMPARE(b.at(1, 1), -1);
        // The writer detached; the other is alone now and writes in place.
        const int* before = a.constData();
        a(0, 0) = 5;
        QCOMPARE(a.constData(), before);
    }

    void viewWritesThroughToParent()
    {
        JivMatrix<int> parent = numbered();
        // The arguments are first row, first column, rows and columns. View element (0, 0) is
        // therefore parent (1, 2), which holds 12.
        JivMatrix<int> view = parent.createReference(1, 2, 2, 3);
        QVERIFY(view.isReference());
        QCOMPARE(view.stride(), parent.stride());
        QCOMPARE(view.at(0, 0), 12);
        view(1, 2) = 99; // parent (2, 4)
        QCOMPARE(parent.at(2, 4), 99);
        // A copy of a view is a view of the same pixels.
        JivMatrix<int> viewCopy = view;
        // Unlike a plain copy, a copied view doesn't detach on writing: the 77 lands in the parent
        // at (1, 2).
        viewCopy(0, 0) = 77;
        QCOMPARE(parent.at(1, 2), 77);
    }

    void viewStaysUnchangedWhenParentIsWritten()
    {
        JivMatrix<int> parent = numbered();
        const JivMatrix<int> view = parent.createReference(0, 0, 2, 2);
        // The direction matters. A write to the parent moves the parent to a block of its own, and
        // the view stays on the old pixels, so neither this nor the fill shows in it.
        parent(0, 0) = -5;
        parent.fill(8);
        QCOMPARE(parent.at(0, 0), 8);
        QCOMPARE(view.at(0, 0), 0);
        QCOMPARE(view.at(1, 1), 11);
        // Once detached, writes through the old view no longer reach the parent.
        JivMatrix<int> writable = view;
        writable(1, 1) = 1234;
        QCOMPARE(parent.at(1, 1), 8);
    }

    void viewOutlivesParent()
    {
        JivMatrix<int> view;
        {
            JivMatrix<int> parent = numbered(100, 100);
            view = parent.createReference(50, 60, 3, 4);
        }
        // Row 50 and column 60 of the parent give 10 x 50 + 60 = 560. The view keeps the block
        // alive after the parent is gone.
        QCOMPARE(view.at(0, 0), 560);
        QCOMPARE(view.at(2, 3), 583);
        view(2, 3) = 1;
        QCOMPARE(view.at(2, 3), 1);
    }

    void referenceRules_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // On a 10 x 20 matrix.
        QTest::newRow("plain") << 2 << 3 << 4 << 5 << 2 << 3 << 4 << 5;
        QTest::newRow("whole") << 0 << 0 << 10 << 20 << 0 << 0 << 10 << 20;
        // Extent -1 reaches the far edge: 10 - 3 = 7 rows and 20 - 2 = 18 columns.
        QTest::newRow("to the far edges") << 3 << 2 << -1 << -1 << 3 << 2 << 7 << 18;
        // A negative start counts from the end: -2 becomes row 10 - 2 = 8 and -5 becomes column 20
        // - 5 = 15.
        QTest::newRow("negative start") << -2 << -5 << 2 << 5 << 8 << 15 << 2 << 5;
        // Starts are resolved before extents. Column -3 becomes 17, which leaves three columns,
        // and extent -2 drops one of them.
        QTest::newRow("negative start and extent") << -4 << -3 << -1 << -2 << 6 << 17 << 4 << 2;
        QTest::newRow("extent -2 leaves one out") << 0 << 0 << -2 << -2 << 0 << 0 << 9 << 19;
        // A start just past the last element is allowed as long as nothing is taken from there.
        QTest::newRow("empty at the end") << 10 << 20 << 0 << 0 << 10 << 20 << 0 << 0;
    }
    void referenceRules()
    {
        QFETCH(int, r);
        QFETCH(int, c);
        QFETCH(int, h);
        QFETCH(int, w);
        QFETCH(int, firstRow);
        QFETCH(int, firstColumn);
        QFETCH(int, rows);
        QFETCH(int, columns);
        const JivMatrix<int> m = numbered(10, 20);
        const JivMatrix<int> view = m.createReference(r, c, h, w);
        QCOMPARE(view.rows(), rows);
        QCOMPARE(view.columns(), columns);
        // An empty view has no corners to read.
        if (rows > 0 && columns > 0) {
            QCOMPARE(view.at(0, 0), 10 * firstRow + firstColumn);
            QCOMPARE(view.at(rows - 1, columns - 1), 10 * (firstRow + rows - 1) + firstColumn + columns - 1);
        }
    }

    void referenceOutside_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("w");
        QTest::newRow("too high") << 8 << 0 << 3 << 1;
        QTest::newRow("too wide") << 0 << 18 << 1 << 3;
        // Taking nothing doesn't excuse the start: 11 lies beyond the end of ten rows, while 10
        // would pass.
        QTest::newRow("start beyond") << 11 << 0 << 0 << 0;
        QTest::newRow("negative start beyond") << -11 << 0 << 1 << 1;
        // Extent -12 from row 0 means 10 - 12 + 1 = -1 rows, less than nothing.
        QTest::newRow("negative extent beyond") << 0 << 0 << -12 << 1;
        // Start plus extent doesn't fit in an int, so a sum formed in 32 bits could wrap and seem
        // to be in range.
        QTest::newRow("huge") << 1 << 1 << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
        QTest::newRow("most negative") << std::numeric_limits<int>::min() << 0 << 1 << 1;
    }
    void referenceOutside()
    {
        QFETCH(int, r);
        QFETCH(int, c);
        QFETCH(int, h);
        QFETCH(int, w);
        const JivMatrix<int> m = numbered(10, 20);
        QVERIFY(throwsSizeMismatch([&] { m.createReference(r, c, h, w); }));
    }

    void blockCopyAndOrIntoView()
    {
        JivMatrix<uchar> target(4, 4);
        const JivMatrix<uchar> a(2, 2, {0x0f, 0x01, 0x10, 0x00});
        const JivMatrix<uchar> b(2, 2, {0xf0, 0x02, 0x01, 0x00});
        JivMatrix<uchar> view = target.createReference(1, 1, 2, 2);
        view.copyFrom(a);
        view.orFrom(b);
        // Copy and OR both reach the target through the view: 0x0f | 0xf0 is 0xff, 0x01 | 0x02 is
        // 0x03 and 0x10 | 0x01 is 0x11. The corners outside the view stay zero.
        QCOMPARE(int(target.at(1, 1)), 0xff);
        QCOMPARE(int(target.at(1, 2)), 0x03);
        QCOMPARE(int(target.at(2, 1)), 0x11);
        QCOMPARE(int(target.at(0, 0)), 0);
        QCOMPARE(int(target.at(3, 3)), 0);
        const JivMatrix<uchar> wrong(2, 3);
        QVERIFY(throwsSizeMismatch([&] { view.copyFrom(wrong); }));
        QVERIFY(throwsSizeMismatch([&] { view.orFrom(wrong); }));
    }

    void overlappingCopyWithinOneBlock()
    {
        JivMatrix<int> m = numbered(6, 3);
        JivMatrix<int> lower = m.createReference(2, 0, 4, 3);
        const JivMatrix<int> upper = m.createReference(0, 0, 4, 3);
        lower.copyFrom(upper); // shift rows 0..3 down by two
        // Source and target share rows 2 and 3. A plain copy from the top would overwrite row 2
        // before it is read, and row 4 would then show 1 instead of 21.
        for (int r = 2; r < 6; ++r)
            QCOMPARE(m.at(r, 1), 10 * (r - 2) + 1);
    }

    void andMask()
    {
        JivMatrix<uchar> marks(1, 4, {1, 2, 3, 2});
        const JivMatrix<uchar> mask(1, 4, {0, 255, 1, 1});
        marks.andMask(mask);
        // A bitwise AND, not a yes-or-no mask: mark 3 under mask 1 becomes 1, and mark 2 under
        // mask 1 becomes 0.
        QCOMPARE(marks, JivMatrix<uchar>(1, 4, {0, 2, 1, 0}));
        QVERIFY(throwsSizeMismatch([&] { marks.andMask(JivMatrix<uchar>(2, 4)); }));
    }

    void sizeArithmeticIsChecked()
    {
        QVERIFY(throwsSizeMismatch([] { JivMatrix<int>(-1, 3); }));
        QVERIFY(throwsSizeMismatch([] { JivMatrix<double>(3, -1); }));
        // rows x columns x 12 overflows 64 bits: refused before allocating.
        QVERIFY(throwsSizeMismatch([] {
            // The element count alone, about 4.6e18, still fits in 64 signed bits. It is the
            // factor of 12 bytes that overflows, so that product needs its own check.
            JivMatrix<JivColor<float>>(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
        }));
        JivMatrix<int> m(2, 2);
        QVERIFY(throwsSizeMismatch([&] { m.checkedAt(2, 0); }));
        QVERIFY(throwsSizeMismatch([&] { m.checkedAt(0, -1); }));
        QCOMPARE(m.checkedAt(1, 1), 0);
    }

    void resizeKeepsValuesAndZeroFills()
    {
        JivMatrix<int> m = numbered(2, 3);
        const JivMatrix<int> before = m;
        // The old block is still shared with the copy, so the values have to move to a new one.
        m.resize(3, 4);
        QCOMPARE(m.at(1, 2), 12);
        QCOMPARE(m.at(1, 3), 0);
        QCOMPARE(m.at(2, 0), 0);
        QCOMPARE(before.rows(), 2); // a shared copy is not touched
        m.resize(1, 2);
        QCOMPARE(m.rows(), 1);
        QCOMPARE(m.at(0, 1), 1);
        m.resize(2, 2);
        // This place held 11 before the matrix shrank to one row, and the old value must not
        // reappear.
        QCOMPARE(m.at(1, 1), 0); // rows coming back are zero again
    }

    void rowOperations()
    {
        JivMatrix<int> m;
        m.appendRow({1, 2, 3}); // an empty matrix takes the row's width
        m.reserve(100);
        // Read after reserve(), which may itself move the data.
        const int* storage = m.constData();
        m.appendRow({4, 5, 6});
        QCOMPARE(m.constData(), storage); // reserved: no reallocation
        m.insertRow(0, {7, 8, 9});
        QCOMPARE(m, JivMatrix<int>(3, 3, {7, 8, 9, 1, 2, 3, 4, 5, 6}));
        m.removeRow(1);
        QCOMPARE(m, JivMatrix<int>(2, 3, {7, 8, 9, 4, 5, 6}));
        // A row must match the width once the matrix has one, and a row index must lie inside it.
        // For two rows, removing row 2 and inserting at 3 are both refused.
        QVERIFY(throwsSizeMismatch([&] { m.appendRow({1, 2}); }));
        QVERIFY(throwsSizeMismatch([&] { m.removeRow(2); }));
        QVERIFY(throwsSizeMismatch([&] { m.insertRow(3, {1, 2, 3}); }));

        // Row operations on a shared matrix leave the other sharer alone.
        const JivMatrix<int> shared = m;
        m.appendRow({0, 0, 1});
        m.removeRow(0);
        QCOMPARE(shared, JivMatrix<int>(2, 3, {7, 8, 9, 4, 5, 6}));

        // Many appends to a one-column matrix (class id lists).
        JivMatrix<int> ids(0, 1);
        // Growing from no rows at all checks that repeated appends keep count and content over
        // many enlargements.
        for (int i = 0; i < 1000; ++i)
            ids.appendRow({i});
        QCOMPARE(ids.rows(), 1000);
        QCOMPARE(ids.at(999, 0), 999);
        QVERIFY(ids.bytesAllocated() >= qint64(1000 * sizeof(int)));
    }

    void wrapsQImageWithoutCopying()
    {
        QImage image(5, 3, QImage::Format_Grayscale8); // bytesPerLine padded to 8
        image.fill(7);
        image.scanLine(2)[4] = 200;
        const uchar* pixels = image.constBits();
        JivMatrix<uchar> m = JivMatrix<uchar>::wrap(image, image.width());
        QCOMPARE(m.rows(), 3);
        QCOMPARE(m.columns(), 5);
        // The stride is taken from the image, so wrapped rows are 8 bytes apart though only 5 are
        // used. Code that steps by columns would read padding.
        QCOMPARE(m.stride(), qint64(image.bytesPerLine()));
        QCOMPARE(m.constData(), pixels);
        QCOMPARE(int(m.at(2, 4)), 200);
        // The caller's image still shares the buffer: a write copies first.
        m(0, 0) = 1;
        QCOMPARE(int(image.constScanLine(0)[0]), 7);
        QCOMPARE(int(m.at(0, 0)), 1);
        // The copy made for the write is packed again, so the stride falls from 8 to 5. A stride
        // read before a write can't be reused after it.
        QCOMPARE(m.stride(), qint64(5));
    }

    void wrappedImageAloneIsWrittenInPlace()
    {
        JivMatrix<uchar> m;
        const uchar* pixels = nullptr;
        {
            QImage image(8, 2, QImage::Format_Grayscale8);
            image.fill(3);
            pixels = image.constBits();
            // The image ends with this scope, which leaves the matrix as the only holder of the
            // buffer.
            m = JivMatrix<uchar>::wrap(image);
        }
        // The matrix holds the only reference to the image: no copy is needed.
        m(1, 7) = 9;
        QCOMPARE(m.constData(), pixels);
        QCOMPARE(int(m.at(1, 7)), 9);
    }

    void conversionTruncatesAndClamps()
    {
        const JivMatrix<double> d(1, 6, {2.9, -2.9, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), 0.5});
        const JivMatrix<int> i = d.convertTo<int>();
        // Fractions are cut towards zero, so -2.9 gives -2 and not -3. Values beyond the int range
        // stop at its limits and NaN becomes 0, where a plain C++ cast would be undefined.
        QCOMPARE(i, JivMatrix<int>(1, 6, {2, -2, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0, 0}));
    }

    void maximum()
    {
        QCOMPARE(JivMatrix<int>(2, 2, {3, -1, 9, 4}).maximum(), 9);
        // An empty matrix has no largest element and answers 0, so a caller can't tell it from a
        // matrix of zeros by this value alone.
        QCOMPARE(JivMatrix<int>().maximum(), 0);
    }
};

QTEST_GUILESS_MAIN(TestJivMatrix)
#include "tst_jivmatrix.moc"
