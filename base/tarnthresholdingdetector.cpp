/*
 * Finds dark and bright spots in a frame by thresholding and sends a cut-out for every spot
 * selected. process() sorts out the object and pixel type and hands over to analyze(), which
 * resolves the ROI and mask, plans the marking, then borrows a workspace for labelling, ranking
 * and cutting. check() must run before several threads process, because it fixes whether passes
 * use the detector's own workspace or lease from the pool.
 */
#include "base/tarnthresholdingdetector.h"
#include "base/tarnsettingcheck.h"

#include "platform/image/jivdefectextraction.h"
#include "platform/image/jivdefectfinder.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/image/jivmarkingplan.h"
#include "platform/keel/jivoutputsocket.h"

#include <algorithm>

namespace {

// Both sides of a QSize in one atomic word, so that a pass never reads a width of one
// write with the height of another.
qint64 packSize(const QSize& size)
{
    // The casts through quint32 keep a negative height from spreading its sign bits over the
    // width: 64 x -1 packs to 0x40FFFFFFFF, and unpackSize() gives 64 x -1 back.
    return qint64((quint64(quint32(size.width())) << 32) | quint64(quint32(size.height())));
}

QSize unpackSize(qint64 packed)
{
    return QSize(int(quint32(quint64(packed) >> 32)), int(quint32(quint64(packed))));
}

} // namespace

// The workspace of one pass: the detector's own one when single-threaded, else one from
// the pool (a new one when all are in use), returned when the pass ends, also by an
// exception.
class TarnThresholdingDetector::WorkspaceLease
{
public:
    explicit WorkspaceLease(TarnThresholdingDetector& detector)
        : _detector(detector)
    {
        // Reads the flag stored by check(), not threadCount(), so the choice holds for all passes
        // until the next check().
        if (!detector._multiThreaded) {
            _workspace = &detector._sharedWorkspace;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(detector._poolMutex);
            if (!detector._pool.empty()) {
                _leased = std::move(detector._pool.back());
                detector._pool.pop_back();
            }
        }
        // Allocates outside the lock, so that a pass needing a new workspace does not hold up
        // others at the pool.
        if (!_leased)
            _leased = std::make_unique<JivImage::Workspace>();
        _workspace = _leased.get();
    }

    ~WorkspaceLease()
    {
        // Empty when the detector's own workspace was used, which must not enter the pool.
        if (!_leased)
            return;
        std::lock_guard<std::mutex> lock(_detector._poolMutex);
        _detector._pool.push_back(std::move(_leased));
    }

    WorkspaceLease(const WorkspaceLease&) = delete;
    WorkspaceLease& operator=(const WorkspaceLease&) = delete;

    JivImage::Workspace& workspace() const { return *_workspace; }

private:
    TarnThresholdingDetector& _detector;
    std::unique_ptr<JivImage::Workspace> _leased;
    JivImage::Workspace* _workspace = nullptr;
};

TarnThresholdingDetector::TarnThresholdingDetector(QObject* parent)
    : JivDefaultOperation(parent)
    , _windowSize(packSize(QSize(0, 0)))
{
    setThreadCount(1);
    setThreadingCapabilities(7);
    addSocket(new JivInputSocket(QStringLiteral("image")));
    addSocket(new JivOutputSocket(QStringLiteral("image")));
}

TarnThresholdingDetector::~TarnThresholdingDetector() = default;

JIV_DEFINE_META_OBJECT(TarnThresholdingDetector, "TarnThresholdingDetector", 0)

QSize TarnThresholdingDetector::windowSize() const
{
    return unpackSize(_windowSize.load(std::memory_order_relaxed));
}

void TarnThresholdingDetector::setWindowSize(const QSize& size)
{
    _windowSize.store(packSize(size), std::memory_order_relaxed);
}

void TarnThresholdingDetector::setLowThreshold(double threshold)
{
    // A refused value leaves the former threshold in force.
    if (TarnSettingCheck::finite(this, "lowThreshold", threshold))
        _lowThreshold.store(threshold, std::memory_order_relaxed);
}

