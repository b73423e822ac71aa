/*
 * Cuts an endless stream of rows into products and renumbers what belongs to each. Length
 * observations move the release row forward, and both buffers are emptied up to that row; a cut or
 * a stop uses the release row as the last length observation left it. The open product is known by
 * _productId alone, the invalid id meaning none. Due items therefore have to be released before
 * endProduct() clears the id, and before the end edge takes its row from the last released length.
 */
#include "base/tarnwebobservationcombiner.h"

#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"
#include "platform/core/jivvariantconversions.h"
#include "base/tarnbaselog.h"
#include "core/observation/tarnendedgeobservation.h"
#include "base/tarnobservationkinds.h"
#include "core/tarnproductid.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace {
enum Group { LengthGroup = -1, CutterGroup = -2, ObservationGroup = -3 };
enum Output { ProductIdOutput = 0, ObservationOutput = 1 };

// Row counters wrap; what lies before what is the sign of their 32-bit difference.
qint32 rowDifference(quint32 a, quint32 b)
{
    // Right while the rows lie less than 2^31 apart. Across a wrap, row 2 against row 4294967294
    // gives 4, so row 2 counts as the later one.
    return qint32(a - b);
}

quint32 rowsFromStart(quint32 row, quint32 start)
{
    const qint32 rows = rowDifference(row, start);
    return rows < 0 ? 0u : quint32(rows);
}
} // namespace

TarnWebObservationCombiner::TarnWebObservationCombiner()
{
    // The order of the addSocket() calls gives the indices that inputAt(0) to inputAt(2) and the
    // Output enum rely on.
    auto* length = new JivInputSocket(QStringLiteral("length"));
    length->setGroupId(LengthGroup);
    addSocket(length);
    auto* cutter = new JivInputSocket(QStringLiteral("cutter"));
    cutter->setGroupId(CutterGroup);
    addSocket(cutter);
    auto* observation = new JivInputSocket(QStringLiteral("observation"));
    observation->setGroupId(ObservationGroup);
    addSocket(observation);
    addSocket(new JivOutputSocket(QStringLiteral("product id")));
    addSocket(new JivOutputSocket(QStringLiteral("observation")));
}

TarnWebObservationCombiner::~TarnWebObservationCombiner() = default;

JIV_DEFINE_META_OBJECT(TarnWebObservationCombiner, "TarnWebObservationCombiner", 0)

QVariantList TarnWebObservationCombiner::sourceOffsets() const
{
    return Jiv::collectionToVariants(_sourceOffsets);
}

void TarnWebObservationCombiner::setSourceOffsets(const QVariantList& offsets)
{
    // An empty list becomes a single 0.0, so that source 0 is still accepted: processObservation()
    // compares the source with the size of this list.
    _sourceOffsets = offsets.isEmpty() ? QList<double>{0.0} : Jiv::variantsToList<double>(offsets);
}

void TarnWebObservationCombiner::setCutterOffset(double millimetres)
{
    _cutterOffset = millimetres > 0.0 ? millimetres : 0.0; // NaN fails the test too
}

int TarnWebObservationCombiner::cutterRows(double cutterOffset, double resolution)
{
    // A resolution that is not positive and finite gives no distance to wait for.
    if (!(resolution > 0.0) || !std::isfinite(resolution) || !(cutterOffset > 0.0))
        return 0;
    // Adding 0.5 makes the later cast round to the nearest row: 100 mm at 0.3 mm per row is 333.8
    // here and 333 as an int.
    const double rows = cutterOffset / resolution + 0.5;
    constexpr double largest = double(std::numeric_limits<qint32>::max());
    // Compared as a double before the cast, since converting a value beyond the int range is
    // undefined; an infinite offset ends at the limit too.
    return rows >= largest ? std::numeric_limits<qint32>::max() : int(rows);
}

void TarnWebObservationCombiner::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (reset) {
        _productId = Tarn::invalidProductId;
        _firstLength = true;
        _productStartRow = 0;
        _releaseRow = 0;
        _lastReleasedLengthRow = 0;
        _resolution = 1.0;
    }
}

void TarnWebObservationCombiner::operationStopped()
{
    if (_productId != Tarn::invalidProductId) {
        // Has to precede endProduct(), which closes the frame and takes the end edge's row from
        // the last length released here.
        releaseDue(true);
        TarnEndEdgeObservation edge;
        edge.setTime(Jiv::currentDateTimeUtc());
        endProduct(edge);
    }
    _lengthBuffer.clear();
    _observationBuffer.clear();
    JivDefaultOperation::operationStopped();
}

void TarnWebObservationCombiner::process()
{
    switch (activeInputGroup()) {
    case CutterGroup:
        processCut();
        break;
    case LengthGroup:
        processLength();
        break;
    case ObservationGroup:
        processObservation();
        break;
    default:
        break;
    }
}

