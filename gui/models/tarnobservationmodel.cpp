/*
 * Takes observations in from any thread through a locked buffer and files them, once a second in
 * the GUI thread, into products kept in ascending id order. Filing creates a product at its first
 * observation, updates its length and edges and counts what is new; flushSignals() then announces
 * the new elements in batches. Lookups and steps between products use the held list first and turn
 * to the fetch functions for what is not held, so even const calls can add products. Iterators are
 * registered with the model, which corrects them when products or observations come and go.
 */
#include "gui/models/tarnobservationmodel.h"

#include "gui/application/tarnguilog.h"
#include "gui/models/tarnobservationmodeliterators.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/tarnproductid.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

// ---- Product ----

TarnObservationModel::Product::Product(Tarn::ProductId id) : TarnProductInfo(id) {}

TarnObservationModel::Product::~Product() = default;

int TarnObservationModel::Product::bytesReserved() const
{
    // The 32-bit unsigned count can exceed an int, so it is capped: 3,000,000,000 bytes are
    // reported as 2,147,483,647.
    return int(qMin<quint32>(bytes, INT_MAX));
}

TarnObservationModel::Product& TarnObservationModel::Product::null()
{
    // One shared product stands for "not found" and is recognised by its address. It counts as in
    // memory, so its defect count is read from its own empty list.
    static Product* const product = [] {
        auto* p = new Product(Tarn::invalidProductId);
        p->inMemory = true;
        p->bytes = 0;
        return p;
    }();
    return *product;
}

// ---- Data ----

TarnObservationModel::Data::Data() = default;

TarnObservationModel::Data::~Data()
{
    missedDataTimer.stop();
    addTimer.stop();
    removalTimer.stop();
    // Clones still waiting in the buffer belong to no product yet, so they are freed separately.
    qDeleteAll(inputBuffer);
    for (Product* product : products)
        delete product;
}

// ---- Construction ----

TarnObservationModel::TarnObservationModel() : TarnObservationModel(new Data) {}

TarnObservationModel::TarnObservationModel(Data* data) : TarnAbstractObservationModel(data)
{
    init();
}

TarnObservationModel::~TarnObservationModel()
{
    // Handles keep their implementations alive beyond the model, so these are cut off from it
    // before its data goes away.
    invalidateAllIterators();
}

void TarnObservationModel::init()
{
    Data* x = data();
    x->missedDataTimer.setInterval(5000);
    x->addTimer.setInterval(1000);
    connect(&x->missedDataTimer, &QTimer::timeout, this, &TarnObservationModel::fetchMissedObservations);
    connect(&x->addTimer, &QTimer::timeout, this, &TarnObservationModel::addBufferedObservations);
    x->missedDataTimer.start();
    x->addTimer.start();
    // A single shot with interval 0 fires once control is back in the event loop. Old products are
    // therefore not removed in the middle of filing an observation, and several starts before that
    // lead to one run.
    x->removalTimer.setSingleShot(true);
    x->removalTimer.setInterval(0);
    connect(&x->removalTimer, &QTimer::timeout, this, &TarnObservationModel::removeOldProducts);
}

quint32 TarnObservationModel::maxBytesReserved() const
{
    return data()->maxBytesReserved;
}

void TarnObservationModel::setMaxBytesReserved(unsigned bytes)
{
    // Applied by the next add tick, not at once.
    data()->maxBytesReserved = bytes;
}

quint32 TarnObservationModel::bytesReserved() const
{
    return data()->bytesReserved;
}

int TarnObservationModel::maxDefectsPerProduct() const
{
    return data()->maxDefectsPerProduct;
}

void TarnObservationModel::setMaxDefectsPerProduct(int limit)
{
    data()->maxDefectsPerProduct = limit;
}

qint64 TarnObservationModel::droppedObservations() const
{
    // The feeding thread raises this counter under the same mutex.
    QMutexLocker lock(&data()->inputMutex);
    return data()->droppedTotal;
}

Tarn::ProductId TarnObservationModel::currentProductId() const
{
    return data()->currentProductId;
}

// ---- Input ----

