/*
 * TarnPageDescriptor: what the client knows of one of its pages before it makes it: the
 * page key (the name the configuration file's [resourceNames] and [pagesVisibility] use),
 * the title on its navigation button, its place among the pages and the class that is
 * made for it by name. A page is offered when it belongs to the default page table; a
 * page on request is only made where the configuration file names its key.
 *
 * Titles are source texts in the context "TarnPageDescriptor" (mark them with
 * QT_TRANSLATE_NOOP("TarnPageDescriptor", ...)); title() translates at every call, so
 * a title follows a change of language.
 *
 * A value type; the pages' plug-in registers its descriptors through
 * TarnPageRegistration and TarnPageManager holds them.
 */
#ifndef TARNPAGEDESCRIPTOR_H
#define TARNPAGEDESCRIPTOR_H

#include "gui/application/tarngui_global.h"

#include <QByteArray>
#include <QString>

class TARNGUI_EXPORT TarnPageDescriptor
{
public:
    enum Offer { Offered, OnRequest };

    TarnPageDescriptor() = default;
    TarnPageDescriptor(const char* key, const char* title, int order, const char* className, Offer offer = Offered);

    bool isValid() const { return !_key.isEmpty(); }
    QString key() const { return _key; }
    // The title in the current language.
    QString title() const;
    QByteArray sourceTitle() const { return _title; }
    int order() const { return _order; }
    QByteArray className() const { return _className; }
    bool isOffered() const { return _offer == Offered; }

    // Same key, source title, order, class and offer.
    friend bool operator==(const TarnPageDescriptor& a, const TarnPageDescriptor& b)
    {
        return a._key == b._key && a._title == b._title && a._order == b._order && a._className == b._className
            && a._offer == b._offer;
    }

private:
    QString _key;
    QByteArray _title;
    int _order = 0;
    QByteArray _className;
    Offer _offer = Offered;
};

#endif // TARNPAGEDESCRIPTOR_H