void TarnWebObservationCombiner::processLength()
{
    JivInputSocket* input = inputAt(0);
    const JivVariant object = input->firstObject();
    if (!object.canConvert<TarnLengthObservation>())
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(input), QString());
    const auto* length = object.constData<TarnLengthObservation>();
    if (_firstLength) {
        _productStartRow = length->y();
        _resolution = length->yResolution();
        _firstLength = false;
    }
    // At row 1000 with 100 mm and 0.5 mm per row this is 800: items up to row 800 are due, row 801
    // waits. Near the start of the count the subtraction wraps, which rowDifference() allows for.
    _releaseRow = length->y() - quint32(cutterRows(_cutterOffset, _resolution));
    _lengthBuffer.append(object);
    // With no product open the due items are still taken out, so the buffers do not pile up before
    // the first cut.
    releaseDue(_productId != Tarn::invalidProductId);
}

void TarnWebObservationCombiner::processObservation()
{
    JivInputSocket* input = inputAt(2);
    const JivVariant object = input->firstObject();
    const TarnObservation* observation = TarnObservation::fromVariant(object);
    if (!observation)
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(input), QString());
    const int source = observation->source();
    // An unconfigured source costs this one observation and a warning; it does not raise an
    // exception as a wrong type does.
    if (source < 0 || source >= _sourceOffsets.size()) {
        logWarning("%s", tr("TarnWebObservationCombiner received an observation from source %1 which is not configured.")
                             .arg(source)
                             .toLocal8Bit()
                             .constData());
        return;
    }
    // releaseBuffer() reads every buffered item as a TarnLengthObservation, so nothing outside
    // that family may get in.
    if (Tarn::isLengthObservationType(object.type()))
        _observationBuffer.append(object);
}

void TarnWebObservationCombiner::processCut()
{
    const JivVariant object = inputAt(1)->firstObject();
    QDateTime time = object.type() == JivVariant::DateTime ? object.value<QDateTime>() : QDateTime();
    // An invalid time would give the invalid product id: the product would count as not
    // open, and its frame would never be closed. It cuts now, like any other object.
    if (!time.isValid())
        time = Jiv::currentDateTimeUtc();
    TarnEndEdgeObservation edge;
    edge.setTime(time);
    if (_productId != Tarn::invalidProductId) {
        releaseDue(true);
        endProduct(edge);
    } else {
        // Discards the due items, yet still moves _lastReleasedLengthRow forward, from which
        // startProduct() takes the new start row.
        releaseDue(false);
    }
    startProduct(edge);
    releaseDue(true);
}

void TarnWebObservationCombiner::releaseDue(bool emitItems)
{
    // Due length observations go out ahead of due items of the other buffer, whatever their rows.
    releaseBuffer(_lengthBuffer, true, emitItems);
    releaseBuffer(_observationBuffer, false, emitItems);
}

void TarnWebObservationCombiner::releaseBuffer(QList<JivVariant>& buffer, bool lengthBuffer, bool emitItems)
{
    // Read once, so that a switch during the loop does not split this release.
    const bool blocked = defectsBlocked();
    qsizetype released = 0;
    for (; released < buffer.size(); ++released) {
        const JivVariant& item = buffer[released];
        const auto* observation = item.constData<TarnLengthObservation>();
        const quint32 y = observation->y();
        if (rowDifference(_releaseRow, y) < 0)
            break;
        // Noted before the discard test below, so that discarded lengths count as well.
        if (lengthBuffer)
            _lastReleasedLengthRow = y;
        if (!emitItems || (blocked && observation->data(Tarn::ClassificationRole).isValid()))
            continue;
        // The operation's own copy: other receivers of the item keep its id and row.
        const Tarn::ProductId productId = _productId;
        const quint32 row = rowsFromStart(y, _productStartRow);
        outputAt(ObservationOutput)->emitObject(TarnObservationKinds::modify(item, [productId, row](auto& o) {
            // The lambda is compiled for each type modify() passes in; one outside the length
            // family has no row to set and is left as it is.
            if constexpr (std::is_base_of_v<TarnLengthObservation, std::decay_t<decltype(o)>>) {
                o.setProductId(productId);
                o.setY(row);
            }
        }));
    }
    buffer.remove(0, released);
}

void TarnWebObservationCombiner::startProduct(TarnEndEdgeObservation& edge)
{
    _productId = Tarn::toProductId(edge.time());
    // The id is sent before the frame opens on the other output.
    outputAt(ProductIdOutput)->emitObject(JivVariant(qint64(_productId)));
    outputAt(ObservationOutput)->startMany();
    edge.setProductId(_productId);
    edge.setEdgeType(TarnEndEdgeObservation::StartEdge);
    edge.setY(0);
    outputAt(ObservationOutput)->emitObject(JivVariant::fromValue(edge, Tarn::EndEdgeObservation));
    _productStartRow = _lastReleasedLengthRow;
    _firstLength = true;
}

void TarnWebObservationCombiner::endProduct(TarnEndEdgeObservation& edge)
{
    edge.setProductId(_productId);
    edge.setEdgeType(TarnEndEdgeObservation::EndEdge);
    edge.setY(rowsFromStart(_lastReleasedLengthRow, _productStartRow));
    edge.setYResolution(_resolution);
    outputAt(ObservationOutput)->emitObject(JivVariant::fromValue(edge, Tarn::EndEdgeObservation));
    outputAt(ObservationOutput)->endMany();
    // Cleared last, because the end edge above still carries the id.
    _productId = Tarn::invalidProductId;
}