void TarnObservationModel::addObservation(JivVariant observation)
{
    if (!Tarn::isObservationType(observation.type()))
        return;
    const TarnObservation* source = TarnObservation::fromVariant(observation);
    if (!source)
        return;
    // What marks off a product (its end edges and its product observation) comes a few
    // times per product; dropping one would leave the product unfinished in the client for
    // good. Those get a reserve of their own beyond the limit, so a flood of defects can
    // only cost defects and side edges, and the buffer stays bounded.
    const unsigned int type = observation.type();
    const bool marksProduct = Tarn::isEndEdgeObservationType(type) || Tarn::isProductObservationType(type);
    const int limit = marksProduct ? maxBufferedObservations + productMarkReserve : maxBufferedObservations;
    Data* x = data();
    QMutexLocker lock(&x->inputMutex);
    if (x->inputBuffer.size() >= limit) {
        // The first counter is reset with each tick's warning; the second keeps the total over the
        // model's life.
        ++x->droppedSinceTick;
        ++x->droppedTotal;
        return;
    }
    // The clone shares the sender's record; the model's writes detach it.
    x->inputBuffer.append(source->clone());
}

void TarnObservationModel::addBufferedObservations()
{
    Data* x = data();
    QList<TarnObservation*> input;
    qint64 dropped = 0;
    {
        // Swapping the whole list out keeps the lock short: the sender is not held up while the
        // adapter and the connected slots run, and what arrives meanwhile waits for the next tick.
        QMutexLocker lock(&x->inputMutex);
        input.swap(x->inputBuffer);
        dropped = x->droppedSinceTick;
        x->droppedSinceTick = 0;
    }
    if (dropped > 0) {
        TarnGui::logWarning(
            tr("%1 observations were dropped because the input buffer was full.").arg(dropped));
    }
    for (TarnObservation* observation : std::as_const(input))
        addObservation(observation);
    // Announced once per batch, and before memory is released, because flushSignals() finds the
    // new elements by counting back from the last one.
    flushSignals();
    releaseMemory();
}

void TarnObservationModel::addObservation(TarnObservation* observation)
{
    // Takes ownership of the observation: it is either passed on to the overload that files it in
    // a product or deleted here.
    Data* x = data();
    const Tarn::ProductId id = observation->productId();
    if (id == Tarn::invalidProductId || observation->index() < 0) {
        TarnGui::logWarning(tr("Tried to add an observation with an invalid identifier (product id %1, index %2).")
                                .arg(Tarn::toString(id))
                                .arg(observation->index()));
        delete observation;
        return;
    }
    const int held = indexOf(id);
    if (held >= 0) {
        addObservation(x->products.at(held), observation);
        return;
    }

    auto* product = new Product(id);
    x->currentProductId = id;
    if (!x->products.isEmpty()) {
        // The links are set on both sides, so that stepping between the two needs no fetch: with
        // 41 held last and 42 arriving, 41 gets 42 as its next and 42 gets 41 as its previous
        // product.
        Product* last = x->products.last();
        last->nextProductId = id;
        product->previousProductId = last->productId();
    }
    // Its observations arrive live, so counts come from its own lists and not from a stored
    // number.
    product->inMemory = true;
    if (adapter())
        adapter()->prepareProduct(product);
    x->products.insert(product);
    account(product);
    // Indexes start at 0, so a first observation with index 7 means that 0 to 6 were not received.
    // The gap is noted and fetched at once instead of waiting for the five-second timer.
    if (observation->index() != 0) {
        x->missingData.append(MissingData{id, 0, observation->index(), 0});
        fetchMissedObservations();
    }
    // What is pending belongs to the previous product and is announced before this one.
    flushSignals();
    emit productStarted();
    x->removalTimer.start();
    // The fetch above may have dropped the product (a store that gave up on it).
    const int index = indexOf(id);
    if (index < 0) {
        delete observation;
        return;
    }
    addObservation(x->products.at(index), observation);
}

