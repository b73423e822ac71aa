/*
 * Moves, compares and dereferences the model's iterators, which keep only an id, a state and an
 * index. A product iterator walks ids through the model's neighbour look-ups. An observation
 * iterator counts within its product and, when unbound, goes on through enterProduct(), which
 * passes over products without matching observations. Dereferencing goes through
 * fetchObservations(), which may read defects back and lower the index even in const calls.
 * Removals and insertions arrive as notifications that shift the index, so an iterator must stay
 * registered as long as its model lives.
 */
#include "gui/models/tarnobservationmodeliterators.h"

#include <algorithm>

// ---- Iterator ----

TarnObservationModel::Iterator::Iterator(TarnObservationModel* model, int state, Tarn::ProductId productId)
    : model(model), state(state), productId(productId)
{
    if (model)
        model->registerIterator(this);
}

// registryIndex is deliberately not copied: it starts at -1 and the copy takes its own place in
// the registry, separate from the original's.
TarnObservationModel::Iterator::Iterator(const Iterator& other)
    : model(other.model), state(other.state), productId(other.productId)
{
    // A copy of an iterator that outlived its model is registered nowhere.
    if (model)
        model->registerIterator(this);
}

TarnObservationModel::Iterator::~Iterator()
{
    if (model)
        model->unregisterIterator(this);
}

// The empty defaults suit product iterators, which hold no observation index to correct.
void TarnObservationModel::Iterator::observationsDeleted(unsigned, int) {}

void TarnObservationModel::Iterator::observationsInserted(unsigned, int, int) {}

TarnObservationModel::Product* TarnObservationModel::Iterator::product() const
{
    // The shared null product stands in for a missing one, so callers may dereference the result
    // without a check.
    if (!model || productId == Tarn::invalidProductId)
        return &Product::null();
    return model->productPtr(productId);
}

// ---- ProductIterator ----

TarnObservationModel::ProductIterator::ProductIterator(TarnObservationModel* model, int state, Tarn::ProductId productId)
    : Iterator(model, state, productId) {}

TarnGenericIterator<TarnProductInfo>::Impl* TarnObservationModel::ProductIterator::clone() const
{
    return new ProductIterator(*this);
}

// Moves one product at a time. A move past the end fails but still changes the iterator: with
// three products, seek(5) from the first passes two, then leaves an invalid id and state After. A
// later seek(-1) starts from that invalid id.
bool TarnObservationModel::ProductIterator::seek(int n)
{
    if (!model) {
        state = Before;
        return false;
    }
    if (n == 0)
        return true;
    const bool forward = n > 0;
    if ((forward && state == After) || (!forward && state == Before))
        return false;
    for (int i = 0; i < qAbs(n); ++i) {
        productId = forward ? model->nextProduct(productId) : model->previousProduct(productId);
        if (productId == Tarn::invalidProductId) {
            if (state == On)
                state = forward ? After : Before;
            return false;
        }
        state = On;
    }
    return true;
}

TarnProductInfo TarnObservationModel::ProductIterator::value() const
{
    // Copies just the descriptor part of the product; its observations stay with the model.
    return TarnProductInfo(*pointer());
}

TarnProductInfo* TarnObservationModel::ProductIterator::pointer() const
{
    return state == On ? product() : &Product::null();
}

bool TarnObservationModel::ProductIterator::isValid() const
{
    return state == On && product() != &Product::null();
}

// Gives the ends places of their own so that diff() can subtract: with four products, After is 4
// and Before is -1, so After lies 3 beyond the product at place 1.
int TarnObservationModel::ProductIterator::position() const
{
    if (state == On)
        return model ? model->indexOf(productId) : -1;
    if (state == After)
        return model ? model->productCount() : 0;
    return -1;
}

