/*
 * TarnPageRegistration: a page of the client, registered for as long as it lives: a row
 * of the pages' plug-in's registration table (JivRegistrationTable::add), so that the
 * page comes with the plug-in and goes with it.
 *
 *     TarnPageRegistration::add<TarnFooPage>(table, "foo", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Foo"),
 *                                            1200, "TarnFooPage");
 *
 * adds the page's class (creatable by name as a QWidget, see JivRegistrationTable), its
 * TarnPageFactory, which makes it with its services (the page's constructor takes
 * `const TarnPageServices&` first, with a default, then the parent), and then its
 * descriptor; the table removes them in the reverse order. A descriptor whose key is
 * taken is not registered and its registration removes nothing.
 *
 *     TarnPageRegistration::addClass<TarnFooHomePage>(table, "TarnFooHomePage");
 *
 * registers a page class without a descriptor, one that only a configuration file's
 * [resourceNames] puts in place of another key's class.
 *
 * Thread safety: that of the registration table.
 */
#ifndef TARNPAGEREGISTRATION_H
#define TARNPAGEREGISTRATION_H

#include "gui/application/tarngui_global.h"
#include "gui/application/tarnpagedescriptor.h"
#include "gui/application/tarnpagefactory.h"
#include "gui/application/tarnpageservices.h"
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
        addClass<Page>(table, className);
        table.add<TarnPageRegistration>(TarnPageDescriptor(key, title, order, className, offer));
    }

    template<typename Page>
    static void addClass(JivRegistrationTable& table, const char* className)
    {
        table.addCreatable<Page>(className, "QWidget");
        table.add<TarnPageFactory>(className, &make<Page>);
    }

private:
    template<typename Page>
    static QWidget* make(const TarnPageServices& services)
    {
        return new Page(services);
    }

    QString _key;
    bool _added;
};

#endif // TARNPAGEREGISTRATION_H
