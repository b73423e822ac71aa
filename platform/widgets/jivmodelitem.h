/*
 * JivModelItem: one cell of a JivTableModel: a value per Qt item role, starting with a
 * display text.
 *
 * Life cycle: owned by the table model it is inserted into. Thread: GUI thread only.
 */
#ifndef JIVMODELITEM_H
#define JIVMODELITEM_H

#include "platform/widgets/jivwidgetsglobal.h"
#include <QIcon>
#include <QMap>
#include <QString>
#include <QVariant>

class JIVWIDGETS_EXPORT JivModelItem
{
public:
    explicit JivModelItem(const QString& text = QString());
    virtual ~JivModelItem();

    QString text() const;
    void setText(const QString& text);
    QIcon icon() const;
    void setIcon(const QIcon& icon);

    // The value for role (an invalid one when unset). Display and edit role are one value.
    QVariant data(int role) const;
    void setData(const QVariant& value, int role);

private:
    static int storedRole(int role);

    QMap<int, QVariant> _values;
};

#endif // JIVMODELITEM_H
