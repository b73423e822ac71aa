/*
 * Hashes a key through a byte view, which measures the text without copying it.
 */
#include "platform/core/serialization/jivconstcharwrapper.h"

#include <QByteArrayView>

size_t qHash(const JivConstCharWrapper& key, size_t seed) noexcept
{
    return qHash(QByteArrayView(key.text()), seed);
}
