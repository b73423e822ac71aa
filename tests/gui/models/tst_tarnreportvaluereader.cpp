// The report files' field reader against the generic text decoder it stands in for: the
// same value, type and bits for every text a report file may hold, the writer's forms
// and the odd ones that take the generic path; fields cut out of a line (no terminating
// zero after them); class lists that repeat.
#include "gui/models/tarnreportvaluereader.h"
#include "core/tarnvaluetext.h"

#include <QTest>
#include <cmath>
#include <cstring>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Equal type and payload; doubles bit for bit (-0, NaN).
QString difference(const JivVariant& got, const JivVariant& expected)
{
    if (got.type() != expected.type())
        return QStringLiteral("type %1, expected %2").arg(got.type()).arg(expected.type());
    switch (expected.type()) {
    case JivVariant::Int:
        return got.value<int>() == expected.value<int>() ? QString() : QStringLiteral("int differs");
    case JivVariant::Bool:
        return got.value<bool>() == expected.value<bool>() ? QString() : QStringLiteral("bool differs");
    case JivVariant::Double:
        return sameBits(got.value<double>(), expected.value<double>())
                   ? QString()
                   : QStringLiteral("%1, expected %2").arg(got.value<double>(), 0, 'g', 17).arg(expected.value<double>(), 0, 'g', 17);
    case JivVariant::IntMatrix:
        return got.value<JivMatrix<int>>() == expected.value<JivMatrix<int>>() ? QString() : QStringLiteral("matrix differs");
    case JivVariant::DoubleMatrix:
        return got.value<JivMatrix<double>>() == expected.value<JivMatrix<double>>() ? QString()
                                                                                      : QStringLiteral("matrix differs");
    case JivVariant::String:
        return got.value<QString>() == expected.value<QString>() ? QString() : QStringLiteral("string differs");
    default:
        return got.isValid() == expected.isValid() ? QString() : QStringLiteral("validity differs");
    }
}

} // namespace

class TestTarnReportValueReader : public QObject
{
    Q_OBJECT

private slots:
    void sameValueAsTheTextDecoder_data()
    {
        QTest::addColumn<QByteArray>("text");
        const char* const texts[] = {
            // The writer's forms.
            "0", "7", "-12", "123456789", "-123456789", "2.5000", "-0.0000", "0.0000", "1250.0000", "-3.1416",
            "[3]", "[1 2]", "[1 2;3 4]", "[-1;-2]", "[123456789 0]", "true", "false", "\"Scratch\"", "\"\"",
            "nan.0", "inf.0", "-inf.0", "[1.5 2.0000]",
            // What only the generic decoder reads (or refuses).
            "2147483647", "-2147483648", "2147483648", "99999999999", "+5", " 7", "7 ", "0x10", "007", "-", "--1",
            "1e5", "1.5e3", "12.", ".5", "-.5", "+1.5", "1.2.3", "1,5", "0.1000000000000000055511151231257827",
            "123456789012345678901234567890.5", "[]", "[;]", "[1 2;3]", "[1  2]", "[ 1 2 ]", "[1 2;]", "[1;2", "[a]",
            "[1234567890]", "[-]", "\"unterminated", "truex", "TRUE", "\xc3\xa4"};
        for (const char* text : texts)
            QTest::newRow(text) << QByteArray(text);
    }
    void sameValueAsTheTextDecoder()
    {
        QFETCH(QByteArray, text);
        // Cut out of a line, as the decoders hand fields over: a digit and a TAB follow.
        const QByteArray line = "[9]\t" + text + "\t5\n";
        const QByteArrayView field(line.constData() + 4, text.size());
        TarnReportValueReader reader;
        const JivVariant expected = Tarn::decode(text);
        for (int pass = 0; pass < 2; ++pass) { // the second one meets a kept matrix
            const QString why = difference(reader.value(field), expected);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
    }

    void emptyFieldIsNoValue()
    {
        TarnReportValueReader reader;
        QVERIFY(!reader.value(QByteArrayView()).isValid());
        QVERIFY(!reader.value(QByteArrayView("", 0)).isValid());
    }

    // A kept class list is shared, never changed: a copy written to leaves the next read alone.
    void repeatedClassListsKeepTheirValue()
    {
        TarnReportValueReader reader;
        JivMatrix<int> first = reader.value("[1 2]").value<JivMatrix<int>>();
        first(0, 0) = 5;
        QCOMPARE(reader.value("[1 2]").value<JivMatrix<int>>(), JivMatrix<int>(1, 2, {1, 2}));
        // Beyond the kept ones, lists are still read right.
        for (int i = 0; i < TarnReportValueReader::keptMatrices + 10; ++i) {
            const QByteArray text = '[' + QByteArray::number(i) + ']';
            QCOMPARE(reader.value(text).value<JivMatrix<int>>(), JivMatrix<int>(1, 1, {i}));
        }
    }
};

QTEST_GUILESS_MAIN(TestTarnReportValueReader)
#include "tst_tarnreportvaluereader.moc"
