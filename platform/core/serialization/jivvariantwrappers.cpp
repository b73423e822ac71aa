// The QVariant wrappers of the platform's own user types, so that properties holding a
// JivVariant (the unpacker's defaultValue) or a JivVariantList (the piso's defaultValues)
// survive an archive instead of being written as the null marker.

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivqvariantwrapper.h"
#include "platform/core/jivvariant.h"
#include "platform/core/jivvariantserialization.h"

namespace {

void saveVariantBody(JivGenericOutputArchive& archive, const JivVariant& value)
{
    Jiv::saveVariant(archive, value);
}

void loadVariantBody(JivGenericInputArchive& archive, JivVariant& value)
{
    Jiv::loadVariant(archive, value);
}

void saveVariantListBody(JivGenericOutputArchive& archive, const JivVariantList& list)
{
    archive.writeInt32(qint32(list.size()));
    for (const JivVariant& value : list)
        Jiv::saveVariant(archive, value);
}

void loadVariantListBody(JivGenericInputArchive& archive, JivVariantList& list)
{
    list.clear();
    const qint32 count = archive.readCount(5);   // a variant is at least its marker and its id
    list.reserve(JivGenericInputArchive::reservation(count));
    for (qint32 i = 0; i < count; ++i) {
        JivVariant value;
        Jiv::loadVariant(archive, value);
        list.append(value);
    }
}

const JivQVariantWrapper::Registration<JivVariant> variantWrapper(&saveVariantBody, &loadVariantBody, "JivVariant");
const JivQVariantWrapper::Registration<JivVariantList> variantListWrapper(&saveVariantListBody, &loadVariantListBody,
                                                                          "JivVariantList");

} // namespace
