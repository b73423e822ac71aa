// The value text of report files and PNG text chunks: every character is a contract
// between writers and readers, so both directions are pinned by tables.

#include "core/observation/tarnendedgeobservation.h"
#include "core/tarnvaluetext.h"

#include <QTest>

#include <limits>


// Decoded values are compared by their type and by the text they encode to. The encode() table
// therefore carries the other tests: if it fails, look there first.
class TestTarnValueText : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void decodeBytes();
    void decodedMatrices_data();
    void decodedMatrices();
    void roundTrip_data();
    void roundTrip();
};

void TestTarnValueText::encode_data()
{
    QTest::addColumn<JivVariant>("value");
    // A null text stands for a type that can't be written at all, which is different from a value
    // whose text is empty.
    QTest::addColumn<QString>("text"); // null: no text form
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("true") << JivVariant(true) << "true";
    QTest::newRow("false") << JivVariant(false) << "false";
    QTest::newRow("int -5") << JivVariant(-5) << "-5";
    QTest::newRow("int large") << JivVariant(1234567) << "1234567";
    QTest::newRow("double 1.5") << JivVariant(1.5) << "1.5000";
    // The decimals are written even for a whole number, because the point is what tells the reader
    // to make a double: "2.0000" comes back as a double and "2" as an int.
    QTest::newRow("double 2") << JivVariant(2.0) << "2.0000";
    // Four decimals are fixed, so smaller values are lost: 0.00004 is written as zero.
    QTest::newRow("double tiny") << JivVariant(0.00004) << "0.0000";
    QTest::newRow("double large") << JivVariant(1234567.25) << "1234567.2500";
    QTest::newRow("nan") << JivVariant(nan) << "nan.0";
    QTest::newRow("inf") << JivVariant(inf) << "inf.0";
    QTest::newRow("-inf") << JivVariant(-inf) << "-inf.0";
    QTest::newRow("int matrix") << JivVariant(JivMatrix<int>(2, 2, {1, 2, 3, 4})) << "[1 2;3 4]";
    QTest::newRow("double matrix") << JivVariant(JivMatrix<double>(1, 2, {0.5, -1.0})) << "[0.5000 -1.0000]";
    QTest::newRow("empty matrix") << JivVariant(JivMatrix<int>()) << "[]";
    // Semicolons separate the rows, so three rows without columns give two of them. With no rows
    // at all there is nothing between the brackets.
    QTest::newRow("rows without columns") << JivVariant(JivMatrix<int>(3, 0)) << "[;;]";
    QTest::newRow("string") << JivVariant(QStringLiteral("abc")) << "\"abc\"";
    // Quotes, tabs and line breaks go in as they are, with no escape sign. A reader can't take an
    // inner quote for the end of the string.
    QTest::newRow("string unescaped") << JivVariant(QStringLiteral("a\"b\tc\n")) << "\"a\"b\tc\n\"";
    // Being numeric is not enough. float and qint64 have no text form, although int and double do.
    QTest::newRow("float") << JivVariant(1.5f) << QString();
    QTest::newRow("qint64") << JivVariant(qint64(5)) << QString();
    QTest::newRow("string list") << JivVariant(QStringList{QStringLiteral("a")}) << QString();
    QTest::newRow("uchar matrix") << JivVariant(JivMatrix<uchar>(1, 1)) << QString();
    // The type id is passed explicitly, so the variant carries an observation type, for which
    // there is no text either.
    QTest::newRow("observation") << JivVariant::fromValue(TarnEndEdgeObservation(), Tarn::EndEdgeObservation) << QString();
    QTest::newRow("invalid") << JivVariant() << QString();
}

void TestTarnValueText::encode()
{
    QFETCH(JivVariant, value);
    QFETCH(QString, text);
    const QString result = Tarn::encode(value);
    // QString treats null and empty as equal, so the comparison of the texts alone would accept an
    // empty text where none should exist.
    QCOMPARE(result.isNull(), text.isNull());
    QCOMPARE(result, text);
}

void TestTarnValueText::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("encoded"); // the decoded value written again
    QTest::newRow("int") << "42" << uint(JivVariant::Int) << "42";
    QTest::newRow("negative int") << "-7" << uint(JivVariant::Int) << "-7";
    QTest::newRow("double") << "1.5000" << uint(JivVariant::Double) << "1.5000";
    QTest::newRow("double of 2") << "2.0000" << uint(JivVariant::Double) << "2.0000";
    // Without a decimal point the text counts as an int. What can't be read as one gives 0, not an
    // invalid value.
    QTest::newRow("exponent is no int") << "1e5" << uint(JivVariant::Int) << "0";
    QTest::newRow("letters") << "abc" << uint(JivVariant::Int) << "0";
    QTest::newRow("beyond 32 bits") << "4294967296" << uint(JivVariant::Int) << "0";
    // The point makes this a double, but the text is no number for the reader and becomes zero.
    // NaN can thus be written but doesn't survive a round trip.
    QTest::newRow("nan.0") << "nan.0" << uint(JivVariant::Double) << "0.0000";
    // The words for bool are matched with their case; any other spelling falls through to the int
    // reading and gives 0.
    QTest::newRow("True") << "True" << uint(JivVariant::Int) << "0";
    QTest::newRow("true") << "true" << uint(JivVariant::Bool) << "true";
    QTest::newRow("false") << "false" << uint(JivVariant::Bool) << "false";
    QTest::newRow("quoted") << "\"ab\"" << uint(JivVariant::String) << "\"ab\"";
    // The closing quote may be missing, and a lone quote is an empty string. Encoding writes both
    // quotes again.
    QTest::newRow("unclosed quote") << "\"ab" << uint(JivVariant::String) << "\"ab\"";
    QTest::newRow("lone quote") << "\"" << uint(JivVariant::String) << "\"\"";
    // Only the outer pair of quotes is taken off, which is what lets unescaped inner quotes come
    // back.
    QTest::newRow("inner quotes") << "\"a\"b\"" << uint(JivVariant::String) << "\"a\"b\"";
    QTest::newRow("quoted true") << "\"true\"" << uint(JivVariant::String) << "\"true\"";
    QTest::newRow("int matrix") << "[1 2;3 4]" << uint(JivVariant::IntMatrix) << "[1 2;3 4]";
    QTest::newRow("double matrix") << "[1.0000 2.0000]" << uint(JivVariant::DoubleMatrix) << "[1.0000 2.0000]";
    QTest::newRow("empty matrix") << "[]" << uint(JivVariant::IntMatrix) << "[]";
    // Rows of different length make the whole matrix unreadable. The result is an empty int
    // matrix, not the part that could be read.
    QTest::newRow("malformed matrix") << "[1 2;3]" << uint(JivVariant::IntMatrix) << "[]";
    QTest::newRow("empty") << "" << uint(JivVariant::Invalid) << QString();
}