void TarnObservationModel::addObservation(Product* product, TarnObservation* observation)
{
    // Owns the observation from here on. Defects and side edges are kept in the product and reach
    // the size accounting at the end; end edges, product observations and other types are deleted
    // in their branch and return early.
    Data* x = data();
    const unsigned type = observation->type();
    double end = NAN;
    if (type == Tarn::ImageObservation) {
        auto* defect = static_cast<TarnImageObservation*>(observation);
        // Prepared before it is stored and counted, so that defectsAdded() cannot announce an
        // unprepared defect.
        if (adapter())
            adapter()->prepareDefect(defect);
        product->defects.emplace_back(defect);
        ++x->newDefectCount;
        end = defect->mmY() + defect->mmLength();
    } else if (Tarn::isSideEdgeObservationType(type)) {
        auto* edge = static_cast<TarnSideEdgeObservation*>(observation);
        // Running means over the rows where the edge was found.
        if (edge->left() >= 0) {
            // Adds one value to the mean without keeping the earlier ones: after 10 and 14 the
            // mean is 14/2 + 1/2 * 10 = 12, and a third value of 18 gives 18/3 + 2/3 * 12 = 14.
            // The first value, or one that meets a NaN mean, replaces the mean outright. A
            // negative left() leaves both count and mean alone.
            const int n = ++product->leftEdgeCount;
            const double mean = product->leftEdge();
            product->setLeftEdge(std::isnan(mean) || n == 1 ? edge->mmLeft() : edge->mmLeft() / n + (1.0 - 1.0 / n) * mean);
        }
        if (edge->right() >= 0) {
            const int n = ++product->rightEdgeCount;
            const double mean = product->rightEdge();
            product->setRightEdge(std::isnan(mean) || n == 1 ? edge->mmRight()
                                                             : edge->mmRight() / n + (1.0 - 1.0 / n) * mean);
        }
        product->sideEdges.emplace_back(edge);
        ++x->newSideEdgeCount;
        end = edge->mmY();
    } else if (Tarn::isEndEdgeObservationType(type)) {
        auto* edge = static_cast<TarnEndEdgeObservation*>(observation);
        // Only this edge type finishes a product; another end edge is just deleted. The edge's
        // position replaces the length estimated so far, even when it is smaller.
        if (edge->edgeType() == TarnEndEdgeObservation::EndEdge) {
            product->setEndTime(edge->time());
            product->setLength(edge->mmY());
            if (adapter())
                adapter()->finishProduct(product);
            // Pending defects and side edges go out first, so that views have them all when
            // productFinished() arrives.
            flushSignals();
            emit productFinished();
        }
        delete edge;
        return;
    } else if (Tarn::isProductObservationType(type)) {
        auto* summary = static_cast<TarnProductObservation*>(observation);
        product->merge(*summary);
        // The summary's edge positions replace the running means gathered from the side edges.
        product->setRightEdge(summary->rightEdge());
        product->setLeftEdge(summary->leftEdge());
        product->setProductCode(summary->productCode());
        delete summary;
        return;
    } else {
        delete observation;
        return;
    }
    // The length grows to the farthest point seen: a defect at 1200 mm that is 35 mm long extends
    // it to 1235, and a later side edge at 1100 changes nothing.
    if (!std::isnan(end) && end > product->length())
        product->setLength(end);
    // Measured after the adapter has completed a defect, and added to the product and to the
    // model's total alike, so that the two stay in step.
    const quint32 bytes = quint32(observation->bytesReserved());
    product->bytes += bytes;
    x->bytesReserved += bytes;
}

void TarnObservationModel::flushSignals()
{
    // New elements sit at the end of the store, so the first of them is found from the last: with
    // 3 new ones the iterator moves by 1 - 3 = -2. The invalid id lets it cross from one product
    // to another. Each counter is cleared before its signal, so a slot that leads back here does
    // not announce the same elements twice.
    Data* x = data();
    if (x->newSideEdgeCount > 0) {
        TarnSideEdgeIterator first = lastSideEdge(Tarn::invalidProductId);
        first += 1 - x->newSideEdgeCount;
        x->newSideEdgeCount = 0;
        emit sideEdgesAdded(first);
    }
    if (x->newDefectCount > 0) {
        TarnDefectIterator first = lastDefect(Tarn::invalidProductId);
        first += 1 - x->newDefectCount;
        x->newDefectCount = 0;
        emit defectsAdded(first);
    }
}

