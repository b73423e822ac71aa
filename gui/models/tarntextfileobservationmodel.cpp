/*
 * Turns the report text files under one root into products and defects for the live model, which
 * asks for them through the store hooks. The index is decoded into productCache when a neighbour
 * of a product is first asked for. That cache is the shared state: the hooks look products up in
 * it, walk it from id to id, and take out products whose defect file is gone or cannot be read.
 * Each file is read whole, cut by decodeFile() and passed line by line to a fresh decoder, which
 * needs the header first because its columns steer the reading of the later lines.
 */
#include "gui/models/tarntextfileobservationmodel.h"

#include "gui/application/tarnguilog.h"
#include "gui/models/tarntextnumbers.h"
#include "core/tarnproductid.h"
#include "platform/core/jivexception.h"
#include "platform/net/jivfileinfo.h"
#include "platform/net/jivnetwork.h"

#include <algorithm>
#include <limits>

namespace {

// A field as the bytes of the buffer, without a copy.
QByteArray raw(QByteArrayView field)
{
    // The result borrows the bytes and has no terminating zero of its own, so it must not outlive
    // the read buffer.
    return QByteArray::fromRawData(field.data(), field.size());
}

// The 17-digit UTC text form (Tarn::toDateTime), read in place: one per defect line.
QDateTime timeField(QByteArrayView field)
{
    if (field.size() != 17)
        return QDateTime();
    int digits[17];
    for (int i = 0; i < 17; ++i) {
        const char c = field.at(i);
        if (c < '0' || c > '9')
            return QDateTime();
        digits[i] = c - '0';
    }
    // Example: in 20240229134507250, number(4, 2) gives 2 and number(14, 3) gives 250, so the time
    // is 2024-02-29 13:45:07.250 UTC.
    const auto number = [&digits](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i)
            value = value * 10 + digits[i];
        return value;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime clock(number(8, 2), number(10, 2), number(12, 2), number(14, 3));
    // Seventeen digits can still name month 13 or hour 24; such a field gives an invalid time, and
    // its line is kept.
    if (!date.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(date, clock, Qt::UTC);
}

} // namespace

// ---- Decoders ----

bool TarnTextFileObservationModel::LineDecoder::readHeader(const Fields& fields)
{
    expectHeader = false;
    if (fields.isEmpty() || !fields.first().startsWith('#')) {
        damagedLine = line;
        return false;
    }
    // Starts after the "#" field, which data lines do not have, so columnRoles.at(i) belongs to
    // field i of a data line. Example: "#", "time", "index", "x", "y", "35" gives the roles -1,
    // -1, -1, -1, 35 and fixedColumns 4, and field 4 of each data line is then stored under role
    // 35.
    for (qsizetype i = 1; i < fields.size(); ++i) {
        bool isRole = false;
        const int role = raw(fields.at(i)).toInt(&isRole, 10);
        if (isRole) {
            columnRoles.append(role);
        } else {
            columnRoles.append(-1);
            fixedColumns = int(i);
        }
    }
    return true;
}

void TarnTextFileObservationModel::LineDecoder::readRoles(const Fields& fields, TarnDataMap* target)
{
    // A line may be shorter or longer than the header: roles it does not reach stay unset, and
    // fields without a header column are ignored.
    const qsizetype end = std::min(fields.size(), columnRoles.size());
    // One allocation for the nodes of every role the line holds.
    int present = 0;
    for (qsizetype i = fixedColumns; i < end; ++i)
        present += !fields.at(i).isEmpty() && columnRoles.at(i) >= 0;
    target->reserve(target->count() + present);
    for (qsizetype i = fixedColumns; i < end; ++i) {
        if (fields.at(i).isEmpty() || columnRoles.at(i) < 0)
            continue;
        target->setData(columnRoles.at(i), values.value(fields.at(i)));
    }
}

bool TarnTextFileObservationModel::AddProductToList::operator()(const Fields& fields)
{
    if (expectHeader)
        return readHeader(fields);
    // Fields 0 to 4 are read by position below, so five are needed even when the header names
    // fewer fixed columns. decodeFile() has already counted this line, so damagedLine is a number
    // from 1.
    if (fields.size() < std::max(fixedColumns, 5)) {
        damagedLine = line;
        return false;
    }
    TarnProductInfo info(Tarn::toProductId(QString::fromLatin1(fields.at(0))));
    info.setEndTime(timeField(fields.at(1)));
    info.setWidth(TarnText::toDouble(fields.at(2)));
    info.setLeftEdge(TarnText::toDouble(fields.at(3)));
    info.setRightEdge(TarnText::toDouble(fields.at(4)));
    readRoles(fields, &info);
    cache->insert(info);
    return true;
}

bool TarnTextFileObservationModel::AddDefectToList::operator()(const Fields& fields)
{
    if (expectHeader)
        return readHeader(fields);
    if (fields.size() < std::max(fixedColumns, 4)) {
        damagedLine = line;
        return false;
    }
    const int index = TarnText::toInt(fields.at(1));
    // The largest index has no next one to ask for; the caller stops there.
    nextIndex = index < std::numeric_limits<int>::max() ? index + 1 : index;
    // Together with the next check this delivers the half-open range from first to last, without
    // last itself.
    if (index < first)
        return true;
    // Ends the reading without setting damagedLine, so no warning follows. This relies on
    // ascending indexes in the file: a lower index after this line would not be seen.
    if (index >= last)
        return false;
    // Passes to the caller through the list; the decoder does not delete it.
    auto* defect = new TarnImageObservation;
    defect->setTime(timeField(fields.at(0)));
    defect->setProductId(productId);
    defect->setIndex(index);
    defect->setMmX(TarnText::toDouble(fields.at(2)));
    defect->setMmY(TarnText::toDouble(fields.at(3)));
    defect->setImageUri(imageUri);
    readRoles(fields, defect);
    defects->append(defect);
    return true;
}

// ---- The model ----

TarnTextFileObservationModel::Data::Data() = default;
TarnTextFileObservationModel::Data::~Data() = default;

// The base class holds the Data, and data() casts it back without a check, so each constructor has
// to pass this class's own Data.
TarnTextFileObservationModel::TarnTextFileObservationModel() : TarnObservationModel(new Data) {}

TarnTextFileObservationModel::TarnTextFileObservationModel(const QString& reportRootUri)
    : TarnObservationModel(new Data)
{
    setReportRootUri(reportRootUri);
}

TarnTextFileObservationModel::~TarnTextFileObservationModel() = default;

QString TarnTextFileObservationModel::reportRootUri() const
{
    return data()->reportRootUri;
}

void TarnTextFileObservationModel::setReportRootUri(const QString& uri)
{
    // File names are appended directly to the root, so it has to end with a slash.
    data()->reportRootUri = uri.endsWith(QLatin1Char('/')) ? uri : uri + QLatin1Char('/');
}

QString TarnTextFileObservationModel::codeFileName(Tarn::ProductId id) const
{
    // Both parts go in through one arg() call; chained calls would also replace a "%2" that the
    // root itself contains, as in the escape "%2F".
    return QStringLiteral("%1%2_code.txt").arg(data()->reportRootUri, Tarn::toString(id));
}

QString TarnTextFileObservationModel::defectFileName(Tarn::ProductId id) const
{
    return QStringLiteral("%1%2_defects.txt").arg(data()->reportRootUri, Tarn::toString(id));
}

void TarnTextFileObservationModel::reportDamage(const QString& address, const LineDecoder& decoder)
{
    // The lines before the damage are used; the operator's log says what was left out.
    if (decoder.damagedLine == 1)
        TarnGui::logWarning(QStringLiteral("%1 has no header line; it is not read.").arg(address));
    else if (decoder.damagedLine > 1)
        TarnGui::logWarning(QStringLiteral("%1: line %2 has too few fields; the rest of the file is not read.")
                                .arg(address)
                                .arg(decoder.damagedLine));
    else if (decoder.unfinishedEnd)
        TarnGui::logWarning(QStringLiteral("%1 ends inside a line; that line is not read.").arg(address));
}

void TarnTextFileObservationModel::fetchProducts() const
{
    Data* x = data();
    // A filled cache is not read again; the index is asked for anew only while the cache is empty.
    if (!x->productCache.isEmpty() || x->reportRootUri.isEmpty())
        return;
    const QString address = x->reportRootUri + QLatin1String("index.txt");
    try {
        AddProductToList decoder;
        decoder.cache = &x->productCache;
        reportDamage(address, decodeFile(JivNetwork::readFile(address, 0), decoder));
    } catch (const JivException& e) {
        // A folder has no index until its first product ends: that is no failure, and
        // this is asked again at every browse until then. An index that is there but
        // cannot be read, or a server that cannot be asked, is.
        bool missing = false;
        // When this check fails too, missing stays false and the first error is the one logged.
        try {
            missing = !JivFileInfo(address).exists();
        } catch (const JivException&) {
        }
        if (!missing)
            TarnGui::logWarning(e.message());
    }
}

// ---- Store hooks ----

bool TarnTextFileObservationModel::isInDatabase(Tarn::ProductId id) const
{
    try {
        if (JivFileInfo(defectFileName(id)).exists())
            return true;
    } catch (const JivException&) {
        // The server cannot be asked: the product is not known to be gone.
        return false;
    }
    // Removed so that browsing no longer leads to this product.
    data()->productCache.remove(id);
    return false;
}

// The id in product is the key, and on success the whole object is overwritten. The index is not
// loaded here: a product not yet in the cache gives false and leaves product untouched.
bool TarnTextFileObservationModel::fetchProductInfo(TarnProductInfo* product) const
{
    TarnProductInfo* at = data()->productCache.find(product->productId());
    if (!at)
        return false;
    try {
        const QByteArray code = JivNetwork::readFile(codeFileName(product->productId()), 0);
        // The code ends at the first zero byte, if there is one. It is written into the cache
        // entry, so a later request whose read fails still returns the last code read.
        const qsizetype end = code.indexOf('\0');
        at->setProductCode(QString::fromUtf8(end < 0 ? code : code.left(end)));
    } catch (const JivException&) {
        // No code file (yet): the product keeps the code it has.
    }
    *product = *at;
    return true;
}

int TarnTextFileObservationModel::fetchDefects(Tarn::ProductId id, QList<TarnImageObservation*>* defects, int first,
                                               int end) const
{
    Data* x = data();
    const QString address = defectFileName(id);
    try {
        AddDefectToList decoder;
        decoder.productId = id;
        decoder.first = first;
        decoder.last = end;
        decoder.nextIndex = first;
        decoder.defects = defects;
        decoder.imageUri = x->reportRootUri + QLatin1String("images/");
        // decodeFile() works on a copy, so its result has to be assigned back to get nextIndex and
        // the damage marks. A damaged file still returns the index reached, not -1.
        decoder = decodeFile(JivNetwork::readFile(address, maxDefectFileBytes), decoder);
        reportDamage(address, decoder);
        return decoder.nextIndex;
    } catch (const JivException& e) {
        // A product newer than the newest one in the index may have no defect file yet. Returning
        // first means that nothing was added, without a warning; other failures give -1.
        if (!x->productCache.isEmpty() && x->productCache.newestId() < id)
            return first;
        TarnGui::logWarning(QStringLiteral("Unable to read %1: %2").arg(address, e.message()));
        data()->productCache.remove(id);
        return -1;
    }
}

Tarn::ProductId TarnTextFileObservationModel::fetchPreviousProduct(Tarn::ProductId id) const
{
    // The neighbours come from the cache alone, so the index has to be loaded before it is asked.
    fetchProducts();
    return data()->productCache.previous(id);
}

Tarn::ProductId TarnTextFileObservationModel::fetchNextProduct(Tarn::ProductId id) const
{
    fetchProducts();
    return data()->productCache.next(id);
}
