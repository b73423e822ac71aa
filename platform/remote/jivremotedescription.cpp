/*
 * Turns a class's QMetaObject into a description that can be sent as bytes, and such bytes back
 * into a QMetaObject. fromMetaObject() and encode() serve the sending side, decode() and
 * buildMetaObject() the receiving one. In the bytes a field is known only by its place, so
 * encode() and decode() must change together. decode() throws JivException at the first thing it
 * refuses and then returns no partial description.
 */
#include "platform/remote/jivremotedescription.h"

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"

#include <QtCore/private/qmetaobjectbuilder_p.h>

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QSet>
#include <algorithm>

JivRemoteDescription JivRemoteDescription::fromMetaObject(const QMetaObject* metaObject)
{
    JivRemoteDescription description;
    description.className = metaObject->className();
    for (int i = 0; i < metaObject->classInfoCount(); ++i)
        description.classInfos.append(qMakePair(QByteArray(metaObject->classInfo(i).name()), QByteArray(metaObject->classInfo(i).value())));

    // From the most derived declaration down, so a redeclared name is taken once, as the
    // subclass declares it; then back into declaration order.
    QSet<QByteArray> seen;
    // The lower bound leaves out QObject's own objectName. If a base declares a and b and the
    // subclass a again, the walk meets a, b, a and keeps the first two; reversed, the list is b,
    // a.
    for (int i = metaObject->propertyCount() - 1; i >= QObject::staticMetaObject.propertyCount(); --i) {
        const QMetaProperty property = metaObject->property(i);
        if (seen.contains(property.name()))
            continue;
        seen.insert(property.name());
        description.properties.append({property.name(), property.typeName(), property.isWritable()});
    }
    std::reverse(description.properties.begin(), description.properties.end());

    seen.clear();
    for (int i = metaObject->methodCount() - 1; i >= QObject::staticMetaObject.methodCount(); --i) {
        const QMetaMethod method = metaObject->method(i);
        // Slots and invokable methods are served only when public. Names are compared with their
        // parameters, so the overloads grab(int) and grab(int,int) would both stay.
        const bool served = method.methodType() == QMetaMethod::Signal
            || ((method.methodType() == QMetaMethod::Slot || method.methodType() == QMetaMethod::Method)
                && method.access() == QMetaMethod::Public);
        if (!served || seen.contains(method.methodSignature()))
            continue;
        seen.insert(method.methodSignature());
        description.methods.append({method.methodSignature(), method.typeName(), method.parameterNames(), method.methodType()});
    }
    std::reverse(description.methods.begin(), description.methods.end());
    return description;
}

QByteArray JivRemoteDescription::encode() const
{
    QByteArray bytes;
    JivGenericOutputArchive archive(&bytes);
    archive.writeCString(className);
    // The count before each list is how decode() knows where the list ends.
    archive.writeInt32(qint32(classInfos.size()));
    for (const auto& info : classInfos) {
        archive.writeCString(info.first);
        archive.writeCString(info.second);
    }
    archive.writeInt32(qint32(properties.size()));
    for (const Property& property : properties) {
        archive.writeCString(property.name);
        archive.writeCString(property.typeName);
        archive.writeBool(property.writable);
    }
    archive.writeInt32(qint32(methods.size()));
    for (const Method& method : methods) {
        archive.writeCString(method.signature);
        archive.writeCString(method.returnType);
        archive.writeUInt8(quint8(method.kind));
        archive.writeInt32(qint32(method.parameterNames.size()));
        for (const QByteArray& name : method.parameterNames)
            archive.writeCString(name);
    }
    return bytes;
}

namespace {

// Reads a list's count and refuses one above maxMembers before an entry is read. minimumSize is
// the least an entry takes: at 4 bytes for a string, a property needs 4 + 4 + 1 = 9 and a method 4
// + 4 + 1 + 4 = 13.
qint32 readMemberCount(JivGenericInputArchive& archive, qint64 minimumSize)
{
    const qint32 count = archive.readCount(minimumSize);
    if (count > JivRemoteDescription::maxMembers)
        throw JivException(QStringLiteral("A description with %1 members.").arg(count));
    return count;
}

} // namespace