// ---- Lookup and links ----

int TarnObservationModel::indexOf(Tarn::ProductId id) const
{
    // Binary search, which relies on the ascending id order. With ids 3, 7 and 9 held, 7 gives
    // index 1, while 8 stops at 9, does not match and gives -1.
    const QList<Product*>& list = data()->products.toList();
    const auto at = std::lower_bound(list.cbegin(), list.cend(), id,
                                     [](const Product* p, Tarn::ProductId value) { return p->productId() < value; });
    return at != list.cend() && (*at)->productId() == id ? int(at - list.cbegin()) : -1;
}

TarnObservationModel::Product* TarnObservationModel::productAt(int index) const
{
    return data()->products.at(index);
}

int TarnObservationModel::defectCountOf(const Product* product)
{
    // Once a product's observations are released, its list no longer tells the number, so the
    // count kept in the product information is used.
    return product->inMemory ? int(product->defects.size()) : product->defectCount();
}

TarnObservationModel::Product* TarnObservationModel::productPtr(Tarn::ProductId id) const
{
    // Never returns a null pointer: a failed lookup gives Product::null(), which callers compare
    // by address. A successful fetch inserts into the held list, so indexes taken before this call
    // may no longer fit.
    const int held = indexOf(id);
    if (held >= 0)
        return data()->products.at(held);
    if (id == Tarn::invalidProductId)
        return &Product::null();
    auto* self = const_cast<TarnObservationModel*>(this);
    Data* x = data();
    auto product = std::make_unique<Product>(id);
    if (fetchProductInfo(product.get())) {
        if (adapter())
            adapter()->prepareProduct(product.get());
        // Counted before the release run, so that the run also makes room for the new product.
        x->bytesReserved += product->bytes;
        // Before the insertion, so that this run cannot release the new product.
        self->releaseMemory();
        Product* p = product.release();
        x->products.insert(p);
        return p;
    }
    // Stale links to an id that the store does not know either.
    for (Product* p : x->products) {
        // With the link cleared, a later step from this product looks for its neighbour afresh
        // instead of following the dead id.
        if (p->previousProductId == id)
            p->previousProductId = Tarn::invalidProductId;
        else if (p->nextProductId == id)
            p->nextProductId = Tarn::invalidProductId;
    }
    return &Product::null();
}

Tarn::ProductId TarnObservationModel::nextProduct(Tarn::ProductId id) const
{
    Data* x = data();
    if (id == Tarn::invalidProductId) {
        // The invalid id stands before the first product, so the answer is the older of the
        // store's first and the held first: 12 and 15 give 12. The invalid id must not enter the
        // comparison as if it were a product, hence the separate test.
        const Tarn::ProductId n = fetchNextProduct(id);
        if (x->products.isEmpty())
            return n;
        const Tarn::ProductId first = x->products.first()->productId();
        return n == Tarn::invalidProductId ? first : qMin(n, first);
    }
    Tarn::ProductId n = Tarn::invalidProductId;
    const int i = indexOf(id);
    if (i >= 0) {
        Product* p = x->products.at(i);
        // Iteration ends at the current product, the newest one received.
        if (id == x->currentProductId || p->nextProductId != Tarn::invalidProductId)
            return p->nextProductId;
        n = fetchNextProduct(id);
        // When the store knows no successor, the next held product serves. The result is
        // remembered in the link, so the next step from here skips the fetch.
        if (n == Tarn::invalidProductId && i + 1 < x->products.size())
            n = x->products.at(i + 1)->productId();
        p->nextProductId = n;
    } else {
        n = fetchNextProduct(id);
    }
    const int next = indexOf(n);
    // The neighbour, if held, gets the matching back link, which spares the way back a fetch.
    if (next >= 0)
        x->products.at(next)->previousProductId = id;
    return n;
}

