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
