/*
 * TarnExportSettings: one export setting of product reports, as the export settings page
 * keeps them, the editor and the save dialog make them and the export thread works
 * them: a name, the folder of the files, the outputs (CSV file, PDF file, printed page),
 * the orientation (reversed width or length), the exported classes, and whether it runs
 * by hand or for every finished product.
 *
 * Stored form: a QVariantMap with the keys "name", "exportId", "directory", "saveCSV",
 * "savePDF", "print", "flipX", "flipY", "exportType" (0 by hand, 1 automatic) and
 * "classes" (class ids), spelled here only. A value keeps the map it was made from, keys
 * it does not know included, so that reading and writing it back loses nothing; a
 * missing key reads as its default (false, 0, empty). The list of the page is the
 * client setting "exportSettings", the save dialog's last own setting
 * "exportCustomData" (TarnClientSettings).
 *
 * An implicitly shared value type; any thread.
 */
#ifndef TARNEXPORTSETTINGS_H
#define TARNEXPORTSETTINGS_H

#include "gui/application/tarngui_global.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class TARNGUI_EXPORT TarnExportSettings
{
public:
    enum ExportType { Manual = 0, Automatic = 1 };
    enum Flag { SavePdf, SaveCsv, Print, FlipX, FlipY };

    TarnExportSettings() = default;
    // The stored form converts: callers and stored lists hand maps around.
    TarnExportSettings(const QVariantMap& stored) : _map(stored) {} // NOLINT(google-explicit-constructor)
    QVariantMap toMap() const { return _map; }
    bool operator==(const TarnExportSettings& other) const { return _map == other._map; }
    bool operator!=(const TarnExportSettings& other) const { return _map != other._map; }

    // A setting without a name is shown as "Unknown"; an empty name is a name.
    bool hasName() const;
    QString name() const;
    void setName(const QString& name);
    void removeName();
    int exportId() const;
    void setExportId(int id);
    bool hasDirectory() const;
    QString directory() const;
    void setDirectory(const QString& directory);
    bool flag(Flag flag) const;
    void setFlag(Flag flag, bool on);
    // Stored values beyond the two types count as the nearer one.
    ExportType exportType() const;
    void setExportType(ExportType type);
    QList<int> classes() const;
    void setClasses(const QList<int>& classIds);

    // The page's list; an element that is no map gives a setting of defaults.
    static QList<TarnExportSettings> stored();
    static void store(const QList<TarnExportSettings>& settings);
    // The save dialog's last own setting; none stored gives a setting of defaults.
    static TarnExportSettings lastCustom();
    static void storeLastCustom(const TarnExportSettings& settings);

private:
    QVariantMap _map;
};

#endif // TARNEXPORTSETTINGS_H