Tarn::ProductId TarnObservationModel::previousProduct(Tarn::ProductId id) const
{
    Data* x = data();
    Tarn::ProductId n = Tarn::invalidProductId;
    if (id == Tarn::invalidProductId) {
        // Here the invalid id stands behind the last product, so the newest one received comes
        // first; only a model that has received none asks the store.
        if (x->currentProductId != Tarn::invalidProductId)
            return x->currentProductId;
        n = fetchPreviousProduct(id);
        const int held = indexOf(n);
        // Nothing follows the last product, so a link left from earlier is cleared.
        if (held >= 0)
            x->products.at(held)->nextProductId = Tarn::invalidProductId;
        return n;
    }
    const int i = indexOf(id);
    if (i >= 0) {
        Product* p = x->products.at(i);
        // Mirrors nextProduct(): a known link first, then the store, then the held neighbour
        // below.
        if (p->previousProductId != Tarn::invalidProductId)
            return p->previousProductId;
        n = fetchPreviousProduct(id);
        if (n == Tarn::invalidProductId && i > 0)
            n = x->products.at(i - 1)->productId();
        p->previousProductId = n;
    } else {
        n = fetchPreviousProduct(id);
    }
    const int previous = indexOf(n);
    if (previous >= 0)
        x->products.at(previous)->nextProductId = id;
    return n;
}

// ---- Accessors ----

int TarnObservationModel::productCount() const
{
    // Counts the held products only, not those that a lookup could still fetch.
    return int(data()->products.size());
}

TarnProductIterator TarnObservationModel::firstProduct() const
{
    auto* self = const_cast<TarnObservationModel*>(this);
    // Starts one place before the first product and steps onto it. The handle is the only owner of
    // its implementation, so the step needs no clone.
    TarnProductIterator it(new ProductIterator(self, Iterator::Before, Tarn::invalidProductId));
    ++it;
    return it;
}

TarnProductIterator TarnObservationModel::lastProduct() const
{
    auto* self = const_cast<TarnObservationModel*>(this);
    TarnProductIterator it(new ProductIterator(self, Iterator::After, Tarn::invalidProductId));
    --it;
    return it;
}

TarnProductIterator TarnObservationModel::product(Tarn::ProductId id) const
{
    auto* self = const_cast<TarnObservationModel*>(this);
    // The lookup may fetch the product into the model. For an unknown id the iterator stands
    // behind the end but still carries the id asked for.
    const bool found = productPtr(id) != &Product::null();
    return TarnProductIterator(new ProductIterator(self, found ? Iterator::On : Iterator::After, id));
}

int TarnObservationModel::defectCount(Tarn::ProductId id) const
{
    const int i = indexOf(id);
    // A product that is not held gives 0; nothing is fetched for a count.
    return i < 0 ? 0 : defectCountOf(data()->products.at(i));
}

int TarnObservationModel::sideEdgeCount(Tarn::ProductId id) const
{
    // The invalid id asks for the sum over all held products.
    if (id == Tarn::invalidProductId) {
        int sum = 0;
        for (const Product* p : data()->products)
            sum += int(p->sideEdges.size());
        return sum;
    }
    const int i = indexOf(id);
    return i < 0 ? 0 : int(data()->products.at(i)->sideEdges.size());
}

namespace {

// An observation iterator at the first (forward) or last element of a product, bound to
// it when the id is valid, else crossing products.
template<class Handle, class T>
Handle observationIterator(TarnObservationModel* model, Tarn::ProductId id, bool first)
{
    using Impl = TarnObservationModel::ObservationIterator<T>;
    auto* impl = new Impl(model, first ? TarnObservationModel::Iterator::Before : TarnObservationModel::Iterator::After,
                          id, id != Tarn::invalidProductId);
    // The implementation is made just outside the range, so one step inwards brings it to the
    // wanted end.
    if (first)
        impl->next();
    else
        impl->previous();
    return Handle(impl);
}

} // namespace

TarnDefectIterator TarnObservationModel::firstDefect(Tarn::ProductId id) const
{
    return observationIterator<TarnDefectIterator, TarnImageObservation>(const_cast<TarnObservationModel*>(this), id, true);
}

