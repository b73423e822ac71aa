// TarnObservationModel's memory limits, the removal of old products, the fetching of
// missed and released defects, and the store hooks of the in-memory model.
#include "gui/models/tarnobservationmodel.h"

#include "gui/models/tarnobservationmodeliterators.h"

#include <algorithm>
#include <climits>

namespace {

// Side edges the current product keeps before they count as releasable.
constexpr int currentProductSideEdges = 256;
// How many more defects than needed the defect limit deletes, so that it does not trim
// again at every tick.
constexpr int defectLimitSlack = 256;
constexpr int maxRetries = 3;

} // namespace

// ---- Product ----

quint32 TarnObservationModel::Product::releaseImageData(quint32 bytes, Released* released)
{
    quint32 freed = 0;
    for (const auto& defect : defects) {
        if (freed >= bytes)
            break;
        const int before = defect->bytesReserved();
        // The pixels go with the release; a pending picture holds none (and image()
        // would read it).
        if (!defect->hasPendingImage()) {
            JivVariant image = defect->image();
            if (image.isValid())
                released->images.push_back(std::move(image));
        }
        JivMatrix<uchar> mask = defect->roiMask();
        if (!mask.isEmpty())
            released->masks.push_back(std::move(mask));
        defect->setRoiMask(JivMatrix<uchar>());
        defect->setImage(JivVariant());
        freed += quint32(qMax(0, before - defect->bytesReserved()));
    }
    this->bytes -= freed;
    released->bytes += freed;
    return freed;
}

quint32 TarnObservationModel::Product::releaseEdgeTrackers(Released* released)
{
    quint32 freed = 0;
    for (const auto& edge : sideEdges)
        freed += quint32(edge->bytesReserved());
    released->sideEdges.push_back(std::move(sideEdges));
    sideEdges.clear();
    bytes -= freed;
    released->bytes += freed;
    return freed;
}

void TarnObservationModel::Product::releaseObservations(Released* released)
{
    released->defects.push_back(std::move(defects));
    released->sideEdges.push_back(std::move(sideEdges));
    defects.clear();
    sideEdges.clear();
    released->bytes += bytes - qMin<quint32>(bytes, 128);
    bytes = 128;
    inMemory = false;
}

// ---- Store hooks: the in-memory model has no store ----

bool TarnObservationModel::isInDatabase(Tarn::ProductId id) const
{
    const int index = indexOf(id);
    return index >= 0 && index >= productCount() - productWindow;
}

bool TarnObservationModel::fetchProductInfo(TarnProductInfo*) const
{
    return false;
}

int TarnObservationModel::fetchDefects(Tarn::ProductId, QList<TarnImageObservation*>*, int, int) const
{
    return -1;
}

Tarn::ProductId TarnObservationModel::fetchPreviousProduct(Tarn::ProductId) const
{
    return Tarn::invalidProductId;
}

Tarn::ProductId TarnObservationModel::fetchNextProduct(Tarn::ProductId) const
{
    return Tarn::invalidProductId;
}

// ---- Limits ----

void TarnObservationModel::trimCurrentProduct()
{
    Data* x = data();
    const int limit = x->maxDefectsPerProduct;
    const int index = indexOf(x->currentProductId);
    if (limit < 0 || index < 0)
        return;
    Product* p = x->products.at(index);
    const int held = int(p->defects.size());
    if (held <= limit)
        return;
    const int keep = qMax(1, limit - defectLimitSlack);
    const int deleted = held - keep;
    quint32 freed = 0;
    for (int i = 0; i < deleted; ++i)
        freed += quint32(p->defects[size_t(i)]->bytesReserved());
    const auto end = p->defects.begin() + deleted;
    Released released;
    released.defects.emplace_back(std::make_move_iterator(p->defects.begin()), std::make_move_iterator(end));
    released.bytes = freed;
    p->defects.erase(p->defects.begin(), end);
    p->bytes -= freed;
    x->bytesReserved -= freed;
    discard(std::move(released));
    notifyDeleted(p->productId(), defectType, deleted);
    emit observationsRemoved(p->productId());
}

