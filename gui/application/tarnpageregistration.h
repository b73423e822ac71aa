/*
 * TarnPageRegistration: a page of the client, registered for as long as it lives: a row
 * of the pages' plug-in's registration table (JivRegistrationTable::add), so that the
 * page comes with the plug-in and goes with it.
 *
 *     TarnPageRegistration::add<TarnFooPage>(table, "foo", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Foo"),
 *                                            1200, "TarnFooPage");
 *
 * adds the page's class (creatable by name as a QWidget, see JivRegistrationTable) and
 * then its descriptor, which the table removes first again. A descriptor whose key is
 * taken is not registered and its registration removes nothing.
 *
 * Thread safety: that of the registration table.
 */
#ifndef TARNPAGEREGISTRATION_H
#define TARNPAGEREGISTRATION_H

#include "gui/application/tarngui_global.h"
#include "gui/application/tarnpagedescriptor.h"
#include "platform/core/registry/jivregistrationtable.h"

class TARNGUI_EXPORT TarnPageRegistration
{
public:
    explicit TarnPageRegistration(const TarnPageDescriptor& page);
    ~TarnPageRegistration();

    TarnPageRegistration(const TarnPageRegistration&) = delete;
    TarnPageRegistration& operator=(const TarnPageRegistration&) = delete;

    // The class name of the descriptor is borrowed by the table: a string literal.
    template<typename Page>
    static void add(JivRegistrationTable& table, const char* key, const char* title, int order, const char* className,
                    TarnPageDescriptor::Offer offer = TarnPageDescriptor::Offered)
    {
        table.addCreatable<Page>(className, "QWidget");
        table.add<TarnPageRegistration>(TarnPageDescriptor(key, title, order, className, offer));
    }

private:
    QString _key;
    bool _added;
};

#endif // TARNPAGEREGISTRATION_H