void TestTarnValueText::decode()
{
    QFETCH(QString, text);
    QFETCH(uint, type);
    QFETCH(QString, encoded);
    const JivVariant value = Tarn::decode(text);
    QCOMPARE(value.type(), type);
    QCOMPARE(Tarn::encode(value), encoded);
    // The overload for bytes has to give the same type and value as the one for QString, on each
    // row.
    const JivVariant fromBytes = Tarn::decode(text.toUtf8());
    QCOMPARE(fromBytes.type(), type);
    QCOMPARE(Tarn::encode(fromBytes), encoded);
}

// The literal is split before the "e" because a hex escape takes in as many hex digits as follow,
// and "e" is one of them.
void TestTarnValueText::decodeBytes()
{
    // Bytes are UTF-8 and a string ends at a zero byte.
    const JivVariant text = Tarn::decode(QByteArray("\"Gr\xc3\xbc\xc3\x9f""e\""));
    QCOMPARE(text.value<QString>(), QStringLiteral("Grüße"));
    // The length is given because the constructor would otherwise stop at the zero byte itself,
    // and decode() would never see the rest. The seven bytes include both quotes.
    const JivVariant cut = Tarn::decode(QByteArray("\"ab\0cd\"", 7));
    QCOMPARE(cut.value<QString>(), QStringLiteral("ab"));
}

void TestTarnValueText::decodedMatrices_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("first");
    QTest::newRow("2 x 2") << "[1 2;3 4]" << 2 << 2 << 1.0;
    QTest::newRow("1 x 2 double") << "[1.2500 2.0000]" << 1 << 2 << 1.25;
    // Elements with a decimal point make a double matrix, so -2.9 is kept with its fraction.
    QTest::newRow("truncated toward zero") << "[-2.9 3.9]" << 1 << 2 << -2.9;
    QTest::newRow("empty") << "[]" << 0 << 0 << 0.0;
}

void TestTarnValueText::decodedMatrices()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(double, first);
    const JivVariant value = Tarn::decode(text);
    const JivTypelessMatrix* matrix = value.typelessMatrix();
    // The pointer is tested before it is used, so a value that is no matrix fails here instead of
    // crashing in the next line.
    QVERIFY(matrix);
    QCOMPARE(matrix->rows(), rows);
    QCOMPARE(matrix->columns(), columns);
    // An empty matrix has no element at (0, 0) to read.
    if (rows > 0) {
        // The element has to be read with the type the variant holds. An int element is widened to
        // double, so one column serves both kinds.
        const double element = value.type() == JivVariant::DoubleMatrix ? value.value<JivMatrix<double>>().at(0, 0)
                                                                         : value.value<JivMatrix<int>>().at(0, 0);
        QCOMPARE(element, first);
    }
}

void TestTarnValueText::roundTrip_data()
{
    QTest::addColumn<JivVariant>("value");
    QTest::newRow("bool") << JivVariant(false);
    // The digits without the sign are 2147483648, one more than an int can hold. A reader that
    // parses them first and negates afterwards would fail on this value.
    QTest::newRow("int min") << JivVariant(std::numeric_limits<int>::min());
    // Four decimals are just what the text keeps, so nothing is lost on the way.
    QTest::newRow("double") << JivVariant(-12.3456);
    QTest::newRow("int matrix") << JivVariant(JivMatrix<int>(2, 3, {1, -2, 3, 4, 5, -6}));
    QTest::newRow("double matrix") << JivVariant(JivMatrix<double>(2, 1, {0.25, -7.5}));
    QTest::newRow("string") << JivVariant(QStringLiteral("x \"y\" z"));
}

void TestTarnValueText::roundTrip()
{
    QFETCH(JivVariant, value);
    const JivVariant back = Tarn::decode(Tarn::encode(value));
    QCOMPARE(back.type(), value.type());
    // Comparing texts avoids the need for an equality test on variants, and the type check before
    // it tells "2" as an int from the same text in quotes.
    QCOMPARE(Tarn::encode(back), Tarn::encode(value));
}

QTEST_GUILESS_MAIN(TestTarnValueText)
#include "tst_tarnvaluetext.moc"
