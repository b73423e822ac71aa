/*
 * TarnObservationModel: the client's live model of a connected engine. It holds the
 * products of the recent production in ascending id order, each with its defects and
 * side edges, and serves them to the views through the model interface.
 *
 * Input: addObservation(JivVariant) is the one member that may run in another thread (a
 * local engine's processing thread; a remote engine's proxy calls it in the GUI thread). It clones the observation
 * into a buffer of at most 100 under a mutex; what arrives while the buffer is full is
 * dropped and counted, except end edges and product observations, which have a reserve of
 * 100 more places (a product whose end edge was dropped would never finish). Every 1000 ms the GUI thread takes the buffer out whole
 * (addBufferedObservations()), routes each observation to its product, announces the new
 * defects and side edges with one signal each (an iterator at the first new one), warns
 * once naming how many observations were dropped, and keeps the model within its limits.
 *
 * Products: the first live observation of an id starts a product (prepareProduct, then
 * productStarted()) and makes it current; an end edge of type 2 finishes it (end time and
 * length, finishProduct, then productFinished()); a product observation is merged into it.
 * Before every productStarted() and productFinished() the pending signals of the previous
 * additions are flushed, so that views see them in the order they happened.
 *
 * Limits (tarnobservationmodelmemory.cpp): the current product keeps at most
 * maxDefectsPerProduct defects; over maxBytesReserved the model releases, cheapest first,
 * products nobody looks at, side edges and images of older products, older products, and
 * last the current product's side edges and images. The in-memory model keeps the 20
 * newest products. Gaps at a product's start are fetched through the store hooks, which a
 * model of a result store overrides; here they report nothing. What a pass lets go of
 * leaves the model's account at once and is destroyed in the model's TarnReleaseThread, so
 * that the GUI thread does not free tens of thousands of defects in one tick; a worker
 * that is more than the budget behind has the GUI thread free itself.
 *
 * Iterators (tarnobservationmodeliterators.h): each names a product by id and a position
 * in it and is registered with the model, which moves or invalidates it when observations
 * or products go; one that outlives the model reports invalid, it never dangles.
 *
 * Life cycle: made by TarnEngineConnection when it connects, deleted when the connection ends;
 * the engine's signal is disconnected before the model is deleted.
 *
 * Thread safety: apart from addObservation(JivVariant), GUI thread only, without locks.
 */
#ifndef TARNOBSERVATIONMODEL_H
#define TARNOBSERVATIONMODEL_H

#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/models/tarnproductinfo.h"
#include "gui/models/tarnreleasethread.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "platform/core/jivsortedlist.h"
#include "platform/core/jivvariant.h"

#include <QList>
#include <QMutex>
#include <QTimer>

#include <memory>
#include <vector>
#include <mutex>

class TARNGUI_EXPORT TarnObservationModel : public TarnAbstractObservationModel
{
    Q_OBJECT
    Q_PROPERTY(uint maxBytesReserved READ maxBytesReserved WRITE setMaxBytesReserved)
    Q_PROPERTY(int maxDefectsPerProduct READ maxDefectsPerProduct WRITE setMaxDefectsPerProduct)

public:
    class Iterator;
    class ProductIterator;
    template<class T>
    class ObservationIterator;

    // A vector of owned observations: the model's storage of a product's defects or side edges.
    template<class T>
    using ObservationList = std::vector<std::unique_ptr<T>>;

    // The model's record of one product, owned by the product list.
    struct Released;

    class TARNGUI_EXPORT Product : public TarnProductInfo
    {
    public:
        explicit Product(Tarn::ProductId id);
        ~Product() override;

        // The bytes the product holds: 128 for itself plus its observations'.
        int bytesReserved() const override;

        // The three take what they release out of the product into released.
        // Empties images and ROI masks from the first defect on until at least bytes were
        // freed; returns the bytes freed (already subtracted from the product's).
        quint32 releaseImageData(quint32 bytes, Released* released);
        // Deletes every side edge; returns the bytes freed.
        quint32 releaseEdgeTrackers(Released* released);
        // Deletes every observation; the product keeps 128 bytes and leaves memory.
        void releaseObservations(Released* released);

        // The stand-in for the absence of a product: invalid id and links, no observations.
        static Product& null();

        int iteratorUsers = 0;
        ObservationList<TarnImageObservation> defects;
        ObservationList<TarnSideEdgeObservation> sideEdges;
        bool inMemory = false;
        quint32 bytes = 128;
        Tarn::ProductId previousProductId = Tarn::invalidProductId;
        Tarn::ProductId nextProductId = Tarn::invalidProductId;
        int leftEdgeCount = 0;
        int rightEdgeCount = 0;
    };

    // What the model let go of, destroyed together in the release thread; bytes is what it
    // held by the model's account.
    struct Released
    {
        std::vector<ObservationList<TarnImageObservation>> defects;
        std::vector<ObservationList<TarnSideEdgeObservation>> sideEdges;
        std::vector<JivVariant> images;
        std::vector<JivMatrix<uchar>> masks;
        std::vector<std::unique_ptr<Product>> products;
        quint64 bytes = 0;
    };

    // One gap of a product's defects still to be read back from the store.
    struct MissingData
    {
        Tarn::ProductId productId = Tarn::invalidProductId;
        int firstIndex = 0;
        int endIndex = 0; // exclusive
        int tries = 0;
    };

    struct ProductLess
    {
        bool operator()(const Product* a, const Product* b) const { return a->productId() < b->productId(); }
    };