int TarnObservationModel::ProductIterator::diff(const Impl* other) const
{
    const auto* iterator = dynamic_cast<const ProductIterator*>(other);
    if (!iterator)
        return 1;
    // The other's place is taken in this iterator's model, as the views compare
    // iterators of one model.
    const int otherPosition = iterator->state == On    ? (model ? model->indexOf(iterator->productId) : -1)
                              : iterator->state == After ? (model ? model->productCount() : 0)
                                                         : -1;
    return position() - otherPosition;
}

// ---- ObservationIterator<T> ----

template<class T>
T* TarnObservationModel::ObservationIterator<T>::pointer() const
{
    if (state != On)
        return nullptr;
    // One look-up of the product per access: views read a defect's fields one by one.
    Product* p = fetchObservations();
    // The read can move this iterator: an empty product leaves _index at -1, and a failed read
    // yields no product.
    if (!p || state != On || _index < 0)
        return nullptr;
    if constexpr (isDefect) {
        if (_index >= int(p->defects.size()))
            return nullptr;
        return p->defects[size_t(_index)].get();
    } else {
        if (_index >= int(p->sideEdges.size()))
            return nullptr;
        return p->sideEdges[size_t(_index)].get();
    }
}

template<class T>
TarnObservationModel::Product* TarnObservationModel::ObservationIterator<T>::fetchObservations() const
{
    if (!model)
        return nullptr;
    Product* p = product();
    // The null product is not in memory either, but must not be fetched or removed.
    if (!p->inMemory && p != &Product::null()) {
        // A failure removes the product, which invalidates this iterator too.
        if (!model->fetchObservations(p)) {
            _index = -1;
            return nullptr;
        }
        // Looked up again because the read may have changed what the id leads to.
        p = product();
    }
    // Fewer defects may come back than were counted: index 9 becomes 4 when five were read, and -1
    // when there are none.
    _index = qMin(_index, countIn(p) - 1);
    return p;
}

template<class T>
bool TarnObservationModel::ObservationIterator<T>::enterProduct(bool forward, bool* fetched)
{
    if (fetched)
        *fetched = false;
    for (;;) {
        productId = forward ? model->nextProduct(productId) : model->previousProduct(productId);
        if (productId == Tarn::invalidProductId)
            return false;
        Product* p = product();
        // releaseObservations() also empties the side edges, so a side edge iterator passes such a
        // product without reading it back.
        if (!p->inMemory && countIn(p) != 0) {
            if (fetched)
                *fetched = true;
            if (!model->fetchObservations(p)) {
                // The product is gone and this iterator invalidated: go on from the
                // invalid id, forwards from the first product, backwards from the current.
                continue;
            }
        }
        // Counted again after the read, since the stored total may have promised defects that did
        // not come.
        if (countIn(product()) > 0)
            return true;
    }
}

template<class T>
bool TarnObservationModel::ObservationIterator<T>::next()
{
    if (!model) {
        state = Before;
        return false;
    }
    if (state == After)
        return false;
    // In a bound iterator, running off the end leaves _index at the count, so diff() from After to
    // index 0 of three defects gives 3.
    _index = state == Before ? 0 : _index + 1;
    if (_index < observationCount()) {
        state = On;
        return true;
    }
    if (_bound) {
        state = After;
        return false;
    }
    _index = 0;
    if (!enterProduct(true)) {
        state = After;
        return false;
    }
    state = On;
    return true;
}

template<class T>
bool TarnObservationModel::ObservationIterator<T>::previous()
{
    if (!model) {
        state = Before;
        return false;
    }
    if (state == Before)
        return false;
    // An unbound iterator at After has the invalid id and thus no observations; _index becomes -1
    // and the search goes on backwards through the products.
    _index = state == After ? observationCount() - 1 : _index - 1;
    if (_index >= 0) {
        state = On;
        return true;
    }
    if (_bound || !previousProduct()) {
        state = Before;
        return false;
    }
    _index = observationCount() - 1;
    state = On;
    return true;
}

template<class T>
bool TarnObservationModel::ObservationIterator<T>::previousProduct()
{
    return model && enterProduct(false);
}

