/*
 * Tells storage addresses apart by their prefix; reportFolder() asks kind() before it cuts the
 * prefix off, and ofReportFolder() puts the same prefix in front, so the two reverse each other.
 */
#include "core/tarnstorageaddress.h"

namespace {
const QLatin1String reportFilesPrefix("file://");
} // namespace

TarnStorageAddress::Kind TarnStorageAddress::kind(const QString& address)
{
    if (address.isEmpty())
        return None;
    return address.startsWith(reportFilesPrefix, Qt::CaseSensitive) ? ReportFiles : Database;
}

QString TarnStorageAddress::reportFolder(const QString& address)
{
    return kind(address) == ReportFiles ? address.mid(reportFilesPrefix.size()) : QString();
}

QString TarnStorageAddress::ofReportFolder(const QString& folder)
{
    return reportFilesPrefix + folder;
}
