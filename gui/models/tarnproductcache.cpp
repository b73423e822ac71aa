/*
 * Answers neighbour and lookup questions by binary search over one list sorted by product id.
 * Insertion keeps that order and removal does not disturb it, which the searches depend on. Probes
 * are descriptors made from an id alone, since the comparison looks at nothing else.
 */
#include "gui/models/tarnproductcache.h"

#include <algorithm>

Tarn::ProductId TarnProductCache::newestId() const
{
    return _products.isEmpty() ? Tarn::invalidProductId : _products.last().productId();
}

void TarnProductCache::insert(const TarnProductInfo& product)
{
    _products.insert(std::upper_bound(_products.begin(), _products.end(), product), product);
}

void TarnProductCache::remove(Tarn::ProductId id)
{
    _products.removeIf([id](const TarnProductInfo& product) { return product.productId() == id; });
}

TarnProductInfo* TarnProductCache::find(Tarn::ProductId id)
{
    // The pointer returned leads into the list, so a later insert or remove can invalidate it.
    const auto at = std::lower_bound(_products.begin(), _products.end(), TarnProductInfo(id));
    return at == _products.end() || at->productId() != id ? nullptr : &*at;
}

Tarn::ProductId TarnProductCache::next(Tarn::ProductId id) const
{
    if (_products.isEmpty())
        return Tarn::invalidProductId;
    if (id == Tarn::invalidProductId)
        return _products.first().productId();
    // With ids 3, 5, 8: next(5) and next(6) give 8, next(8) the invalid id.
    const auto at = std::upper_bound(_products.begin(), _products.end(), TarnProductInfo(id));
    return at == _products.end() ? Tarn::invalidProductId : at->productId();
}

Tarn::ProductId TarnProductCache::previous(Tarn::ProductId id) const
{
    if (_products.isEmpty())
        return Tarn::invalidProductId;
    if (id == Tarn::invalidProductId)
        return _products.last().productId();
    // With ids 3, 5, 8: previous(6) gives 5, previous(3) the invalid id.
    const auto at = std::lower_bound(_products.begin(), _products.end(), TarnProductInfo(id));
    return at == _products.begin() ? Tarn::invalidProductId : std::prev(at)->productId();
}
