// A page's own descriptor, as its test checks it: the row the pages' plug-in registers for
// the page's key, read while the plug-in's registration function fills a table of the
// test's own (the test links the pages, not the library). A page pins its key, title,
// order and class in its own test, so that a new or changed page touches no shared list:
//
//     QCOMPARE(registeredPage("foo"), TarnPageDescriptor("foo", "Foo", 1300, "TarnFooPage"));
#ifndef UITESTPAGES_H
#define UITESTPAGES_H

#include "gui/application/tarnpagedescriptor.h"
#include "gui/application/tarnpagemanager.h"
#include "platform/core/registry/jivregistrationtable.h"
#include "ui/plugin/tarnqualonuiregistration.h"

#include <QTest>

// An invalid descriptor when the plug-in registers no page of that key.
inline TarnPageDescriptor registeredPage(const char* key)
{
    const JivRegistrationTable table("TarnQualonUiPlugin", TarnQualonUi::registerClasses);
    return TarnPageManager::page(QLatin1String(key));
}

// What QCOMPARE prints of a descriptor that differs.
inline char* toString(const TarnPageDescriptor& page)
{
    return QTest::toString(QStringLiteral("%1 \"%2\" %3 %4%5")
                               .arg(page.key(), QString::fromLatin1(page.sourceTitle()))
                               .arg(page.order())
                               .arg(QString::fromLatin1(page.className()),
                                    page.isOffered() ? QString() : QStringLiteral(" on request")));
}

#endif // UITESTPAGES_H
