/*
 * Turns observations that arrive in another thread into a list of products with their defects, and
 * hands out iterators over that list. addObservation() only fills a mutex-guarded buffer; a timer
 * tick runs processInput(), which swaps the buffer out, then builds the products and emits the
 * signals without holding the lock. Iterators hold a position, not an element pointer, and look
 * the element up again at each use, so they survive growth of the lists.
 */
#include "gui/tarnobservationmodel.h"

#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"

#include <QMutexLocker>
#include <QPointer>

namespace {

// A position of a product (defect < 0) or of one defect of it, named by the product's id
// so that it stays meaningful, or becomes invalid, whatever the model does meanwhile.
template<class T>
class PositionImpl final : public TarnGenericIterator<T>::Impl
{
public:
    using Impl = typename TarnGenericIterator<T>::Impl;

    // A product position passes Tarn::invalidProductId and counts _index through the product list;
    // a defect position passes its product's id and counts through that product's defects.
    PositionImpl(TarnObservationModel* model, Tarn::ProductId product, int index)
        : _model(model), _product(product), _index(index) {}

    Impl* clone() const override { return new PositionImpl(*this); }

    bool seek(int n) override
    {
        // The index is kept even when it leaves the range, so a step back recovers: with 3
        // defects, index 2 moved by 1 gives 3 and false, then moved by -1 gives 2 and true.
        _index += n;
        return isValid();
    }
    T value() const override
    {
        const T* element = pointer();
        return element ? *element : T();
    }
    // The address points into a QList, so it must not be kept across a change of that list.
    T* pointer() const override
    {
        if (!_model)
            return nullptr;
        if constexpr (std::is_same_v<T, TarnProductInfo>) {
            auto& products = _model->products();
            return _index >= 0 && _index < products.size() ? &products[_index].info : nullptr;
        } else {
            const int p = _model->indexOf(_product);
            if (p < 0)
                return nullptr;
            auto& defects = _model->products()[p].defects;
            return _index >= 0 && _index < defects.size() ? &defects[_index] : nullptr;
        }
    }
    bool isValid() const override { return pointer() != nullptr; }
    int diff(const Impl* other) const override
    {
        // A distance has a meaning only within one list; a position of another model, product or
        // element type gives -1.
        const auto* position = dynamic_cast<const PositionImpl*>(other);
        if (!position || position->_model != _model || position->_product != _product)
            return -1;
        return _index - position->_index;
    }

private:
    QPointer<TarnObservationModel> _model;
    Tarn::ProductId _product;
    int _index;
};

using ProductImpl = PositionImpl<TarnProductInfo>;
using DefectImpl = PositionImpl<TarnImageObservation>;

} // namespace

TarnObservationModel::TarnObservationModel()
{
    _inputTimer.setInterval(1000);
    connect(&_inputTimer, &QTimer::timeout, this, &TarnObservationModel::processInput);
    _inputTimer.start();
}

TarnObservationModel::~TarnObservationModel() = default;

void TarnObservationModel::addObservation(JivVariant observation)
{
    QMutexLocker lock(&_bufferMutex);
    // With 130 observations between two ticks, the first 100 are kept and 30 are counted as
    // dropped.
    if (_lstBuffer.size() >= maxBufferedObservations) {
        ++_iDropped;
        return;
    }
    _lstBuffer.append(observation);
}

qint64 TarnObservationModel::droppedObservations() const
{
    QMutexLocker lock(&_bufferMutex);
    return _iDropped;
}

int TarnObservationModel::indexOf(Tarn::ProductId id) const
{
    // The search runs backwards from the newest product, so a recently started one is found after
    // few steps.
    for (int i = int(_lstProducts.size()) - 1; i >= 0; --i) {
        if (_lstProducts[i].info.productId() == id)
            return i;
    }
    return -1;
}

// The returned reference points into _lstProducts and holds only until the next append, so
// processInput() fetches it anew for each observation.
TarnObservationModel::Product& TarnObservationModel::productFor(Tarn::ProductId id)
{
    const int index = indexOf(id);
    if (index >= 0)
        return _lstProducts[index];
    _lstProducts.append(Product{TarnProductInfo(id), {}});
    // The adapter runs before productStarted(), so receivers of the signal see the prepared
    // product.
    if (adapter())
        adapter()->prepareProduct(&_lstProducts.last().info);
    emit productStarted();
    return _lstProducts.last();
}

