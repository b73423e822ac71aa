#include "gui/models/tarntextnumbers.h"

#include <QByteArray>
#include <charconv>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits from *at on; false when there is none.
bool skipDigits(QByteArrayView text, qsizetype* at)
{
    const qsizetype start = *at;
    while (*at < text.size() && isDigit(text[*at]))
        ++*at;
    return *at > start;
}

// [-] digits [. digits] read exactly when it can be: a mantissa of at most 2^53 and at
// most 22 digits after the point are both exact doubles, and one correctly rounded
// division of the two is the correctly rounded value of the text (what a full reader
// gives). False for every other text.
bool readShortDecimal(QByteArrayView text, double* value)
{
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr quint64 exactLimit = quint64(1) << 53;
    qsizetype at = text.startsWith('-') ? 1 : 0;
    const bool negative = at == 1;
    quint64 mantissa = 0;
    int digits = 0;
    int decimals = -1;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!isDigit(c) || ++digits > 19)
            return false;
        mantissa = mantissa * 10 + quint64(c - '0');
        if (decimals >= 0)
            ++decimals;
    }
    if (mantissa > exactLimit || decimals > 22)
        return false;
    const double quotient = double(mantissa) / powersOfTen[decimals < 0 ? 0 : decimals];
    *value = negative ? -quotient : quotient;
    return true;
}

// A field as the bytes where they lie, for Qt's own reading.
QByteArray raw(QByteArrayView text)
{
    return QByteArray::fromRawData(text.data(), text.size());
}

} // namespace

namespace TarnText {

int toInt(QByteArrayView text, bool* ok)
{
    // [-] and one to nine digits: no overflow is possible.
    const qsizetype start = text.startsWith('-') ? 1 : 0;
    const qsizetype digits = text.size() - start;
    if (digits > 0 && digits <= 9) {
        int value = 0;
        qsizetype i = start;
        for (; i < text.size() && isDigit(text[i]); ++i)
            value = value * 10 + (text[i] - '0');
        if (i == text.size()) {
            if (ok)
                *ok = true;
            return start ? -value : value;
        }
    }
    return raw(text).toInt(ok, 10);
}

double toDouble(QByteArrayView text, bool* ok)
{
    // [-] digits [. digits] [e [sign] digits]
    qsizetype at = text.startsWith('-') ? 1 : 0;
    bool plain = skipDigits(text, &at);
    if (plain && at < text.size() && text[at] == '.') {
        ++at;
        plain = skipDigits(text, &at);
    }
    if (plain && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        plain = skipDigits(text, &at);
    }
    if (plain && at == text.size()) {
        double value = 0;
        if (readShortDecimal(text, &value)) {
            if (ok)
                *ok = true;
            return value;
        }
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // Out of range (overflow, or an underflow to zero) is Qt's to answer.
        if (error == std::errc() && stop == end) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    return raw(text).toDouble(ok);
}

} // namespace TarnText