template<class T>
bool TarnObservationModel::ObservationIterator<T>::step(int n)
{
    if (!model) {
        state = Before;
        return false;
    }
    if (n == 0)
        return true;
    if (n > 0) {
        if (state == After)
            return false;
        if (state == Before) {
            if (!next())
                return false;
            --n;
        }
        // The target may lie several products ahead. With products of 3 and 4 defects, step(5)
        // from index 1 gives 6, less 3 is 3: the last defect of the second product.
        _index += n;
        while (_index >= observationCount()) {
            if (_bound) {
                state = After;
                return false;
            }
            _index -= observationCount();
            bool fetched = false;
            if (!enterProduct(true, &fetched)) {
                state = After;
                return false;
            }
            // What the store gave may be fewer than counted: stop at its last one.
            if (fetched)
                _index = qMin(_index, observationCount() - 1);
        }
        state = On;
        return true;
    }
    if (state == Before)
        return false;
    if (state == After) {
        if (!previous())
            return false;
        // previous() has already used one step, so step(-1) from After ends on the last
        // observation.
        ++n;
    }
    _index += n;
    while (_index < 0) {
        if (_bound || !enterProduct(false)) {
            state = Before;
            return false;
        }
        // Adds the count of the product just entered: step(-3) from index 1 gives -2, and a
        // preceding product of 3 makes it index 1.
        _index += observationCount();
    }
    state = On;
    return true;
}

template<class T>
int TarnObservationModel::ObservationIterator<T>::diff(const Impl* other) const
{
    const auto* iterator = dynamic_cast<const ObservationIterator*>(other);
    if (!iterator || !model)
        return 1;
    // Needs no places, so it also works for a product the list does not hold.
    if (iterator->productId == productId && iterator->state == state)
        return _index - iterator->_index;
    const auto placeOf = [this](const ObservationIterator* it) {
        // An unbound iterator at either end has no product; it sorts before the first or behind
        // the last.
        if (it->productId == Tarn::invalidProductId)
            return it->state == Before ? 0 : model->productCount();
        return model->indexOf(it->productId);
    };
    const int p1 = placeOf(this);
    const int p2 = placeOf(iterator);
    // Adds up the counts of the held products at places from to end - 1.
    const auto countsBetween = [this](int from, int end) {
        int sum = 0;
        // A product not held has place -1, which is no valid list place.
        for (int place = qMax(from, 0); place < end; ++place)
            sum += countIn(model->productAt(place));
        return sum;
    };
    // With 3 and 4 defects at places 0 and 1, index 1 at place 0 against index 2 at place 2 gives
    // 1 - 2 - 7 = -8.
    if (p1 < p2)
        return _index - iterator->_index - countsBetween(p1, p2);
    if (p1 > p2)
        return countsBetween(p2, p1) + _index - iterator->_index;
    return _index - iterator->_index;
}

template<class T>
void TarnObservationModel::ObservationIterator<T>::observationsDeleted(unsigned type, int count)
{
    if (state != On || type != typeCode)
        return;
    // If the observation itself went, the product id stays, so next() resumes at the product's
    // first remaining one. Otherwise index 5 becomes 2 after three deletions. A count of INT_MAX
    // sends every iterator on that type to Before.
    if (_index < count)
        state = Before;
    else
        _index -= count;
}

template<class T>
void TarnObservationModel::ObservationIterator<T>::observationsInserted(unsigned type, int position, int count)
{
    if (state != On || type != typeCode)
        return;
    // An insertion at the iterator's own index pushes its observation back too, hence the
    // equality: 40 inserted at 0 turn index 2 into 42.
    if (position <= _index)
        _index += count;
}

// The member bodies live in this source file, so another observation type needs its own
// instantiation here to link.
template class TarnObservationModel::ObservationIterator<TarnImageObservation>;
template class TarnObservationModel::ObservationIterator<TarnSideEdgeObservation>;
