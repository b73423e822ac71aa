/*
 * TarnAbstractObservationModel: the one interface through which every display of the
 * client reads inspection results: the products of the recent production, each with its
 * defects and side edges, reached through iterators, and signals announcing new,
 * finished and deleted products, new defects and side edges, and observations released
 * or fetched back.
 *
 * Adapter: the hook (the client application) that completes each new product and defect
 * before any view sees it: prepareProduct() when a product descriptor is made,
 * finishProduct() when a product is finished or its stored defects were read back,
 * prepareDefect() for every defect added. The model never deletes its adapter.
 *
 * Filters: a map from a field name to its values (in the order added, no repeats); each
 * change announces itself once through filtersChanged(field), with an empty field when
 * several fields may have changed. The base class only stores and announces them.
 *
 * Life cycle: made by TarnEngineConnection when it connects to an engine, deleted when the
 * connection ends. The base starts no timer and emits nothing by itself.
 *
 * Thread safety: GUI thread only. A model that is fed from another thread (the engine's
 * processing thread) does so through a locked input buffer of its own.
 */
#ifndef TARNABSTRACTOBSERVATIONMODEL_H
#define TARNABSTRACTOBSERVATIONMODEL_H

#include "gui/application/tarngui_global.h"
#include "gui/models/tarndefectiterator.h"
#include "gui/models/tarnproductiterator.h"
#include "gui/models/tarnsideedgeiterator.h"
#include "core/tarn.h"

#include <QMap>
#include <QObject>
#include <QStringList>

class TARNGUI_EXPORT TarnAbstractObservationModel : public QObject
{
    Q_OBJECT

public:
    class Adapter
    {
    public:
        virtual void prepareProduct(TarnProductInfo* product) = 0;
        virtual void finishProduct(TarnProductInfo* product) = 0;
        virtual void prepareDefect(TarnImageObservation* defect) = 0;

    protected:
        // Not deleted through this interface: the model never owns its adapter.
        ~Adapter() = default;
    };

    class TARNGUI_EXPORT Data
    {
    public:
        virtual ~Data();

        QMap<QString, QStringList> filters;
        Adapter* adapter = nullptr;
    };

    TarnAbstractObservationModel();
    ~TarnAbstractObservationModel() override;

    void setAdapter(Adapter* adapter);
    Adapter* adapter() const;

    void addFilter(const QString& field, const QString& value);
    void addFilters(const QString& field, const QStringList& values);
    // Each element is a field, "=" and a value; elements without "=" are skipped.
    void addFilters(const QStringList& filters);
    void removeFilter(const QString& field, const QString& value);
    // An empty field clears every filter.
    void removeFilters(const QString& field);
    // An empty field gives every filter as "field=value", fields in key order.
    QStringList filters(const QString& field) const;

    virtual int productCount() const = 0;
    virtual TarnProductIterator firstProduct() const = 0;
    virtual TarnProductIterator lastProduct() const = 0;
    virtual TarnProductIterator product(Tarn::ProductId id) const = 0;
    virtual int defectCount(Tarn::ProductId id) const = 0;
    virtual TarnDefectIterator firstDefect(Tarn::ProductId id) const = 0;
    virtual TarnDefectIterator lastDefect(Tarn::ProductId id) const = 0;
    virtual int sideEdgeCount(Tarn::ProductId id) const = 0;
    virtual TarnSideEdgeIterator firstSideEdge(Tarn::ProductId id) const = 0;
    virtual TarnSideEdgeIterator lastSideEdge(Tarn::ProductId id) const = 0;

public slots:
    virtual void setProductCode(Tarn::ProductId product, QString code) = 0;

signals:
    void productStarted();
    void productFinished();
    void productDeleted(Tarn::ProductId id);
    void defectsAdded(TarnDefectIterator firstDefect);
    void sideEdgesAdded(TarnSideEdgeIterator firstEdge);
    void observationsRemoved(Tarn::ProductId id);
    void observationsAdded(Tarn::ProductId id);
    void filtersChanged(QString field = QString(""));

protected:
    // Takes ownership of a subclass's extended record.
    explicit TarnAbstractObservationModel(Data* data);

    Data* d;

private:
    // Appends value to field's list (creating the entry); false when it was there.
    bool insertFilter(const QString& field, const QString& value);
};

#endif // TARNABSTRACTOBSERVATIONMODEL_H
