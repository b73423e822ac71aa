/*
 * TarnReportFormat: the lines of the report text files, the contract between the
 * text-file writer and the client's report-file model.
 *
 * A line is a list of fields separated by single TABs and ended by a single LF; no CR,
 * no quoting, no escaping; 8-bit Latin-1 (characters outside it become "?"). The first
 * line of a file is its header: "#" and one name per data column, the fixed columns by
 * word, the role columns by role number. A data line never begins with "#".
 *
 *   defect file   #  time  index  x  y  0  5  1000 ... 1012
 *                 time Tarn::toString(QDateTime) (empty for a null time); index decimal;
 *                 x = mmX, y = mmY, fixed-point with one decimal
 *   product index #  time  endTime  width  left  right  0  2000 ... 2006  2009  2010
 *                 times as above; width, left and right edge in Qt's 'g' format with six
 *                 significant digits ("nan" for a width never set)
 *
 * Role columns hold Tarn::encode() of the observation's value for the role, or nothing
 * when it has none (or none with a text form), so a line always has all its fields.
 * Product ids name the files: Tarn::toString(ProductId), 17 digits, so that sorting the
 * names as text sorts the products by start time.
 *
 * Thread safety: pure functions.
 */
#ifndef TARNREPORTFORMAT_H
#define TARNREPORTFORMAT_H

#include <QByteArray>
#include <QList>
#include <QString>

class TarnDataMap;
class TarnLocationObservation;
class TarnProductObservation;

namespace TarnReportFormat {

// Length of a product id text.
constexpr int idTextLength = 17;

// The role columns: ClassificationRole, LaneIndexRole, 1000 to 1012.
const QList<int>& defectRoles();
// The role columns: ClassificationRole, 2000 to 2006, 2009, 2010.
const QList<int>& productRoles();

// For each role in order a TAB and Tarn::encode() of the map's value for it.
QString encodeFields(const QList<int>& roles, const TarnDataMap& map);

QByteArray defectHeader();
QByteArray defectLine(const TarnLocationObservation& defect);
QByteArray indexHeader();
QByteArray indexLine(const TarnProductObservation& product);

} // namespace TarnReportFormat

#endif // TARNREPORTFORMAT_H
