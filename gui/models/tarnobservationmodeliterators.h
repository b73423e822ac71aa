/*
 * The iterator implementations of TarnObservationModel behind the handles
 * TarnProductIterator, TarnDefectIterator and TarnSideEdgeIterator.
 *
 * Concept: an iterator holds its model, a state (0 before the first element, 1 on an
 * element, 2 after the last), a product id and, for observations, an index into that
 * product's defects or side edges; never a pointer to an observation or a product. Each
 * use finds the product again by id (a binary search), so the model may grow, release
 * and fetch back freely. An observation iterator made for a valid product id is bound to
 * that product; one made for the invalid id crosses products, and entering a product
 * whose defects left memory reads them back first.
 *
 * Life cycle: made by the model's accessors and by clone(), each registered with the
 * model, unregistered when destroyed; both take constant time (the iterator keeps its
 * place in the registry). The model tells its iterators when the first
 * observations of a product were deleted or fetched ones inserted, and invalidates them
 * when their product is removed for good or the model is destroyed (then model is null:
 * every move fails, values are default ones).
 *
 * Thread safety: none; used in the model's thread (creating and destroying one changes
 * the model's registry).
 */
#ifndef TARNOBSERVATIONMODELITERATORS_H
#define TARNOBSERVATIONMODELITERATORS_H

#include "gui/models/tarnobservationmodel.h"

#include <type_traits>

class TARNGUI_EXPORT TarnObservationModel::Iterator
{
public:
    enum State { Before = 0, On = 1, After = 2 };

    Iterator(TarnObservationModel* model, int state, Tarn::ProductId productId);
    Iterator(const Iterator& other);
    Iterator& operator=(const Iterator&) = delete;
    virtual ~Iterator();

    // The first count observations of the iterator's product of that type were deleted.
    virtual void observationsDeleted(unsigned type, int count);
    // count observations of that type were inserted at position.
    virtual void observationsInserted(unsigned type, int position, int count);

    // The iterator's product: found by id; Product::null() when none.
    Product* product() const;

    TarnObservationModel* model;
    int state;
    Tarn::ProductId productId;
    // The iterator's place in the model's registry, so that leaving it costs no search;
    // -1 while registered nowhere.
    qsizetype registryIndex = -1;
};

class TARNGUI_EXPORT TarnObservationModel::ProductIterator final : public TarnGenericIterator<TarnProductInfo>::Impl,
                                                                   public TarnObservationModel::Iterator
{
public:
    ProductIterator(TarnObservationModel* model, int state, Tarn::ProductId productId);

    Impl* clone() const override;
    bool seek(int n) override;
    TarnProductInfo value() const override;
    TarnProductInfo* pointer() const override;
    bool isValid() const override;
    int diff(const Impl* other) const override;

private:
    int position() const;
};

template<class T>
class TarnObservationModel::ObservationIterator final : public TarnGenericIterator<T>::Impl,
                                                        public TarnObservationModel::Iterator
{
public:
    using Impl = typename TarnGenericIterator<T>::Impl;
    static constexpr bool isDefect = std::is_same_v<T, TarnImageObservation>;
    static constexpr unsigned typeCode = isDefect ? TarnObservationModel::defectType : TarnObservationModel::sideEdgeType;

    ObservationIterator(TarnObservationModel* model, int state, Tarn::ProductId productId, bool bound)
        : Iterator(model, state, productId), _bound(bound) {}

    Impl* clone() const override { return new ObservationIterator(*this); }
    bool seek(int n) override { return step(n); }
    T value() const override
    {
        const T* element = pointer();
        return element ? *element : T();
    }
    T* pointer() const override;
    // On an element that can be reached: a product that left memory quietly and cannot
    // be found again makes no valid iterator, so that a view never dereferences none.
    bool isValid() const override { return state == On && pointer() != nullptr; }
    int diff(const Impl* other) const override;
    void observationsDeleted(unsigned type, int count) override;
    void observationsInserted(unsigned type, int position, int count) override;

    bool next();
    bool previous();
    bool step(int n);
    bool previousProduct();
    int observationCount() const { return countIn(product()); }
    // The iterator's product with its observations in memory (read back when they left);
    // null when it has none or is gone.
    Product* fetchObservations() const;

    int index() const { return _index; }
    bool isBound() const { return _bound; }

    // The count of T in a product: defects as the model counts them, held side edges.
    static int countIn(const Product* p)
    {
        if constexpr (isDefect)
            return TarnObservationModel::defectCountOf(p);
        else
            return int(p->sideEdges.size());
    }

private:
    // Moves to the neighbouring product that holds observations of T, completing one
    // that left memory first; fetched tells whether that happened. False at the end.
    bool enterProduct(bool forward, bool* fetched = nullptr);

    mutable int _index = 0;
    bool _bound;
};

#endif // TARNOBSERVATIONMODELITERATORS_H