void TarnObservationModel::countIteratorUsers()
{
    Data* x = data();
    for (Product* p : x->products)
        p->iteratorUsers = 0;
    for (const Iterator* iterator : std::as_const(x->iterators)) {
        const int index = indexOf(iterator->productId);
        if (index >= 0)
            ++x->products.at(index)->iteratorUsers;
    }
}

int TarnObservationModel::firstUnusedProduct(int from) const
{
    Data* x = data();
    for (int i = from; i < x->products.size(); ++i) {
        const Product* p = x->products.at(i);
        if (p->productId() == x->currentProductId)
            break;
        if (p->iteratorUsers == 0)
            return i;
    }
    return int(x->products.size());
}

void TarnObservationModel::releaseMemory()
{
    Data* x = data();
    if (x->products.isEmpty())
        return;
    trimCurrentProduct();
    const auto over = [x] { return x->bytesReserved > x->maxBytesReserved; };
    if (!over())
        return;
    // The older products: from the oldest up to, not including, the current one.
    const auto isOlder = [x](int i) {
        return i < x->products.size() && x->products.at(i)->productId() != x->currentProductId;
    };

    // Everything this pass lets go of is destroyed after it, in the release thread.
    Released released;
    countIteratorUsers();
    // Products no iterator looks at lose their observations quietly.
    for (int i = firstUnusedProduct(0); over() && i < x->products.size(); i = firstUnusedProduct(i + 1)) {
        Product* p = x->products.at(i);
        unaccount(p);
        p->releaseObservations(&released);
        account(p);
    }
    for (int i = 0; over() && isOlder(i); ++i) {
        Product* p = x->products.at(i);
        x->bytesReserved -= p->releaseEdgeTrackers(&released);
        notifyDeleted(p->productId(), sideEdgeType, INT_MAX);
        emit observationsRemoved(p->productId());
    }
    for (int i = 0; over() && isOlder(i); ++i)
        x->bytesReserved -= x->products.at(i)->releaseImageData(UINT_MAX, &released);
    // What the store gives back leaves quietly; anything else for good.
    for (int i = 0; over() && isOlder(i);)
        i = removeProduct(i, !isInDatabase(x->products.at(i)->productId()), &released);

    const int current = indexOf(x->currentProductId);
    if (current >= 0) {
        Product* p = x->products.at(current);
        if (over() && p->sideEdges.size() > size_t(currentProductSideEdges)) {
            x->bytesReserved -= p->releaseEdgeTrackers(&released);
            notifyDeleted(p->productId(), sideEdgeType, INT_MAX);
            emit observationsRemoved(p->productId());
        }
        // Down to half the budget, so that the releasing does not repeat at every tick.
        if (over())
            x->bytesReserved -= p->releaseImageData(x->bytesReserved - x->maxBytesReserved / 2, &released);
    }
    discard(std::move(released));
}

void TarnObservationModel::removeOldProducts()
{
    Data* x = data();
    Released released;
    while (!x->products.isEmpty()) {
        const Tarn::ProductId id = x->products.first()->productId();
        if (id == x->currentProductId || isInDatabase(id))
            break;
        removeProduct(0, true, &released);
    }
    discard(std::move(released));
}

int TarnObservationModel::removeProduct(int index, bool notify, Released* released)
{
    Data* x = data();
    Product* p = x->products.at(index);
    const Tarn::ProductId id = p->productId();
    unaccount(p);
    if (notify) {
        if (index > 0)
            x->products.at(index - 1)->nextProductId = p->nextProductId;
        if (index + 1 < x->products.size())
            x->products.at(index + 1)->previousProductId = p->previousProductId;
    }
    // Out of the list before anyone hears of it, so that no receiver finds it half gone.
    // Iterators that are not invalidated find the product again by id on their next use.
    x->products.removeAt(index);
    released->bytes += p->bytes;
    released->products.emplace_back(p);
    if (notify) {
        invalidateIterators(id);
        emit productDeleted(id);
    }
    return index;
}

