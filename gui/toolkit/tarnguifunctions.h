/*
 * TarnGui: the free functions that every view of the client shares, so that
 * acknowledgement states, output channels, lengths, grids and rulers look the same on
 * every screen.
 *
 * Units: lengths in and out are millimetres. Metric or imperial presentation is chosen
 * anew on every call from the default locale (Tarn::usesImperialUnits), never cached.
 *
 * Life cycle: stateless but for two function-level statics built on first use and kept
 * until the library unloads: the shared ruler formatter and the imperial grid table.
 *
 * Services: none. What a function needs of the connection (the time of the engine's clock)
 * is a parameter; what it would tell the operator is its result, which the caller shows.
 *
 * Thread: GUI thread (the statics are thread-safe to build; the texts are translated for
 * the language installed there). Texts use the context "TarnGui".
 */
#ifndef TARNGUIFUNCTIONS_H
#define TARNGUIFUNCTIONS_H

#include "gui/application/tarnclasscatalogue.h"
#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/models/tarndefectiterator.h"
#include "gui/application/tarngui_global.h"
#include "platform/core/jivmatrix.h"
#include "platform/widgets/jivmeasurebar.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TarnClassInfo;
class TarnDataMap;

namespace TarnGui {

TARNGUI_EXPORT QColor acknowledgedColor();
TARNGUI_EXPORT QColor needsAcknowledgementColor();
TARNGUI_EXPORT QColor highlightColor();
TARNGUI_EXPORT QString acknowledgementText(Tarn::AcknowledgementState state);

// 1-based channel numbers of the first column joined by ", ", or "No output".
TARNGUI_EXPORT QString outputsToString(const JivMatrix<int>& channels);
TARNGUI_EXPORT QString outputsToString(const TarnClassInfo& classInfo);
// The defect's OutputChannelRole value; anything but an int matrix counts as no output.
// The iterator must stand on a defect.
TARNGUI_EXPORT QString outputsToString(TarnDefectIterator defect);

// Defects per first class id with start <= mmY <= end, walking back from `from` and
// stopping at the first defect below start (older defects are never touched).
TARNGUI_EXPORT QHash<int, int> countDefects(TarnDefectIterator from, double start, double end);

// The grid step in millimetres for `scale` screen pixels per millimetre, at least
// minimumSpacing pixels apart: a power of ten (metric) or a step of the imperial table.
// Always finite and positive: a scale that is not a positive number gives the coarsest
// step, and a minimum below one pixel counts as one.
TARNGUI_EXPORT double gridSpacing(double scale, int minimumSpacing);

// The default ruler levels: same length and order (21 metric, 20 imperial), steps in mm.
TARNGUI_EXPORT QStringList defaultMeasureBarNames();
TARNGUI_EXPORT QList<QVariant> defaultMeasureBarScales();
// The one formatter every ruler of the client shares; nobody deletes it.
TARNGUI_EXPORT JivMeasureBar::NumberFormatter* defaultMeasureBarFormatter();

// A measurement of a defect under its data role as the views show it: the area in mm² or
// in², the contrast in percent with one decimal, the repetition count whole, the aspect
// ratio with two decimals, every other role as a length.
TARNGUI_EXPORT QString measurementToString(int role, double value);
// The age of something seen the given number of seconds ago: "just now" under a minute,
// then whole minutes, hours or days ("%1 min ago", "%1 h ago", "%1 d ago").
TARNGUI_EXPORT QString timeName(int seconds);

// Where the operator's saved pictures and the reports without a folder of their own go:
// "<home>/qualon/defects".
TARNGUI_EXPORT QString imageSaveDirectory();
// Writes the image to "<imageSaveDirectory()>/<fileName>" (folders made as needed; the
// suffix picks the format) and returns what the operator is told: that it was saved, or
// that it could not be, with the path. A null image is ignored (an empty text).
TARNGUI_EXPORT QString saveImage(const QImage& image, const QString& fileName);
// saveImage as "webs/<yyyy-MM-dd-hh-mm-ss>.png" at now (the engine's clock).
TARNGUI_EXPORT QString saveWebImage(const QImage& image, const QDateTime& now);
// How long the message of a saved picture stays, in milliseconds.
constexpr int savedImageMessageTime = 5000;

// The label of a language button: the language's own name ("Deutsch", "suomi"), with a
// leading "U.S. " dropped; English is "English" (Qt's own name for it is "American
// English").
TARNGUI_EXPORT QString languageName(QLocale::Language language);

// A value of an observation's data map when it has the expected type, else the fallback:
// the views trust no other type under a role (a peer or a store may send anything).
TARNGUI_EXPORT double doubleData(const TarnDataMap& data, int role, double fallback = 0.0);
TARNGUI_EXPORT int intData(const TarnDataMap& data, int role, int fallback = 0);
TARNGUI_EXPORT QString stringData(const TarnDataMap& data, int role, const QString& fallback = QString());
TARNGUI_EXPORT QStringList stringListData(const TarnDataMap& data, int role);

} // namespace TarnGui

#endif // TARNGUIFUNCTIONS_H
