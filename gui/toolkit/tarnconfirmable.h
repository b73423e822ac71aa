/*
 * TarnConfirmable: the interface of a page that may hold unsaved changes. The host
 * program finds it through the meta-object system (qobject_cast or the identifier
 * "com.sarvik.TarnConfirmable/1.0") and asks before the user leaves the page.
 *
 * A page inherits it publicly after its widget base and lists it with Q_INTERFACES. The
 * defaults report no changes, save nothing and ask for no confirmation. No state.
 */
#ifndef TARNCONFIRMABLE_H
#define TARNCONFIRMABLE_H

#include "gui/application/tarngui_global.h"

#include <QtPlugin>

class TARNGUI_EXPORT TarnConfirmable
{
public:
    virtual ~TarnConfirmable();
    // The page holds edits that have not been applied.
    virtual bool hasChanged() const;
    // Applies the page's edits.
    virtual void saveChanges();
    // Leaving the page asks the user even without unsaved changes.
    virtual bool needConfirmation() const;
};

#define TarnConfirmable_iid "com.sarvik.TarnConfirmable/1.0"
Q_DECLARE_INTERFACE(TarnConfirmable, TarnConfirmable_iid)

#endif // TARNCONFIRMABLE_H
