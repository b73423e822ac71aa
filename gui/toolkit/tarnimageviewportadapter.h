/*
 * TarnImageViewportAdapter: gives the image viewport physical units. The grid follows the
 * locale's length steps (TarnGui::gridSpacing with a minimum of 25 screen pixels), and a
 * rectangle selected in the image gets a tool tip with its width, length, diagonal and area
 * from the pixel size (millimetres per image pixel, across x along). Point tool tips and the
 * context menu are asked of the adapter the viewport had before, so adapters chain.
 *
 * Life cycle: the owner installs it with JivImageViewport::setAdapter(), uninstalls it
 * (setAdapter(nullptr)) before deleting it, and keeps the chained adapter alive as long.
 * Owns nothing. Thread: GUI thread.
 */
#ifndef TARNIMAGEVIEWPORTADAPTER_H
#define TARNIMAGEVIEWPORTADAPTER_H

#include "gui/application/tarngui_global.h"
#include "platform/widgets/jivimageviewportadapter.h"

#include <QSizeF>

class TARNGUI_EXPORT TarnImageViewportAdapter : public JivImageViewportAdapter
{
public:
    TarnImageViewportAdapter(const QSizeF& pixelSize, JivImageViewportAdapter* next);
    ~TarnImageViewportAdapter() override;

    QSizeF pixelSize() const { return _pixelSize; }
    void setPixelSize(const QSizeF& pixelSize);

    QString toolTipForPoint(const QPoint& point) const override;
    QString toolTipForSelection(const QRect& selection) const override;
    QMenu* popupMenu(const QPoint& point) const override;
    double gridSpacing(double scale, Jiv::MatrixDirection direction) const override;

    // Lines of "label<TAB>value" as HTML table rows (label cell, value cell; a line
    // without a tab spans both), without the table element.
    QString formatToolTipText(const QString& text) const;

private:
    JivImageViewportAdapter* _pNext;
    QSizeF _pixelSize;
};

#endif // TARNIMAGEVIEWPORTADAPTER_H
