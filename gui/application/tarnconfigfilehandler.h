/*
 * TarnConfigFileHandler: the client's installation-wide configuration, "config.ini" in
 * the application base path (Qt's INI format), read once.
 *
 * What the file may hold: "plugins" (framework plug-ins loaded at once, names separated
 * by single spaces), "styleSheets" (entries separated by single spaces), "serverAddress"
 * (a fallback engine address), the group [pagesVisibility] (a key set to false hides
 * that page or element) and the group [resourceNames] (page key -> page class name,
 * replacing or adding rows of the default page table). The default page table is what
 * the loaded plug-ins offer (TarnPageManager), asked at every lookup, so that the pages
 * of the plug-ins this file loads are in it. Keys and group names compare
 * exactly, letter case included. Splitting keeps empty pieces: two spaces in a row give
 * an empty name, which the loader is asked for too (and refuses), so that the file means
 * what it says.
 *
 * Life cycle: TarnApplication makes one in its constructor, before it handles the
 * language, the engine address and the connection, so that the classes the plug-ins
 * register exist before anything is created by name; deleted by its destructor. Nothing
 * re-reads or writes the file.
 *
 * Failures: no file means the defaults, silently. A plug-in that cannot be loaded is one
 * critical log line (module "Orvo"); the other names are still loaded. Any other
 * exception of the loader leaves the constructor.
 *
 * Thread safety: built in the GUI thread; afterwards the queries only read.
 */
#ifndef TARNCONFIGFILEHANDLER_H
#define TARNCONFIGFILEHANDLER_H

#include "gui/application/tarngui_global.h"

#include <QMap>
#include <QString>
#include <QStringList>

class TARNGUI_EXPORT TarnConfigFileHandler
{
public:
    TarnConfigFileHandler();
    ~TarnConfigFileHandler();

    // The file that handlers made from now on read: by default (an empty path)
    // "config.ini" in the application base path. A host that offers more than one
    // configuration sets it before it makes TarnApplication.
    static void setFilePath(const QString& path);
    static QString filePath();
    // Why the file at path cannot serve as the configuration, or an empty string: it is
    // not a readable file, it is not in the INI format, or - when it must name something,
    // as a file the operator chose does - it sets none of the keys and groups above. The
    // handler reads whatever it finds; a host checks first, so that a mistaken file is an
    // error and not a client that starts with nothing configured.
    static QString unusableReason(const QString& path, bool mustNameSomething);
    TarnConfigFileHandler(const TarnConfigFileHandler&) = delete;
    TarnConfigFileHandler& operator=(const TarnConfigFileHandler&) = delete;

    // False only when [pagesVisibility] sets the key to false (empty, "0" or "false" in
    // any letter case).
    bool checkVisibility(const QString& key) const;
    // The page class of a page key; an empty string for a key without a row.
    QString resourceName(const QString& key) const;
    // The page classes of all keys, in ascending order of the keys.
    QStringList resourceNames() const;
    QStringList styleSheets() const;
    // Null when the file or the key is missing.
    QString serverAddress() const;

private:
    void read(const QString& path);

    // The default page table with the file's rows over it.
    QMap<QString, QString> pageTable() const;

    QMap<QString, bool> _pagesVisibility;
    // The rows of [resourceNames].
    QMap<QString, QString> _configuredPages;
    QString _strServerAddress;
    QStringList _lstStyleSheets;
};

#endif // TARNCONFIGFILEHANDLER_H
