/*
 * Chooses, checks and reads the INI file that configures the client, then answers lookups from it.
 * The constructor passes the path from filePath() to read(), which loads the plug-ins at once and
 * keeps the other values in members. unusableReason() is a separate check that opens the file
 * itself and touches no handler. Page lookups build their table anew at each call.
 */
#include "gui/application/tarnconfigfilehandler.h"

#include "gui/application/tarnguilog.h"
#include "gui/application/tarnpagemanager.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivengine.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

namespace {

// Single spaces separate; empty pieces stay (an empty value gives one empty piece).
QStringList splitAtSpaces(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

// Returns a reference to a static made at first use, so setFilePath() writes through it and
// filePath() reads the same string.
QString& chosenFilePath()
{
    static QString path;
    return path;
}

} // namespace

void TarnConfigFileHandler::setFilePath(const QString& path)
{
    chosenFilePath() = path;
}

QString TarnConfigFileHandler::filePath()
{
    return chosenFilePath().isEmpty() ? Jiv::applicationBasePath() + QStringLiteral("/config.ini") : chosenFilePath();
}

QString TarnConfigFileHandler::unusableReason(const QString& path, bool mustNameSomething)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("there is no file %1").arg(path);
    if (!info.isFile())
        return QStringLiteral("%1 is not a file").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
    // QSettings takes almost any bytes for INI text; text with NUL bytes or that is not
    // UTF-8 is no configuration anyone wrote.
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion to QString runs the decoder, so it must come before hasError() is asked.
    const QString text = utf8.decode(bytes);
    // NUL is valid UTF-8 and raises no decoder error, so it needs its own test.
    if (bytes.contains('\0') || utf8.hasError())
        return QStringLiteral("%1 is not a configuration file (not text)").arg(path);
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return QStringLiteral("%1 is not a configuration file (not in the INI format)").arg(path);
    if (!mustNameSomething)
        return QString();
    // One key is enough, and only its presence counts: "plugins" with an empty value passes.
    for (const char* key : {"plugins", "styleSheets", "serverAddress"}) {
        if (settings.contains(QLatin1String(key)))
            return QString();
    }
    const QStringList groups = settings.childGroups();
    if (groups.contains(QStringLiteral("pagesVisibility")) || groups.contains(QStringLiteral("resourceNames")))
        return QString();
    return QStringLiteral("%1 names no plug-ins, style sheets, engine address or pages").arg(path);
}

TarnConfigFileHandler::TarnConfigFileHandler()
{
    const QString path = filePath();
    if (QFileInfo::exists(path))
        read(path);
}

TarnConfigFileHandler::~TarnConfigFileHandler() = default;

void TarnConfigFileHandler::read(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);

    // Without this test a missing key would split into one empty piece, and the loader would be
    // asked for a plug-in without a name.
    if (settings.contains(QStringLiteral("plugins"))) {
        for (const QString& name : splitAtSpaces(settings.value(QStringLiteral("plugins")).toString())) {
            try {
                JivEngine::loadPlugin(name);
            } catch (const JivLoadException& e) {
                TarnGui::logCritical(e.message());
            }
        }
    }
    // "a.qss b.qss" gives two entries; a missing key leaves the list empty instead of holding one
    // empty entry.
    if (settings.contains(QStringLiteral("styleSheets")))
        _lstStyleSheets = splitAtSpaces(settings.value(QStringLiteral("styleSheets")).toString());
    if (settings.contains(QStringLiteral("serverAddress")))
        _strServerAddress = settings.value(QStringLiteral("serverAddress")).toString();

    const QStringList groups = settings.childGroups();
    if (groups.contains(QStringLiteral("pagesVisibility"), Qt::CaseSensitive)) {
        settings.beginGroup(QStringLiteral("pagesVisibility"));
        for (const QString& key : settings.childKeys())
            _pagesVisibility.insert(key, settings.value(key, true).toBool());
        // Leaves the group again; otherwise the next beginGroup() would nest and look for
        // "pagesVisibility/resourceNames".
        settings.endGroup();
    }
    if (groups.contains(QStringLiteral("resourceNames"), Qt::CaseSensitive)) {
        settings.beginGroup(QStringLiteral("resourceNames"));
        for (const QString& key : settings.childKeys())
            _configuredPages.insert(key, settings.value(key, QString()).toString());
        settings.endGroup();
    }
}

bool TarnConfigFileHandler::checkVisibility(const QString& key) const
{
    // A key the file does not mention counts as visible.
    return _pagesVisibility.value(key, true);
}

QMap<QString, QString> TarnConfigFileHandler::pageTable() const
{
    QMap<QString, QString> table;
    for (const TarnPageDescriptor& page : TarnPageManager::pages()) {
        if (page.isOffered())
            table.insert(page.key(), QString::fromLatin1(page.className()));
    }
    // Must follow the loop: inserting a map replaces the values of equal keys, so the file's rows
    // win over the plug-ins' defaults. A row here also brings in a page that isOffered() kept out.
    table.insert(_configuredPages);
    return table;
}

QString TarnConfigFileHandler::resourceName(const QString& key) const
{
    return pageTable().value(key, QStringLiteral(""));
}

QStringList TarnConfigFileHandler::resourceNames() const
{
    // Two keys with the same page class give that class twice.
    return pageTable().values();
}

QStringList TarnConfigFileHandler::styleSheets() const
{
    return _lstStyleSheets;
}

QString TarnConfigFileHandler::serverAddress() const
{
    return _strServerAddress;
}
