/*
 * TarnRowList: the rows of the classifier page's lists (the rules, the classes), one widget
 * per entry in a box layout, in list order. removeRow() takes one out of both: hidden at
 * once, deleted later, because the click that asked for the removal is still being
 * delivered by the row's own remove button. The view's updates are off meanwhile, so that
 * the list is not drawn half changed. The caller keeps the index in range and renumbers
 * the rows after.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNROWLIST_H
#define TARNROWLIST_H

#include <QLayout>
#include <QList>
#include <QWidget>

namespace TarnRowList {

template<class Row>
void removeRow(QWidget* view, QList<Row*>& rows, QLayout* layout, int index)
{
    view->setUpdatesEnabled(false);
    Row* row = rows.takeAt(index);
    row->hide();
    layout->removeWidget(row);
    row->deleteLater();
    view->setUpdatesEnabled(true);
}

} // namespace TarnRowList

#endif // TARNROWLIST_H
