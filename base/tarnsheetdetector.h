/*
 * TarnSheetDetector: makes products of a stream of images of separate sheets (boards,
 * plates).
 *
 * Concept: in every image the detector searches the sheet's leading edge (background
 * above, sheet below) or, inside a sheet, its trailing edge (sheet above, background
 * below) as a straight line across the image: down each column of `positions` the row
 * where the mean grey level of the `bandRows` rows below differs most from the rows
 * above (by more than `threshold` per row, in the direction `productBrightness` gives),
 * then a robust line row = intercept + slope x column through those points
 * (TarnEdgeRansac, fitting threshold 8). `safetyMargin` moves the line towards the
 * sheet. The line against the image's region of interest (ROI) gives the edge state:
 * no edge, below the ROI, in the ROI (the ROI is cut to the sheet's side: a level edge
 * moves the ROI's top or bottom, a slanted one cuts it to the columns the sheet covers
 * and adds a mask of 255 on the sheet's side and 0 beyond), above the ROI.
 *
 * Product states (the state machine of a sheet):
 *   WaitingForSheet  -- leading edge in ROI: open a sheet --> LeadingEdgeSeen
 *   LeadingEdgeSeen  -- edge gone or above the ROI -------> InsideSheet
 *   InsideSheet      -- trailing edge in ROI -------------> TrailingEdgeSeen
 *   TrailingEdgeSeen -- edge gone or above the ROI: close -> WaitingForSheet
 * Opening a sheet emits its number on "index" (counted from 0 since the last reset),
 * its new product id on "product id", starts a group on "image" (startMany), emits a
 * start edge (type 1) with that id on "end edge"; closing emits the end edge (type 2) and ends the group. While a sheet
 * is open its images pass on "image" with its product id; while none is, images are
 * dropped. An image whose ROI the search removed (it shows no part of the sheet) or cut
 * to a width or height of 0 or less is not passed on either; the states are not
 * affected by that.
 *
 * Sockets: input "image" (a TarnImageObservation with an 8-bit or int image); outputs
 * "index" (int), "image", "end edge" (TarnEndEdgeObservation), "product id" (qint64).
 * Errors from process(): another object type (the unsupported-type message) or pixel
 * type ("Unrecognized image type (0x%1) in observation."), both JivExecutionException;
 * nothing is emitted.
 *
 * Settings: `positions` (columns; fewer than 4 are replaced by 10 columns spread over
 * the middle half of the first image and of every image of a new height), `safetyMargin`
 * (rows), `threshold` (absolute value, truncated), `productBrightness` (0 brighter, any
 * other value darker), `maximumLength` (kept, not used). A `safetyMargin` above the image
 * height, or no positions, logs "Sheet detector properties are incorrectly set." for the
 * image and passes it on unchanged with the current product id.
 *
 * Life cycle: check(true) restarts the sheet numbering only; a sheet open at a stop stays
 * open, with its product id, and is closed by the next trailing edge. The band height
 * and the column buffer follow the image height.
 *
 * Threads: process() runs in the operation's processing thread, one image at a time;
 * setters are meant for a stopped or paused graph. No lock of its own.
 */
#ifndef TARNSHEETDETECTOR_H
#define TARNSHEETDETECTOR_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivmatrix.h"
#include "core/tarn.h"
#include "core/tarnedgeransac.h"
#include "core/observation/tarnimageobservation.h"

#include <QVariantList>
#include <QVector>
#include <vector>

class TarnSheetDetector : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(QVariantList positions READ positions WRITE setPositions STORED true)
    Q_PROPERTY(Tarn::ProductBrightness productBrightness READ productBrightness WRITE setProductBrightness STORED true)
    Q_PROPERTY(int safetyMargin READ safetyMargin WRITE setSafetyMargin STORED true)
    Q_PROPERTY(double threshold READ threshold WRITE setThreshold STORED true)
    Q_PROPERTY(int maximumLength READ maximumLength WRITE setMaximumLength STORED true)

public:
    enum ProductState { WaitingForSheet = 0, LeadingEdgeSeen = 1, InsideSheet = 2, TrailingEdgeSeen = 3 };
    Q_ENUM(ProductState)
    enum EdgeState { NoEdgeFound = 0, EdgeBelowRoi = 1, EdgeInRoi = 2, EdgeAboveRoi = 3 };
    Q_ENUM(EdgeState)

    explicit TarnSheetDetector(QObject* parent = nullptr);
    ~TarnSheetDetector() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void process() override;

    QVariantList positions() const;
    void setPositions(const QVariantList& positions);
    Tarn::ProductBrightness productBrightness() const;
    void setProductBrightness(Tarn::ProductBrightness brightness);
    int safetyMargin() const { return _safetyMargin; }
    void setSafetyMargin(int rows) { _safetyMargin = rows; }
    double threshold() const { return _threshold; }
    void setThreshold(double threshold);
    int maximumLength() const { return _maximumLength; }
    void setMaximumLength(int length) { _maximumLength = length; }

    ProductState productState() const { return _productState; }
    void setProductState(ProductState state) { _productState = state; }
    EdgeState edgeState() const { return _edgeState; }
    void setEdgeState(EdgeState state) { _edgeState = state; }
    int sheetCount() const { return _sheetCount; }
    Tarn::ProductId currentProductId() const { return _currentProductId; }
    int bandRows() const { return _bandRows; }
    // The edge points (column, row) of the last search.
    const JivMatrix<double>& edgePoints() const { return _edgePoints; }

    // The edge search of one image: sets the edge state and cuts or removes the ROI;
    // true only when the edge meets the ROI (EdgeInRoi).
    template<class T>
    bool findEdge(TarnImageObservation& observation, const JivMatrix<T>& image);

private:
    template<class T>
    void analyze(TarnImageObservation& observation, const JivMatrix<T>& image);
    bool searchesTrailingEdge() const;
    void startProduct();
    void finishProduct();
    void emitImage(TarnImageObservation& observation);

    QVector<int> _positions;
    bool _brighter = true;
    int _safetyMargin = 0;
    int _threshold = 50;
    int _maximumLength = 0;

    int _sheetCount = 0;
    Tarn::ProductId _currentProductId = Tarn::invalidProductId;
    // Image height the band and the buffer were made for; -1 before the first image.
    int _profileRows = -1;
    std::vector<qint64> _columnProfile;
    JivMatrix<double> _edgePoints;
    int _bandRows = 100;
    ProductState _productState = WaitingForSheet;
    EdgeState _edgeState = NoEdgeFound;
    // False once the last search removed the ROI or cut it to nothing.
    bool _showsSheet = true;
    TarnEdgeRansac _lineFitter;
};

#endif // TARNSHEETDETECTOR_H
