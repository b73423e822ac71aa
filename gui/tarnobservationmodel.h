/*
 * TarnObservationModel: the client's live model of a connected engine, in its smallest
 * form: products in the order they started, each with its defects; no memory limits, no
 * side edges, no fetching of missed data.
 *
 * Input: addObservation() is the one member that runs in another thread (the engine's
 * processing thread, or a remote proxy's I/O thread). It only appends to a buffer of at
 * most 100 observations under a mutex; what arrives while the buffer is full is dropped
 * and counted. Every 1000 ms the GUI thread takes the buffer (processInput()): an
 * observation whose product the model does not hold starts a product (prepareProduct,
 * then productStarted()), a defect (an image observation) is added (prepareDefect, then
 * one defectsAdded() per tick for the first new defect), an end edge or product
 * observation finishes its product (end time and length, finishProduct, then
 * productFinished()).
 *
 * Iterators: a defect or product iterator names its element by product id and index, so
 * an iterator of a deleted model or product is invalid, never dangling.
 *
 * Life cycle: made by TarnApplication when it connects, deleted when the connection ends;
 * the application disconnects the engine's signal before deleting it.
 */
#ifndef TARNOBSERVATIONMODEL_H
#define TARNOBSERVATIONMODEL_H

#include "gui/tarnabstractobservationmodel.h"
#include "platform/core/jivvariant.h"

#include <QList>
#include <QMutex>
#include <QTimer>

class TARNGUI_EXPORT TarnObservationModel : public TarnAbstractObservationModel
{
    Q_OBJECT

public:
    TarnObservationModel();
    ~TarnObservationModel() override;

    int productCount() const override;
    TarnProductIterator firstProduct() const override;
    TarnProductIterator lastProduct() const override;
    TarnProductIterator product(Tarn::ProductId id) const override;
    int defectCount(Tarn::ProductId id) const override;
    TarnDefectIterator firstDefect(Tarn::ProductId id) const override;
    TarnDefectIterator lastDefect(Tarn::ProductId id) const override;
    int sideEdgeCount(Tarn::ProductId id) const override;
    TarnSideEdgeIterator firstSideEdge(Tarn::ProductId id) const override;
    TarnSideEdgeIterator lastSideEdge(Tarn::ProductId id) const override;

    static constexpr int maxBufferedObservations = 100;

    // Observations dropped because the buffer was full, since the model was made.
    qint64 droppedObservations() const;

    struct Product
    {
        TarnProductInfo info;
        QList<TarnImageObservation> defects;
    };
    // The index of the product with that id; -1 when the model has none.
    int indexOf(Tarn::ProductId id) const;
    // The products, for the iterators (GUI thread).
    QList<Product>& products() { return _lstProducts; }

public slots:
    void addObservation(JivVariant observation);
    void setProductCode(Tarn::ProductId product, QString code) override;
    // Takes in the buffered observations now (the 1000 ms tick does it otherwise).
    void processInput();

private:
    Product& productFor(Tarn::ProductId id);

    QList<Product> _lstProducts;
    QTimer _inputTimer;
    mutable QMutex _bufferMutex;
    QList<JivVariant> _lstBuffer;
    qint64 _iDropped = 0;
};

#endif // TARNOBSERVATIONMODEL_H
