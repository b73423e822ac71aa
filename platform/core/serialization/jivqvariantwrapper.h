/*
 * JivQVariantWrapper: carries a QVariant of a user type through an archive.
 *
 * The QVariant codec writes a value of a user type (tag 127) as a class-named pointer to a
 * wrapper whose class name is "JivQVariantWrapper<%1>" with the value's Qt type name. The
 * wrapper is created by that name from the default factory map, given the value
 * (setVariant), written by the serializer registered under the name, and deleted; reading
 * creates it by name, lets the input serializer fill it and hands the value to the variant
 * (moveTo). A type without a registered wrapper is written as the null marker "0" with a
 * warning.
 *
 * Registering a wrapper for T (one static object in a library that is never unloaded, as
 * the type's Qt meta type is):
 *
 *     static JivQVariantWrapper::Registration<TarnRuleClassifier> wrapper(&saveBody, &loadBody);
 *
 * registers, in this order, the input serializer, the output serializer and the default
 * factory under "JivQVariantWrapper<TarnRuleClassifier>", and removes them in reverse order
 * when destroyed. The wrapper's body is a tracked object: the object number, the version byte
 * 0, then what saveBody writes (loadBody reads; a version other than 0 is code 4 with the
 * type name as message). The value is identified across one archive by
 * JivTrackedIdentity<T> when T specialises it with shared = true (its shared record, pinned
 * by a copy); otherwise every value is written in full.
 *
 * Thread safety: wrappers are short-lived objects of one archive call; registrations
 * change only while a library is loaded or unloaded.
 */
#ifndef JIVQVARIANTWRAPPER_H
#define JIVQVARIANTWRAPPER_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializer.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

class JIVCORE_EXPORT JivQVariantWrapper
{
public:
    template<typename T> class Template;
    template<typename T> class Registration;

    virtual const JivMetaObject* jivMetaObject() const = 0;
    // Hands the wrapped value over to the variant.
    virtual void moveTo(QVariant& variant) = 0;
    // Takes the value of the variant (of the wrapper's type).
    virtual void setVariant(QVariant& variant) = 0;
    virtual ~JivQVariantWrapper();

    // "JivQVariantWrapper<typeName>".
    static QByteArray className(const char* typeName);
    // The wrapper class name for values of the meta type: the name a Registration gave
    // (Qt 6 spells aliases by their canonical name, "QList<JivVariant>" for
    // "JivVariantList"), else className(type.name()).
    static QByteArray classNameFor(QMetaType type);

private:
    template<typename T> friend class Registration;
    static void enterTypeName(QMetaType type, const char* className);
    static void removeTypeName(QMetaType type, const char* className);
};

template<typename T>
class JivQVariantWrapper::Template : public JivQVariantWrapper
{
public:
    explicit Template(const Registration<T>* registration) : _registration(registration) {}

    const JivMetaObject* jivMetaObject() const override { return &_registration->metaObject(); }
    void moveTo(QVariant& variant) override { variant = QVariant::fromValue(std::move(_value)); }
    void setVariant(QVariant& variant) override
    {
        // The codec picks the wrapper by the variant's type name; a mismatch is refused
        // rather than read through the wrong type.
        _held = variant;
        _borrowed = _held.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(_held.constData()) : nullptr;
    }

    const T* borrowed() const { return _borrowed; }
    const QVariant& heldVariant() const { return _held; }
    T& value() { return _value; }

private:
    const Registration<T>* _registration;
    const T* _borrowed = nullptr;
    QVariant _held;
    T _value{};
};

template<typename T>
class JivQVariantWrapper::Registration
{
public:
    using SaveBody = void (*)(JivGenericOutputArchive& archive, const T& value);
    using LoadBody = void (*)(JivGenericInputArchive& archive, T& value);

    // typeName: the type name in the wrapper's class name (default: the meta type's name).
    Registration(SaveBody save, LoadBody load, const char* typeName = nullptr)
        : _typeName(typeName ? QByteArray(typeName) : QByteArray(QMetaType::fromType<T>().name())),
          _className(JivQVariantWrapper::className(_typeName.constData())),
          _meta{_className.constData(), 0, true},
          _save(save),
          _load(load),
          _input(this),
          _output(this),
          _factory(this)
    {
        JivQVariantWrapper::enterTypeName(QMetaType::fromType<T>(), className());
    }
    ~Registration() { JivQVariantWrapper::removeTypeName(QMetaType::fromType<T>(), className()); }

    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    const JivMetaObject& metaObject() const { return _meta; }
    const char* className() const { return _className.constData(); }

private:
    class InputSerializer : public JivSerializer<JivGenericInputArchive>
    {
    public:
        explicit InputSerializer(const Registration* r) : JivSerializer<JivGenericInputArchive>(r->className()), _r(r) {}
        void serialize(JivGenericInputArchive& archive, void* object, unsigned int) const override
        {
            auto* wrapper = static_cast<Template<T>*>(object);
            JivInputArchive<>::loadTrackedObject(
                archive, wrapper->value(), [this](JivGenericInputArchive& a, T& v) { _r->_load(a, v); },
                _r->_typeName.constData());
        }

    private:
        const Registration* _r;
    };

    class OutputSerializer : public JivSerializer<JivGenericOutputArchive>
    {
    public:
        explicit OutputSerializer(const Registration* r) : JivSerializer<JivGenericOutputArchive>(r->className()), _r(r) {}
        void serialize(JivGenericOutputArchive& archive, void* object, unsigned int) const override
        {
            const auto* wrapper = static_cast<const Template<T>*>(object);
            const T empty{};
            const T& value = wrapper->borrowed() ? *wrapper->borrowed() : empty;
            const void* identity = nullptr;
            std::any keeper;
            if constexpr (JivTrackedIdentity<T>::shared) {
                if (wrapper->borrowed()) {
                    identity = JivTrackedIdentity<T>::identity(value);
                    keeper = JivTrackedIdentity<T>::keeper(value);
                }
            }
            JivOutputArchive<>::saveTrackedObject(archive, identity, std::move(keeper),
                                                  [this, &value](JivGenericOutputArchive& a) { _r->_save(a, value); });
        }

    private:
        const Registration* _r;
    };

    class Factory : public JivSerializationFactory
    {
    public:
        explicit Factory(const Registration* r) : _r(r) { enter(map<JivSerialization::Void>(), r->className(), this); }
        ~Factory() override { removeFrom(map<JivSerialization::Void>(), this); }
        void* create(void*) const override { return new JivQVariantWrapper::Template<T>(_r); }
        RaiseFunction raiseFunction() const override { return &JivSerializationDetail::raise<JivQVariantWrapper::Template<T>>; }
        DestroyFunction destroyFunction() const override { return &JivSerializationDetail::destroy<JivQVariantWrapper::Template<T>>; }
        const std::type_info& type() const override { return typeid(JivQVariantWrapper::Template<T>); }

    private:
        const Registration* _r;
    };

    QByteArray _typeName;
    QByteArray _className;
    JivMetaObject _meta;
    SaveBody _save;
    LoadBody _load;
    InputSerializer _input;
    OutputSerializer _output;
    Factory _factory;
};

#endif // JIVQVARIANTWRAPPER_H
