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
 * Thread: GUI thread (the statics are thread-safe to build; saving images sends a message
 * through TarnApplication, which lives in the GUI thread). Texts use the context "TarnGui".
 */
#ifndef TARNGUIFUNCTIONS_H
#define TARNGUIFUNCTIONS_H

#include "gui/application/tarnapplication.h"
#include "gui/models/tarndefectiterator.h"
#include "gui/application/tarngui_global.h"
#include "platform/core/jivmatrix.h"
#include "platform/widgets/jivmeasurebar.h"

#include <QColor>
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

// Writes the image to "<imageSaveDirectory>/<fileName>" (folders made as needed; the
// suffix picks the format) and tells the operator how it went. A null image is ignored.
TARNGUI_EXPORT void saveImage(const QImage& image, const QString& fileName);
// saveImage as "webs/<yyyy-MM-dd-hh-mm-ss>.png" at the application's current time.
TARNGUI_EXPORT void saveWebImage(const QImage& image);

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