void TarnObservationModel::discard(Released&& released)
{
    if (released.defects.empty() && released.sideEdges.empty() && released.images.empty()
        && released.masks.empty() && released.products.empty())
        return;
    // A worker already the whole budget behind is not given more: then this thread frees.
    Data* x = data();
    x->releaser.release(std::move(released), released.bytes, x->maxBytesReserved);
}

void TarnObservationModel::waitForReleases()
{
    data()->releaser.waitForIdle();
}

quint64 TarnObservationModel::bytesPendingRelease() const
{
    return data()->releaser.pendingBytes();
}

// ---- Missed data ----

void TarnObservationModel::fetchMissedObservations()
{
    Data* x = data();
    while (!x->missingData.isEmpty()) {
        const MissingData gap = x->missingData.takeFirst();
        const int index = indexOf(gap.productId);
        if (index < 0)
            continue;
        QList<TarnImageObservation*> fetched;
        const int reached = fetchDefects(gap.productId, &fetched, gap.firstIndex, gap.endIndex);
        if (reached < 0) {
            qDeleteAll(fetched);
            continue;
        }
        if (!fetched.isEmpty()) {
            const int position = addObservations(x->products.at(index), fetched);
            notifyInserted(gap.productId, defectType, position, int(fetched.size()));
            emit observationsAdded(gap.productId);
        }
        if (reached < gap.endIndex && gap.tries < maxRetries) {
            // The rest is asked for again at the next tick, from where this one stopped.
            x->missingData.prepend(MissingData{gap.productId, reached, gap.endIndex, gap.tries + 1});
            return;
        }
    }
}

bool TarnObservationModel::fetchObservations(Product* product)
{
    QList<TarnImageObservation*> fetched;
    fetched.reserve(std::clamp(product->defectCount(), 0, maxReservedDefects));
    if (fetchDefects(product->productId(), &fetched, 0, INT_MAX) < 0) {
        qDeleteAll(fetched);
        const int index = indexOf(product->productId());
        if (index >= 0) {
            Released released;
            removeProduct(index, true, &released);
            discard(std::move(released));
        }
        return false;
    }
    addObservations(product, fetched);
    product->inMemory = true;
    if (adapter())
        adapter()->finishProduct(product);
    return true;
}

int TarnObservationModel::addObservations(Product* product, const QList<TarnImageObservation*>& defects)
{
    if (adapter()) {
        for (TarnImageObservation* defect : defects)
            adapter()->prepareDefect(defect);
    }
    unaccount(product);
    int position = 0;
    if (!defects.isEmpty()) {
        const int firstIndex = defects.first()->index();
        const auto at = std::upper_bound(product->defects.begin(), product->defects.end(), firstIndex,
                                         [](int value, const auto& defect) { return value < defect->index(); });
        position = int(at - product->defects.begin());
        auto insertAt = product->defects.begin() + position;
        for (TarnImageObservation* defect : defects) {
            insertAt = product->defects.emplace(insertAt, defect) + 1;
            product->bytes += quint32(defect->bytesReserved());
            // Per-class counts: the first element of each row of the classification.
            const JivVariant classes = defect->data(Tarn::ClassificationRole);
            const JivMatrix<int> matrix =
                classes.type() == JivVariant::IntMatrix ? classes.value<JivMatrix<int>>() : JivMatrix<int>();
            if (matrix.isEmpty()) {
                product->setDefectCount(-1, product->defectCount(-1) + 1);
            } else {
                for (int row = 0; row < matrix.rows(); ++row) {
                    const int classId = matrix.at(row, 0);
                    product->setDefectCount(classId, product->defectCount(classId) + 1);
                }
            }
        }
    }
    account(product);
    return position;
}
