/*
 * LayoutInspector: what an operator would call untidy on a shown widget tree, found
 * mechanically from the widgets' geometry and fonts, so that a walk over every page can
 * fail where a text is cut or a widget falls off its page.
 *
 * inspect(root) looks at every visible widget below root (root itself included) and
 * returns one finding per fault, each a line that names the widget by its object path
 * below root, the text concerned and the figures:
 * - "cut": a label, button or header section whose text needs more width (or height) than
 *   its contents rectangle gives it; the text is measured with the widget's own font as
 *   the widget draws it (labels: plain or rich text, lines, indent and margin; push
 *   buttons: the style's contents rectangle, style sheets included; tool buttons, check
 *   boxes and radio buttons: their size hint, which is their contents; headers: each shown
 *   section against the header margins).
 * - "elided without tooltip": a label or button that shows an ellipsis and gives no
 *   tooltip with the whole text.
 * - "outside": a visible widget that does not lie within its parent, so that the parent
 *   clips it; the contents of a scroll area's viewport may be larger than the viewport
 *   and are left out.
 * - "at the edge": a label whose text comes closer than edgeMargin to the left or right
 *   edge of the nearest of: a scroll area's viewport, one of the edge frames given (the
 *   pages of a window, say), root.
 * - "run together": two labels whose texts stand on one line less than textGap apart.
 *
 * Widgets inside a QAbstractItemView's viewport (index widgets, editors) are inspected
 * like the others. Painted texts that are no widgets (item views' cells, graphics items,
 * custom painting) are not seen: their own tests measure them.
 *
 * A value type without state but its settings; GUI thread only.
 */
#ifndef LAYOUTINSPECTOR_H
#define LAYOUTINSPECTOR_H

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

class LayoutInspector
{
public:
    int edgeMargin = 3;
    int textGap = 3;

    QStringList inspect(const QWidget* root, const QList<const QWidget*>& edgeFrames = {}) const;

    // The object path of widget below root ("_pFrame/_plblName", unnamed widgets by class).
    static QString pathOf(const QWidget* widget, const QWidget* root);
    // The rectangle a label's text takes in the label, or an empty one when the label
    // shows no text.
    static QRect labelTextRect(const QLabel* label);

private:
    void inspectWidget(const QWidget* widget, const QWidget* root, const QList<const QWidget*>& edgeFrames,
                       QStringList& findings) const;
    void inspectRunTogether(const QWidget* root, QStringList& findings) const;
};

#endif // LAYOUTINSPECTOR_H
