/*
 * TarnProductCache: the products a store model has read from its store, kept sorted by
 * product id (a product equal to one present goes after it), and the browsing answers
 * over them.
 *
 * Concept: the SQL and report-file models load their cache once, when browsing first
 * needs it, and shrink it when the store loses a product; the in-memory model asks them
 * for neighbours of ids that need not be in the cache.
 *
 * Thread safety: a plain value (the GUI thread's models own one each).
 */
#ifndef TARNPRODUCTCACHE_H
#define TARNPRODUCTCACHE_H

#include "gui/models/tarnproductinfo.h"

#include <QList>

class TARNGUI_EXPORT TarnProductCache
{
public:
    bool isEmpty() const { return _products.isEmpty(); }
    qsizetype size() const { return _products.size(); }
    // The newest product's id; invalid when empty.
    Tarn::ProductId newestId() const;

    void insert(const TarnProductInfo& product);
    void remove(Tarn::ProductId id);
    // The held product with that id, or null.
    TarnProductInfo* find(Tarn::ProductId id);

    // The oldest product after id (the oldest of all for the invalid id); invalid when none.
    Tarn::ProductId next(Tarn::ProductId id) const;
    // The newest product before id (the newest of all for the invalid id); invalid when none.
    Tarn::ProductId previous(Tarn::ProductId id) const;

private:
    QList<TarnProductInfo> _products;
};

#endif // TARNPRODUCTCACHE_H
