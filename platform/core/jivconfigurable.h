/*
 * JivConfigurable: the interface through which an object's configuration is read and
 * written by name.
 *
 * Operations, compounds and engines implement it so that dotted names ("child.prop",
 * "driver.prop") reach their children and drivers, and so that the property archiver can
 * save and restore a whole graph. Objects without it are configured through Qt's
 * property system directly. Found on a QObject with qobject_cast<JivConfigurable*>
 * (the interface id below).
 *
 * Thread safety: as for the implementing object; operations serialise configuration
 * against processing with their own locks.
 */
#ifndef JIVCONFIGURABLE_H
#define JIVCONFIGURABLE_H

#include <QObject>
#include <QVariant>

class JivConfigurable
{
public:
    virtual ~JivConfigurable() = default;

    // The value of a declared (or routed) property; an invalid QVariant when there is none.
    virtual QVariant property(const char* name) const = 0;
    // Writes a property; false when the name is unknown, the value does not convert or the
    // property is protected in the current state.
    virtual bool setProperty(const char* name, const QVariant& value) = 0;
};

#define JivConfigurable_iid "com.sarvik.JivConfigurable/1.0"
Q_DECLARE_INTERFACE(JivConfigurable, JivConfigurable_iid)

#endif // JIVCONFIGURABLE_H