void TarnObservationModel::processInput()
{
    QList<JivVariant> input;
    {
        // The swap keeps the lock short: the engine's thread can fill the emptied buffer while
        // this batch is worked through.
        QMutexLocker lock(&_bufferMutex);
        input.swap(_lstBuffer);
    }
    Tarn::ProductId firstDefectProduct = Tarn::invalidProductId;
    int firstDefectIndex = -1;
    for (const JivVariant& variant : std::as_const(input)) {
        const TarnObservation* observation = TarnObservation::fromVariant(variant);
        if (!observation || observation->productId() < 0)
            continue;
        Product& product = productFor(observation->productId());
        switch (observation->type()) {
        case Tarn::ImageObservation: {
            product.defects.append(variant.value<TarnImageObservation>());
            if (adapter())
                adapter()->prepareDefect(&product.defects.last());
            // Only the first new defect of the batch is noted, by id and index because later
            // appends may move the products. If a tick adds two defects to a product that had
            // four, the size after the first is 5, which gives index 4.
            if (firstDefectProduct == Tarn::invalidProductId) {
                firstDefectProduct = product.info.productId();
                firstDefectIndex = int(product.defects.size()) - 1;
            }
            break;
        }
        case Tarn::EndEdgeObservation:
        case Tarn::ProductObservation:
            // A product that is already finished keeps its end time and causes no second
            // productFinished() when another closing observation arrives.
            if (!product.info.isFinished()) {
                product.info.setEndTime(observation->time());
                if (adapter())
                    adapter()->finishProduct(&product.info);
                emit productFinished();
            }
            break;
        default:
            break;
        }
    }
    if (firstDefectProduct != Tarn::invalidProductId)
        emit defectsAdded(TarnDefectIterator(new DefectImpl(this, firstDefectProduct, firstDefectIndex)));
}

int TarnObservationModel::productCount() const
{
    return int(_lstProducts.size());
}

TarnProductIterator TarnObservationModel::firstProduct() const
{
    auto* self = const_cast<TarnObservationModel*>(this);
    return TarnProductIterator(new ProductImpl(self, Tarn::invalidProductId, 0));
}

TarnProductIterator TarnObservationModel::lastProduct() const
{
    auto* self = const_cast<TarnObservationModel*>(this);
    // An empty model gives index -1 and so an invalid iterator.
    return TarnProductIterator(new ProductImpl(self, Tarn::invalidProductId, productCount() - 1));
}

TarnProductIterator TarnObservationModel::product(Tarn::ProductId id) const
{
    const int index = indexOf(id);
    if (index < 0)
        return TarnProductIterator();
    return TarnProductIterator(new ProductImpl(const_cast<TarnObservationModel*>(this), Tarn::invalidProductId, index));
}

int TarnObservationModel::defectCount(Tarn::ProductId id) const
{
    const int index = indexOf(id);
    return index < 0 ? 0 : int(_lstProducts[index].defects.size());
}

TarnDefectIterator TarnObservationModel::firstDefect(Tarn::ProductId id) const
{
    return TarnDefectIterator(new DefectImpl(const_cast<TarnObservationModel*>(this), id, 0));
}

TarnDefectIterator TarnObservationModel::lastDefect(Tarn::ProductId id) const
{
    // defectCount() is 0 for an unknown product as well as for one without defects; both give
    // index -1 and an invalid iterator.
    return TarnDefectIterator(new DefectImpl(const_cast<TarnObservationModel*>(this), id, defectCount(id) - 1));
}

int TarnObservationModel::sideEdgeCount(Tarn::ProductId) const
{
    return 0;
}

TarnSideEdgeIterator TarnObservationModel::firstSideEdge(Tarn::ProductId) const
{
    return TarnSideEdgeIterator();
}

TarnSideEdgeIterator TarnObservationModel::lastSideEdge(Tarn::ProductId) const
{
    return TarnSideEdgeIterator();
}

void TarnObservationModel::setProductCode(Tarn::ProductId product, QString code)
{
    const int index = indexOf(product);
    if (index >= 0)
        _lstProducts[index].info.setProductCode(code);
}
