/*
 * TarnTrendDisplayView: the drawing area of the trend display. It lays the products of
 * the client's observation model end to end along one axis of produced length (oldest at
 * the left) and draws, per defect class, the number of defects within the measurement
 * window that ends at each bin of 5000 mm. Under the graphs it marks where each product
 * begins and shades the current product.
 *
 * Counting: a cache of 3000 bins (15 km) per class, placed 500 m before the view's left
 * edge, is counted once and then only extended from the last counted defect, so the
 * growth of the newest product and ordinary scrolling never read a defect twice. A scroll
 * that leaves the cache's range rebuilds it there.
 *
 * Services: the model (setObservationModel(), held through a guarded pointer) and the class
 * catalogue (setClassCatalogue(): one graph per defect class of that moment and one for
 * defects without a class; without it only that one). Either set anew while started
 * restarts the view on it; new classes keep a browsing view where it was.
 *
 * Life cycle: idle after construction (only the frame is painted, no cache is built);
 * start() follows the model it was given (products started and deleted,
 * the newest product's length every 2000 ms) until stop(). The owner gives the view its
 * scroll bar before anything else and calls stop() before deleting the view.
 *
 * Thread: GUI thread only; the model's signals arrive by direct connection.
 */
#ifndef TARNTRENDDISPLAYVIEW_H
#define TARNTRENDDISPLAYVIEW_H

#include "gui/models/tarndefectiterator.h"
#include "gui/application/tarngui_global.h"
#include "gui/models/tarnproductiterator.h"
#include "platform/core/jivmatrix.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPen>
#include <QPointer>
#include <QTimer>

class QScrollBar;
class TarnAbstractObservationModel;
class TarnClassCatalogue;

class TARNGUI_EXPORT TarnTrendDisplayView : public QFrame
{
    Q_OBJECT

public:
    struct DefectClass
    {
        int classId = -1;
        QColor color;
        bool visible = true;
    };
    struct Product
    {
        double startLength = 0.0;
        double length = 0.0;
        Tarn::ProductId id = Tarn::invalidProductId;
    };

    // Bins of produced length and the extent of the count cache.
    static constexpr double binLength = 5000.0;
    static constexpr int cacheBins = 3000;
    static constexpr double cacheLength = binLength * cacheBins;
    // How far before the view's left edge a new cache begins.
    static constexpr double cacheLead = 500000.0;

    explicit TarnTrendDisplayView(QWidget* parent = nullptr);
    ~TarnTrendDisplayView() override;

    void setObservationModel(TarnAbstractObservationModel* model);
    void setClassCatalogue(TarnClassCatalogue* catalogue);
    void start();
    void stop();
    bool isStarted() const { return _updateTimer.isActive(); }
    void setScrollBar(QScrollBar* scrollBar);
    // Values that are not positive (a window below one bin) are refused: they come only
    // from damaged settings and would divide by zero.
    void setXAxisLength(int length);
    void setYAxisLength(int count);
    void setMeasurementWindow(int length);
    double verticalStartPos() const;
    double horizontalStartPos() const;

    double xScale() const { return _xScale; }
    double yScale() const { return _yScale; }
    int xAxisLength() const { return _xAxisLength; }
    int yAxisLength() const { return _yAxisLength; }
    int windowBins() const { return _windowBins; }
    double startPosition() const { return _startPosition; }
    double totalLength() const { return _totalLength; }
    bool autoScrollState() const { return _autoScroll; }
    double cacheStart() const { return _cacheStart; }
    double cacheEnd() const { return _cacheEnd; }
    const JivMatrix<int>& countCache() const { return _countCache; }
    const JivMatrix<int>& graphMatrix() const { return _graphMatrix; }
    QList<DefectClass> classList() const { return _classList; }
    QList<Product> productList() const { return _productList; }
    Tarn::ProductId currentProduct() const { return _currentProduct; }
    // The class-list row of a class id; a class unknown at construction counts in the
    // row of defects without a class.
    int defectClassListIndex(int classId) const;
    int sumWindow(int row, int column) const;

public slots:
    void setGraphVisible(int classId, bool visible);
    void setAutoScrollState(bool lock);
    // Shows a listed product; a product that is not listed is ignored.
    void scrollTo(TarnProductIterator product);

signals:
    void mouseOnView(bool on);
    void mouseLocationChanged(QPoint position);
    void yScaleChanged(double scale);
    void xScaleChanged(double scale);
    void verticalStartPosChanged(double position);
    void horizontalStartPosChanged(double position);
    void productChanged(TarnProductIterator product);
    void autoScrollStateChanged(bool state);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void scrollTo(int value);
    void increaseLength();
    void addLastProduct();
    void removeProduct(Tarn::ProductId id);

private:
    int indexOf(Tarn::ProductId id) const;
    double startLengthOf(Tarn::ProductId id) const;
    int indexOfProductAt(double coordinate) const;
    void updateXScale();
    void updateYScale();
    void updateScrollbarRange();
    void updateStartPos();
    void setScrollValue(int value);
    void disableAutoScroll();
    void scrollTo(double position);
    void scrollToEnd();
    void activateProductAtCenter();
    void initProductList();
    void initCache(double coordinate);
    void fillCache(double coordinate);
    TarnDefectIterator firstDefectAfter(Tarn::ProductId id, double y) const;
    void updateGraphs();

    QPointer<QScrollBar> _scrollBar;
    double _yScale = 1.0;
    double _xScale = 1.0;
    int _yAxisLength = 10;
    QPen _graphPen;
    QPen _gridPen;
    QPen _productPen;
    int _xAxisLength = 1000000;
    int _windowBins = 20;
    double _startPosition = 0.0;
    double _totalLength = 0.0;
    bool _autoScroll = false;
    JivMatrix<int> _countCache;
    JivMatrix<int> _graphMatrix;
    double _cacheStart;
    double _cacheEnd;
    QList<DefectClass> _classList;
    QList<Product> _productList;
    Tarn::ProductId _currentProduct = Tarn::invalidProductId;
    // The model given; _model is the one followed while started.
    QPointer<TarnAbstractObservationModel> _givenModel;
    QPointer<TarnAbstractObservationModel> _model;
    QTimer _updateTimer;
    TarnDefectIterator _lastCountedDefect;
};

#endif // TARNTRENDDISPLAYVIEW_H
