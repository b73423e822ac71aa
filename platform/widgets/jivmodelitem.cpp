/*
 * Keeps one value per role in a map. The text and icon accessors go through data() and setData(),
 * where storedRole() folds the edit role into the display role.
 */
#include "platform/widgets/jivmodelitem.h"

JivModelItem::JivModelItem(const QString& text)
{
    _values.insert(Qt::DisplayRole, text);
}

JivModelItem::~JivModelItem() = default;

QString JivModelItem::text() const
{
    return data(Qt::DisplayRole).toString();
}

void JivModelItem::setText(const QString& text)
{
    setData(text, Qt::DisplayRole);
}

QIcon JivModelItem::icon() const
{
    return data(Qt::DecorationRole).value<QIcon>();
}

void JivModelItem::setIcon(const QIcon& icon)
{
    setData(icon, Qt::DecorationRole);
}

// An editor writes the edit role and the view shows the display role: one value.
int JivModelItem::storedRole(int role)
{
    return role == Qt::EditRole ? int(Qt::DisplayRole) : role;
}

QVariant JivModelItem::data(int role) const
{
    return _values.value(storedRole(role));
}

void JivModelItem::setData(const QVariant& value, int role)
{
    // An invalid value erases the entry, so data() then returns an invalid QVariant, as for a role
    // never set.
    if (value.isValid())
        _values.insert(storedRole(role), value);
    else
        _values.remove(storedRole(role));
}