TarnDefectIterator TarnObservationModel::lastDefect(Tarn::ProductId id) const
{
    return observationIterator<TarnDefectIterator, TarnImageObservation>(const_cast<TarnObservationModel*>(this), id, false);
}

TarnSideEdgeIterator TarnObservationModel::firstSideEdge(Tarn::ProductId id) const
{
    return observationIterator<TarnSideEdgeIterator, TarnSideEdgeObservation>(const_cast<TarnObservationModel*>(this), id,
                                                                              true);
}

TarnSideEdgeIterator TarnObservationModel::lastSideEdge(Tarn::ProductId id) const
{
    return observationIterator<TarnSideEdgeIterator, TarnSideEdgeObservation>(const_cast<TarnObservationModel*>(this), id,
                                                                              false);
}

void TarnObservationModel::setProductCode(Tarn::ProductId product, QString code)
{
    Product* p = productPtr(product);
    // Every failed lookup returns the same null product, so a code written to it would show up in
    // all of them.
    if (p != &Product::null())
        p->setProductCode(code);
}

// ---- Iterator registry ----

void TarnObservationModel::registerIterator(Iterator* iterator)
{
    QList<Iterator*>& iterators = data()->iterators;
    // The index must equal the position in the list; unregisterIterator() depends on it to find
    // the entry without a search.
    iterator->registryIndex = iterators.size();
    iterators.append(iterator);
}

void TarnObservationModel::unregisterIterator(Iterator* iterator)
{
    // Each iterator knows its place, and the order of the registry means nothing: the
    // last entry takes the freed place, so a view letting go of 100,000 iterators pays
    // for 100,000 swaps, not for as many searches.
    QList<Iterator*>& iterators = data()->iterators;
    const qsizetype i = iterator->registryIndex;
    // An iterator that is not registered, or no longer, carries an index that fails this test, so
    // a repeated call does nothing.
    if (i < 0 || i >= iterators.size() || iterators.at(i) != iterator)
        return;
    Iterator* last = iterators.last();
    // Removing B from A, B, C, D gives A, D, C, with D now at index 1.
    iterators[i] = last;
    last->registryIndex = i;
    iterators.removeLast();
    // Has to come last: when the iterator is itself the last entry, the lines above have just
    // written its old index back.
    iterator->registryIndex = -1;
}

void TarnObservationModel::invalidateIterators(Tarn::ProductId id)
{
    for (Iterator* iterator : std::as_const(data()->iterators)) {
        if (iterator->productId != id)
            continue;
        // An iterator on the removed product falls back to the place before the first one; one
        // already before or after keeps its state and loses only the id.
        if (iterator->state == Iterator::On)
            iterator->state = Iterator::Before;
        iterator->productId = Tarn::invalidProductId;
    }
}

void TarnObservationModel::invalidateAllIterators()
{
    // The registry is emptied first and the loop runs over the list taken out of it, so no entry
    // remains that points to an iterator without a model.
    const QList<Iterator*> iterators = std::exchange(data()->iterators, {});
    for (Iterator* iterator : iterators) {
        iterator->state = Iterator::Before;
        iterator->productId = Tarn::invalidProductId;
        iterator->model = nullptr;
        iterator->registryIndex = -1;
    }
}

void TarnObservationModel::notifyDeleted(Tarn::ProductId id, unsigned type, int count)
{
    // Only iterators inside this product are told; each corrects its own position from the type
    // and the number removed.
    for (Iterator* iterator : std::as_const(data()->iterators)) {
        if (iterator->productId == id)
            iterator->observationsDeleted(type, count);
    }
}

void TarnObservationModel::notifyInserted(Tarn::ProductId id, unsigned type, int position, int count)
{
    // As for deletions, but the position is passed too, since an iterator's place depends on
    // whether the new elements lie before or behind it.
    for (Iterator* iterator : std::as_const(data()->iterators)) {
        if (iterator->productId == id)
            iterator->observationsInserted(type, position, count);
    }
}
