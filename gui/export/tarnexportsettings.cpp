/*
 * Gives typed access to a variant map that holds one export setting, and moves such maps to and
 * from the client settings. Getters convert on reading and setters write straight into the map, so
 * no second copy of a value can fall out of step. The static methods wrap or unwrap whole maps:
 * the page's list and the dialog's last setting lie under separate keys, and storing one leaves
 * the other alone.
 */
#include "gui/export/tarnexportsettings.h"

#include "gui/application/tarnclientsettings.h"
#include "platform/core/jivvariantconversions.h"

#include <algorithm>

namespace {

// These spellings are the stored format: changing one makes settings that are already stored read
// as if the entry were missing.
const QString nameKey = QStringLiteral("name");
const QString exportIdKey = QStringLiteral("exportId");
const QString directoryKey = QStringLiteral("directory");
const QString exportTypeKey = QStringLiteral("exportType");
const QString classesKey = QStringLiteral("classes");
const QString storedKey = QStringLiteral("exportSettings");
const QString lastCustomKey = QStringLiteral("exportCustomData");

QString flagKey(TarnExportSettings::Flag flag)
{
    // There is no default label, so a compiler can warn when a new flag has no key here.
    switch (flag) {
    case TarnExportSettings::SavePdf:
        return QStringLiteral("savePDF");
    case TarnExportSettings::SaveCsv:
        return QStringLiteral("saveCSV");
    case TarnExportSettings::Print:
        return QStringLiteral("print");
    case TarnExportSettings::FlipX:
        return QStringLiteral("flipX");
    case TarnExportSettings::FlipY:
        return QStringLiteral("flipY");
    }
    return QString();
}

} // namespace

bool TarnExportSettings::hasName() const
{
    return _map.contains(nameKey);
}

QString TarnExportSettings::name() const
{
    return _map.value(nameKey).toString();
}

void TarnExportSettings::setName(const QString& name)
{
    _map.insert(nameKey, name);
}

void TarnExportSettings::removeName()
{
    // Takes the key out, so that hasName turns false; setting an empty name would leave it true.
    _map.remove(nameKey);
}

int TarnExportSettings::exportId() const
{
    return _map.value(exportIdKey).toInt();
}

void TarnExportSettings::setExportId(int id)
{
    _map.insert(exportIdKey, id);
}

bool TarnExportSettings::hasDirectory() const
{
    // Tests for the key, not for text: the export thread fills in its default folder only when the
    // key is missing.
    return _map.contains(directoryKey);
}

QString TarnExportSettings::directory() const
{
    return _map.value(directoryKey).toString();
}

void TarnExportSettings::setDirectory(const QString& directory)
{
    _map.insert(directoryKey, directory);
}

bool TarnExportSettings::flag(Flag flag) const
{
    return _map.value(flagKey(flag), false).toBool();
}

void TarnExportSettings::setFlag(Flag flag, bool on)
{
    // An off flag is stored as false rather than removed. It reads like a missing one, but the
    // comparison operators look at the maps and see a difference.
    _map.insert(flagKey(flag), on);
}

TarnExportSettings::ExportType TarnExportSettings::exportType() const
{
    // A missing entry converts to 0 and is Manual; a stored 7 becomes Automatic and -3 Manual.
    return ExportType(std::clamp(_map.value(exportTypeKey).toInt(), 0, 1));
}

void TarnExportSettings::setExportType(ExportType type)
{
    _map.insert(exportTypeKey, int(type));
}

QList<int> TarnExportSettings::classes() const
{
    return Jiv::variantsToList<int>(_map.value(classesKey).toList());
}

void TarnExportSettings::setClasses(const QList<int>& classIds)
{
    // The ids are wrapped one by one because the stored form is a list of variants, which
    // classes() turns back into integers.
    QVariantList ids;
    for (const int id : classIds)
        ids.append(id);
    _map.insert(classesKey, ids);
}

QList<TarnExportSettings> TarnExportSettings::stored()
{
    QList<TarnExportSettings> settings;
    // toList() returns a list of its own, so the loop does not depend on the temporary settings
    // object.
    for (const QVariant& entry : TarnClientSettings().value(storedKey).toList())
        settings.append(TarnExportSettings(entry.toMap()));
    return settings;
}

// Replaces the whole stored list; a setting that is not passed in is gone afterwards.
void TarnExportSettings::store(const QList<TarnExportSettings>& settings)
{
    QVariantList list;
    for (const TarnExportSettings& setting : settings)
        list.append(QVariant(setting._map));
    TarnClientSettings().setValue(storedKey, list);
}

TarnExportSettings TarnExportSettings::lastCustom()
{
    return TarnExportSettings(TarnClientSettings().value(lastCustomKey).toMap());
}

void TarnExportSettings::storeLastCustom(const TarnExportSettings& settings)
{
    TarnClientSettings().setValue(lastCustomKey, settings._map);
}
