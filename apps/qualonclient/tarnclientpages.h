/*
 * TarnClientPages: which pages the client program offers and how it makes them.
 *
 * The page keys are those the loaded plug-ins offer (TarnPageManager) in their order,
 * then the further keys the configuration file's [resourceNames] group adds (pages
 * offered only on request among them), each shown unless [pagesVisibility] hides it and
 * only when the page table names a class for it. A page's title is its descriptor's,
 * else its key. A page is made by its class name as a parentless QWidget: with the
 * services it is handed through its TarnPageFactory, else (a class registered only by
 * name) through the class registry without them; a class that no loaded plug-in
 * registers gives a placeholder that says so, so that a missing plug-in is visible
 * rather than a page silently left out.
 *
 * A value type over TarnApplication's configuration; GUI thread only.
 */
#ifndef TARNCLIENTPAGES_H
#define TARNCLIENTPAGES_H

#include <QString>
#include <QStringList>

class QWidget;
class TarnPageServices;

class TarnClientPages
{
public:
    // configFile: the configuration file TarnApplication read (for the added keys).
    explicit TarnClientPages(const QString& configFile);

    QStringList keys() const { return _keys; }
    QString className(const QString& key) const;
    // The name on the page's navigation button, translated.
    static QString title(const QString& key);
    // The page, or a placeholder naming the missing class; the caller owns it.
    QWidget* create(const QString& key, const TarnPageServices& services) const;
    static bool isPlaceholder(const QWidget* page);

private:
    QStringList _keys;
};

#endif // TARNCLIENTPAGES_H
