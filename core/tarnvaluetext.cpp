/*
 * Turns data values into text and back. The encode() overloads pick a text form by the variant's
 * type, and matrices go element by element through matrixText(). Both decode() overloads end in
 * decodeText(), a template that judges the type from the first character and from whether there is
 * a decimal point, so each encoder has to write text that leads to the right branch. No state is
 * kept between calls.
 */
#include "core/tarnvaluetext.h"

#include "platform/core/jivmatlabparse.h"

namespace Tarn {

namespace {

QString doubleText(double value)
{
    return QString::number(value, 'f', 4);
}

QString elementText(int value)
{
    return QString::number(value);
}

QString elementText(double value)
{
    return doubleText(value);
}

// The elementText() overloads choose the number format, so int and double matrices share this
// loop. A matrix without rows gives "[]", which has no point and is therefore decoded on the int
// branch.
template<class T>
QString matrixText(const JivMatrix<T>& matrix)
{
    QString text = QStringLiteral("[");
    for (int row = 0; row < matrix.rows(); ++row) {
        if (row > 0)
            text += QLatin1Char(';');
        const T* elements = matrix.constRow(row);
        for (int column = 0; column < matrix.columns(); ++column) {
            if (column > 0)
                text += QLatin1Char(' ');
            text += elementText(elements[column]);
        }
    }
    text += QLatin1Char(']');
    return text;
}

// What a text becomes: the byte overload decodes strings and matrices as UTF-8 up to a
// zero byte; numbers are ASCII either way.
QString unicode(const QString& text)
{
    return text;
}

QString unicode(const QByteArray& text)
{
    return QString::fromUtf8(text.constData());
}

template<class Text>
JivVariant decodeText(const Text& text)
{
    if (text.isEmpty())
        return JivVariant();
    const auto first = text.at(0);
    if (first == '[') {
        const JivMatrix<double> matrix = Jiv::matlabParse(unicode(text));
        // One point anywhere makes the whole matrix double: "[1 2.5]" stays double, "[1 2]" is
        // converted to int.
        if (!text.contains('.'))
            return JivVariant(matrix.template convertTo<int>());
        return JivVariant(matrix);
    }
    if (first == '"') {
        // The size test stops a lone quote from counting as its own closing quote; the length -1
        // then takes the rest of the text, which is empty.
        const bool closed = text.size() > 1 && text.at(text.size() - 1) == '"';
        return JivVariant(unicode(text.mid(1, closed ? text.size() - 2 : -1)));
    }
    if (text == "true")
        return JivVariant(true);
    if (text == "false")
        return JivVariant(false);
    bool ok = false;
    if (text.contains('.')) {
        const double number = text.toDouble(&ok);
        return JivVariant(ok ? number : 0.0);
    }
    // A number outside the 32-bit range fails to convert and yields 0, like text that is no
    // number.
    const int number = text.toInt(&ok, 10);
    return JivVariant(ok ? number : 0);
}

} // namespace

template<>
QString encode<double>(const JivMatrix<double>& matrix)
{
    return matrixText(matrix);
}

template<>
QString encode<int>(const JivMatrix<int>& matrix)
{
    return matrixText(matrix);
}

QString encode(const JivVariant& value)
{
    switch (value.type()) {
    case JivVariant::Bool:
        return value.value<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case JivVariant::Int:
        return QString::number(value.value<int>());
    case JivVariant::Double: {
        QString text = doubleText(value.value<double>());
        // Finite values already have their four decimals. "inf" becomes "inf.0", so that decode()
        // takes the double branch and returns 0.0 rather than an int.
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    case JivVariant::IntMatrix:
        return encode(value.value<JivMatrix<int>>());
    case JivVariant::DoubleMatrix:
        return encode(value.value<JivMatrix<double>>());
    case JivVariant::String:
        return QLatin1Char('"') + value.value<QString>() + QLatin1Char('"');
    default:
        return QString();
    }
}

template<>
JivVariant decode<QByteArray>(const QByteArray& text)
{
    return decodeText(text);
}

template<>
JivVariant decode<QString>(const QString& text)
{
    return decodeText(text);
}

JivVariant decode(const QByteArray& text)
{
    return decode<QByteArray>(text);
}

JivVariant decode(const QString& text)
{
    return decode<QString>(text);
}

} // namespace Tarn
