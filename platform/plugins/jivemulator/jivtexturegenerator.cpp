/*
 * Gives texture generators their class metadata and passes reads and writes of properties by name
 * to JivKeel with this object as the target, leaving the pixels to the fill() of subclasses.
 */
#include "platform/plugins/jivemulator/jivtexturegenerator.h"

#include "platform/keel/jivdeclaredproperties.h"

JivTextureGenerator::JivTextureGenerator(QObject* parent) : QObject(parent) {}

JivTextureGenerator::~JivTextureGenerator() = default;

const JivMetaObject* JivTextureGenerator::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivTextureGenerator", 0, true};
    return &meta;
}

QVariant JivTextureGenerator::property(const char* name) const
{
    return JivKeel::declaredProperty(this, name);
}

bool JivTextureGenerator::setProperty(const char* name, const QVariant& value)
{
    return JivKeel::setDeclaredProperty(this, name, value);
}