void TarnThresholdingDetector::setHighThreshold(double threshold)
{
    if (TarnSettingCheck::finite(this, "highThreshold", threshold))
        _highThreshold.store(threshold, std::memory_order_relaxed);
}

void TarnThresholdingDetector::setContextMargin(int pixels)
{
    _contextMargin.store(std::max(pixels, 0), std::memory_order_relaxed);
}

void TarnThresholdingDetector::check(bool reset)
{
    JivDefaultOperation::check(reset);
    _multiThreaded = threadCount() > 1;
}

void TarnThresholdingDetector::process()
{
    JivInputSocket* input = inputAt(0);
    const JivVariant object = input->firstObject();
    if (object.type() != Tarn::ImageObservation)
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(input), QString());

    const TarnImageObservation observation = object.value<TarnImageObservation>();
    if (!observation.hasRoi())
        return;
    switch (observation.image().type()) {
    case JivVariant::IntMatrix:
        analyze<int>(observation);
        break;
    case JivVariant::UCharMatrix:
        analyze<unsigned char>(observation);
        break;
    default:
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(input), QString());
    }
}

template<class T>
void TarnThresholdingDetector::analyze(const TarnImageObservation& observation)
{
    const JivMatrix<T> frame = observation.image().template value<JivMatrix<T>>();
    const int rows = frame.rows();
    const int columns = frame.columns();

    // The mask is checked against the ROI first, in every mode: a malformed mask is
    // refused consistently, also while the settings mark nothing.
    const JivRectangle<int> rectangle = observation.roiRectangle();
    const JivImage::RoiRegion roi =
        JivImage::resolveRoi(rectangle.x, rectangle.y, rectangle.width, rectangle.height, rows, columns);
    const JivImage::RegionCut<T> cut = JivImage::cutRegion(frame, observation.roiMask(), roi);

    const JivImage::MarkingPlan plan =
        JivImage::planMarking(windowSize(), lowThreshold(), highThreshold(), rows, columns);
    if (!plan.marks())
        return;
    const int margin = contextMargin();
    const int maxDefects = maxDefectsPerFrame();

    // Taken after the early return, so a frame whose plan marks nothing needs no workspace; held
    // to the end because marks, components and selection live in it.
    WorkspaceLease lease(*this);
    JivImage::Workspace& workspace = lease.workspace();
    JivImage::findComponents(cut.region, cut.mask, plan, workspace);
    std::vector<int>& selection = workspace.selectionBuffer();
    JivImage::selectDefects(workspace.components(), maxDefects, workspace.rankingBuffer(), selection);
    if (selection.empty())
        return;

    const JivMatrix<uchar>& marks = workspace.marks();
    const auto components = workspace.components();
    // The copy keeps the received observation's other data; the loop replaces image, location, ROI
    // and mask for each defect, so none of these carries over from the one before.
    TarnImageObservation defect(observation);
    for (const int index : selection) {
        // The box counts from the cut region, the crop from the frame. With margin 16, a box 10
        // pixels wide at frame column 10 gives a crop from column 0 to 35, 36 wide.
        const JivImage::DefectCut d =
            JivImage::cutDefect(components[size_t(index)].box(), cut.rectangle, margin, rows, columns);
        // createReference() takes row before column, while setLocation() below takes x first.
        defect.setImage(JivVariant(frame.createReference(d.crop.y, d.crop.x, d.crop.height, d.crop.width)));
        // y carries on from the received y: 5000 with a crop at row 12 gives 5012.
        defect.setLocation(d.crop.x, observation.y() + unsigned(d.crop.y));
        defect.setRoi(d.roi);
        defect.setRoiMask(marks.createReference(d.maskBox.y, d.maskBox.x, d.maskBox.height, d.maskBox.width));
        emitObject(JivVariant::fromValue(defect, Tarn::ImageObservation), 0);
    }
}

// The template body is in this source file, so callers elsewhere link against these two instances;
// a further pixel type needs a line here and a case in process().
template void TarnThresholdingDetector::analyze<unsigned char>(const TarnImageObservation&);
template void TarnThresholdingDetector::analyze<int>(const TarnImageObservation&);
