/*
 * JivDefaultImageViewportAdapter: the adapter every image viewport starts with, and the
 * end of an adapter chain.
 *
 * Tool tips give the pixel position ("x, y") and the size of a selection in pixels; there
 * is no context menu; the grid step is the smallest of 1, 2 and 5 times a power of ten
 * whose lines lie at least minimumSpacing() screen pixels apart.
 *
 * Life cycle: owned by its viewport. Thread: GUI thread only.
 */
#ifndef JIVDEFAULTIMAGEVIEWPORTADAPTER_H
#define JIVDEFAULTIMAGEVIEWPORTADAPTER_H

#include "platform/widgets/jivimageviewportadapter.h"
#include <QCoreApplication>

class JIVWIDGETS_EXPORT JivDefaultImageViewportAdapter : public JivImageViewportAdapter
{
    Q_DECLARE_TR_FUNCTIONS(JivDefaultImageViewportAdapter)

public:
    JivDefaultImageViewportAdapter() = default;
    ~JivDefaultImageViewportAdapter() override = default;

    QString toolTipForPoint(const QPoint& point) const override;
    QString toolTipForSelection(const QRect& selection) const override;
    QMenu* popupMenu(const QPoint& point) const override;
    double gridSpacing(double scale, Jiv::MatrixDirection direction) const override;

    static constexpr double minimumSpacing() { return 25.0; }
};

#endif // JIVDEFAULTIMAGEVIEWPORTADAPTER_H