    class TARNGUI_EXPORT Data : public TarnAbstractObservationModel::Data
    {
    public:
        Data();
        ~Data() override;

        JivSortedList<Product*, ProductLess> products;
        Tarn::ProductId currentProductId = Tarn::invalidProductId;
        quint32 maxBytesReserved = 64u * 1024u * 1024u;
        quint32 bytesReserved = 0;
        QList<Iterator*> iterators;
        QTimer missedDataTimer;
        QTimer addTimer;
        QTimer removalTimer;
        QList<MissingData> missingData;
        int maxDefectsPerProduct = 65535;
        int newSideEdgeCount = 0;
        int newDefectCount = 0;
        std::mutex inputMutex;
        QList<TarnObservation*> inputBuffer;
        qint64 droppedSinceTick = 0;
        qint64 droppedTotal = 0;
        TarnReleaseThread releaser;
    };

    static constexpr int maxBufferedObservations = 100;
    // Room kept beyond the limit for end edges and product observations.
    static constexpr int productMarkReserve = 100;
    // Room reserved for a stored product's defects before they are read: as many as its
    // store says it has (a number from a file or a peer, which may be damaged), up to this.
    static constexpr int maxReservedDefects = 65536;
    // The newest products that the in-memory model keeps.
    static constexpr int productWindow = 20;
    // Type codes of the iterator notifications.
    static constexpr unsigned defectType = 0x19117649u;
    static constexpr unsigned sideEdgeType = 0x19117650u;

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

    quint32 maxBytesReserved() const;
    void setMaxBytesReserved(unsigned bytes);
    quint32 bytesReserved() const;
    // Observations dropped because the buffer was full, since the model was made.
    qint64 droppedObservations() const;
    Tarn::ProductId currentProductId() const;

    // Takes ownership and routes the observation to its product (starting one when needed).
    void addObservation(TarnObservation* observation);
    // Takes ownership and adds the observation to product by its kind.
    void addObservation(Product* product, TarnObservation* observation);
    // Emits the pending sideEdgesAdded() and defectsAdded().
    void flushSignals();

    // The held product with that id, else one the store gives, else Product::null().
    Product* productPtr(Tarn::ProductId id) const;
    // The neighbouring products' ids; invalid when there is none.
    Tarn::ProductId nextProduct(Tarn::ProductId id) const;
    Tarn::ProductId previousProduct(Tarn::ProductId id) const;
    // Place of a held product in the list; -1 when not held.
    int indexOf(Tarn::ProductId id) const;
    // The product at a place of the list (0 is the oldest).
    Product* productAt(int index) const;

    // The defect count of a product: held defects when in memory, else the stored total.
    static int defectCountOf(const Product* product);

    // Enforces the defect limit and the memory budget.
    void releaseMemory();
    // Reads all defects of a product that is not in memory; on failure the product is
    // removed for good (productDeleted()) and the result is false.
    bool fetchObservations(Product* product);
    // Inserts fetched defects (taking ownership); returns the insert position.
    int addObservations(Product* product, const QList<TarnImageObservation*>& defects);

    // Waits until everything released so far is destroyed (tests, benchmarks).
    void waitForReleases();
    // The bytes released and not yet destroyed.
    quint64 bytesPendingRelease() const;

    void registerIterator(Iterator* iterator);
    void unregisterIterator(Iterator* iterator);
    void invalidateIterators(Tarn::ProductId id);
    void invalidateAllIterators();

public slots:
    void addObservation(JivVariant observation);
    void addBufferedObservations();
    void setProductCode(Tarn::ProductId product, QString code) override;

protected:
    explicit TarnObservationModel(Data* data);

    // The store hooks; the in-memory model has no store.
    // True when dropping the product from memory loses nothing (here: one of the 20 newest).
    virtual bool isInDatabase(Tarn::ProductId id) const;
    // Fills the descriptor whose id is set; false when the store has no such product.
    virtual bool fetchProductInfo(TarnProductInfo* product) const;
    // Appends new defects (the caller owns them) with index first to end - 1; returns the
    // index to continue from, or -1 on failure.
    virtual int fetchDefects(Tarn::ProductId id, QList<TarnImageObservation*>* defects, int first, int end) const;
    virtual Tarn::ProductId fetchPreviousProduct(Tarn::ProductId id) const;
    virtual Tarn::ProductId fetchNextProduct(Tarn::ProductId id) const;

    Data* data() const { return static_cast<Data*>(d); }

private slots:
    void fetchMissedObservations();
    void removeOldProducts();

private:
    int maxDefectsPerProduct() const;
    void setMaxDefectsPerProduct(int limit);

    void init();
    // Removes the product at index into released; with notify relinks, invalidates and
    // announces it. Returns the index of the following product.
    int removeProduct(int index, bool notify, Released* released);
    // Hands what was let go of to the release thread.
    void discard(Released&& released);
    // From index on, the first product no iterator uses; the list's size when the end or
    // the current product comes first.
    int firstUnusedProduct(int from) const;
    void countIteratorUsers();
    void trimCurrentProduct();
    void notifyDeleted(Tarn::ProductId id, unsigned type, int count);
    void notifyInserted(Tarn::ProductId id, unsigned type, int position, int count);
    // Bytes of a product to the model's sum, after and before it changes.
    void account(const Product* product) { data()->bytesReserved += product->bytes; }
    void unaccount(const Product* product) { data()->bytesReserved -= product->bytes; }
};

#endif // TARNOBSERVATIONMODEL_H
