/*
 * JivConstCharWrapper: a registry key that borrows a class name.
 *
 * Registries of serializers, factories and classes are keyed by names that live in the
 * registering module's static storage (string literals). The key keeps only the pointer,
 * so a registration copies nothing and a lookup allocates nothing; keys compare and hash
 * by their characters, case-sensitively, so a name read from an archive finds the entry
 * registered under an equal literal. The registering module must keep the text alive for
 * as long as the entry exists (until its registration object is destroyed).
 */
#ifndef JIVCONSTCHARWRAPPER_H
#define JIVCONSTCHARWRAPPER_H

#include "platform/core/jivcoreglobal.h"

#include <QHashFunctions>
#include <cstring>

class JIVCORE_EXPORT JivConstCharWrapper
{
public:
    constexpr JivConstCharWrapper(const char* text = "") noexcept : _text(text ? text : "") {}

    constexpr const char* text() const noexcept { return _text; }

    friend bool operator==(const JivConstCharWrapper& a, const JivConstCharWrapper& b) noexcept
    {
        return a._text == b._text || std::strcmp(a._text, b._text) == 0;
    }
    friend bool operator!=(const JivConstCharWrapper& a, const JivConstCharWrapper& b) noexcept
    {
        return !(a == b);
    }

private:
    const char* _text;
};

JIVCORE_EXPORT size_t qHash(const JivConstCharWrapper& key, size_t seed = 0) noexcept;

#endif // JIVCONSTCHARWRAPPER_H
