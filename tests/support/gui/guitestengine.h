/*
 * GuiTestEngine: an in-process stand-in for the inspection engine in GUI tests. Views
 * read and write it by property name, connect to its image(JivVariant) signal and call
 * generateUniqueId(), as they do with the real engine.
 *
 * Property writes: every setProperty() by name (a dynamic property: the engine's
 * properties are not declared here) is kept in writes() in order, with its value;
 * preset() gives a property a value without logging it, as the engine's state before the
 * test. Qt sends no event for a write of the value a property already holds, so such a
 * write is not logged; writing an invalid value removes the property and is logged. emitImage() sends image() at once, in the caller's thread.
 *
 * Thread: GUI thread only.
 */
#ifndef GUITESTENGINE_H
#define GUITESTENGINE_H

#include "platform/core/jivvariant.h"
#include <QList>
#include <QObject>
#include <QPair>
#include <QVariant>

class GuiTestEngine : public QObject
{
    Q_OBJECT

public:
    using PropertyWrite = QPair<QByteArray, QVariant>;

    explicit GuiTestEngine(QObject* parent = nullptr);
    ~GuiTestEngine() override;

    void preset(const char* name, const QVariant& value);
    QList<PropertyWrite> writes() const { return _writes; }
    // The values written to name, oldest first.
    QVariantList writesOf(const QByteArray& name) const;
    void clearWrites() { _writes.clear(); }

    void emitImage(const JivVariant& image) { emit this->image(image); }

public slots:
    int generateUniqueId() { return ++_lastId; }

signals:
    void image(const JivVariant& image);

protected:
    bool event(QEvent* event) override;

private:
    QList<PropertyWrite> _writes;
    bool _presetting = false;
    int _lastId = 0;
};

#endif // GUITESTENGINE_H