JivRemoteDescription JivRemoteDescription::decode(const QByteArray& bytes)
{
    JivRemoteDescription description;
    JivGenericInputArchive archive(bytes);
    description.className = archive.readCString();
    if (description.className.isEmpty())
        throw JivException(QStringLiteral("A description without a class name."));
    for (qint32 i = 0, n = readMemberCount(archive, 8); i < n; ++i) {
        // Read in a statement of its own: C++ does not fix the order in which arguments are
        // evaluated, so two reads inside one qMakePair() could swap name and value.
        QByteArray name = archive.readCString();
        description.classInfos.append(qMakePair(name, archive.readCString()));
    }
    for (qint32 i = 0, n = readMemberCount(archive, 9); i < n; ++i) {
        Property property;
        property.name = archive.readCString();
        property.typeName = archive.readCString();
        property.writable = archive.readBool();
        if (property.name.isEmpty() || property.typeName.isEmpty())
            throw JivException(QStringLiteral("A property without a name or a type."));
        description.properties.append(property);
    }
    for (qint32 i = 0, n = readMemberCount(archive, 13); i < n; ++i) {
        Method method;
        method.signature = archive.readCString();
        method.returnType = archive.readCString();
        const quint8 kind = archive.readUInt8();
        // Checked while still a number, so the cast below yields one of these three kinds; a
        // constructor is refused.
        if (kind != QMetaMethod::Signal && kind != QMetaMethod::Slot && kind != QMetaMethod::Method)
            throw JivException(QStringLiteral("A method of kind %1.").arg(kind));
        method.kind = QMetaMethod::MethodType(kind);
        const qint32 names = readMemberCount(archive, 4);
        for (qint32 j = 0; j < names; ++j)
            method.parameterNames.append(archive.readCString());
        // Only a signature already in normal form passes: "grab( int )" becomes "grab(int)" and so
        // differs, and "grab" is refused for its missing parenthesis.
        const QByteArray normalised = QMetaObject::normalizedSignature(method.signature.constData());
        if (normalised.isEmpty() || normalised != method.signature || !normalised.contains('('))
            throw JivException(QStringLiteral("A method with the signature \"%1\".").arg(QString::fromLatin1(method.signature)));
        description.methods.append(method);
    }
    // Left-over bytes mean that the two sides disagree on the layout, so the whole description is
    // refused.
    if (archive.bytesLeft() != 0)
        throw JivException(QStringLiteral("Bytes after the end of a description."));
    return description;
}

// The caller owns the result: toMetaObject() returns an allocated block to be released with
// free(). superClass must outlive it, as the new meta-object points to it.
QMetaObject* JivRemoteDescription::buildMetaObject(const QMetaObject* superClass) const
{
    QMetaObjectBuilder builder;
    builder.setClassName(className);
    builder.setSuperClass(superClass);
    for (const auto& info : classInfos)
        builder.addClassInfo(info.first, info.second);
    // Signals first: the proxy activates a signal by its index among the signals.
    for (const Method& method : methods) {
        if (method.kind != QMetaMethod::Signal)
            continue;
        QMetaMethodBuilder signal = builder.addSignal(method.signature);
        signal.setParameterNames(method.parameterNames);
    }
    for (const Method& method : methods) {
        if (method.kind == QMetaMethod::Signal)
            continue;
        QMetaMethodBuilder member = method.kind == QMetaMethod::Slot ? builder.addSlot(method.signature)
                                                                     : builder.addMethod(method.signature);
        member.setReturnType(method.returnType);
        member.setParameterNames(method.parameterNames);
        member.setAccess(QMetaMethod::Public);
    }
    for (const Property& property : properties) {
        // fromName() gives an invalid type for a name QMetaType does not know in this process, so
        // a custom property type has to be registered before this runs.
        QMetaPropertyBuilder member = builder.addProperty(property.name, property.typeName,
                                                          QMetaType::fromName(property.typeName));
        member.setReadable(true);
        member.setWritable(property.writable);
    }
    return builder.toMetaObject();
}
