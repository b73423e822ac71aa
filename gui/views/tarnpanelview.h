/*
 * TarnPanelView: a view of the supervision page that the product information panel
 * drives (defect table, defect map, trend display): the panel hands it the product to
 * show and whether it may follow the newest data; the view tells back, by its signal
 * autoScrollStateChanged(bool), when the operator scrolls away from or back to the
 * newest data. Views that list defects also take the panel's new defects and its
 * data changes (TarnDefectView).
 *
 * The page connects a view with typed connects (a template over the view's class), so
 * a view that lacks a slot or the signal does not compile instead of staying silently
 * unconnected. A mix-in of a QWidget subclass; GUI thread only.
 */
#ifndef TARNPANELVIEW_H
#define TARNPANELVIEW_H

#include "gui/models/tarndefectiterator.h"
#include "gui/models/tarnproductiterator.h"

class TarnPanelView
{
public:
    virtual ~TarnPanelView() = default;

    // The view shows product; lock: it stays on it instead of following newer products.
    virtual void setProduct(TarnProductIterator product, bool lock) = 0;
    virtual void setLockState(bool state) = 0;
};

// A panel view that shows a product's defects as they come.
class TarnDefectView : public TarnPanelView
{
public:
    virtual void addDefects(TarnDefectIterator first) = 0;
    // The product's data changed (defects released or read back).
    virtual void checkData() = 0;
};

#endif // TARNPANELVIEW_H
