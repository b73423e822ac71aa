/*
 * Looks a queue up in CUPS by name and turns what it finds into a reason text, where an empty
 * string means that no obstacle was found.
 */
#include "gui/export/tarnprintqueue.h"

#include <cups/cups.h>

#include <memory>

namespace {

// IPP's "printer-state" value of a stopped queue.
constexpr int stoppedState = 5;

struct DestDeleter
{
    // cupsGetNamedDest() hands over a single destination, hence the count of 1 when it is freed.
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

} // namespace

QString TarnPrintQueue::unavailableReason(const QString& printerName)
{
    if (printerName.isEmpty())
        return QStringLiteral("no default printer");
    const QByteArray name = printerName.toLocal8Bit();
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest)
        return QStringLiteral("printer %1: %2").arg(printerName, QString::fromLocal8Bit(cupsLastErrorString()));
    // An option the queue does not report comes back as null and is no reason to refuse the page.
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && qstrcmp(accepting, "false") == 0)
        return QStringLiteral("printer %1 does not accept jobs").arg(printerName);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    if (state && QByteArray(state).toInt() == stoppedState)
        return QStringLiteral("printer %1 is stopped").arg(printerName);
    return QString();
}

QString TarnPrintQueue::lastRequestError()
{
    // IPP has several success codes up to this one, such as accepted with some attributes ignored,
    // so a test for the plain OK status alone would report errors that are none.
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return QString();
    return QString::fromLocal8Bit(cupsLastErrorString());
}
