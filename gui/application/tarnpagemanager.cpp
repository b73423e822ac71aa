/*
 * Keeps a process-wide list of page descriptors in one heap-allocated QList made on first use.
 * addPage() looks the key up through page() before it appends, which keeps keys unique, and
 * pages() sorts when asked, so the stored list stays in registration order.
 */
#include "gui/application/tarnpagemanager.h"

#include "gui/application/tarnguilog.h"

#include <algorithm>

namespace {

// Never destroyed: a plug-in unloaded at the end of the process still takes its pages
// back after every other static of this library has gone.
QList<TarnPageDescriptor>& registered()
{
    static auto* pages = new QList<TarnPageDescriptor>;
    return *pages;
}

} // namespace

QList<TarnPageDescriptor> TarnPageManager::pages()
{
    // The caller gets a list of its own, so pages added or removed later do not disturb a walk
    // over it.
    QList<TarnPageDescriptor> sorted = registered();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TarnPageDescriptor& a, const TarnPageDescriptor& b) { return a.order() < b.order(); });
    return sorted;
}

TarnPageDescriptor TarnPageManager::page(const QString& key)
{
    for (const TarnPageDescriptor& page : std::as_const(registered())) {
        if (page.key() == key)
            return page;
    }
    return TarnPageDescriptor();
}

bool TarnPageManager::addPage(const TarnPageDescriptor& page)
{
    if (!page.isValid())
        return false;
    // Qualified because the parameter page hides the static method of the same name.
    if (TarnPageManager::page(page.key()).isValid()) {
        TarnGui::logWarning(QStringLiteral("The page key %1 is registered already; %2 is not offered.")
                                .arg(page.key(), QString::fromLatin1(page.className())));
        return false;
    }
    registered().append(page);
    return true;
}

void TarnPageManager::removePage(const QString& key)
{
    registered().removeIf([&key](const TarnPageDescriptor& page) { return page.key() == key; });
}
