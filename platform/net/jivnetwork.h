/*
 * JivNetwork: reading a whole file from wherever an address points.
 *
 * Address kinds:
 *   a local path              "/data/images/2405/…/17.png" (relative paths are relative
 *                             to the working folder)
 *   "file://" + path          everything after the first seven characters is the path,
 *                             taken as it is (not parsed as a URL, so it may be relative)
 *   "http://…", "https://…"   an HTTP/1.1 GET (JivHttpClient); redirects are not followed, any status
 *                             outside 200 to 299 is a failure; https verifies the peer
 *   "tcp://host:port/…"       a file an engine server serves ("/data/reports/…"; see
 *                             JivRemoteFileAccess)
 * Any other "scheme://" address is refused.
 *
 * Limits: at most maxBytes bytes are accepted (0: no limit); a larger file fails as a
 * whole, it is never cut short silently. Network reads time out after 5 seconds of
 * connecting or of waiting for data. Every failure throws JivException whose message
 * names the address; nothing is written to the device unless the whole file was read
 * (network) or, for local files, the failure came while reading.
 *
 * Blocking: the read runs synchronously in the calling thread and needs no event loop
 * (the lazy read of a defect picture runs in the GUI thread). No state is shared between
 * calls, so any thread may call at any time.
 */
#ifndef JIVNETWORK_H
#define JIVNETWORK_H

#include "platform/net/jivmimeheader.h"
#include "platform/net/jivnetglobal.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class JivProgressController;

namespace JivNetwork {

// The byte limit that readers use unless they name their own: 2 MiB.
constexpr qint64 defaultMaxBytes = 2097152;
// Connect and response time-out of network reads.
constexpr int timeoutMilliseconds = 5000;

// Reads the file at address and writes it to device (open for writing). The controller,
// when given, may abandon the transfer; request holds extra header fields for network
// reads and response, when given, receives the response's header fields. attempts is the
// number of tries of a network read that fails to connect, times out or loses its
// connection (at least one). Returns the number of bytes written.
JIVNET_EXPORT qint64 readFile(const QString& address, QIODevice* device, qint64 maxBytes = defaultMaxBytes,
                              JivProgressController* controller = nullptr,
                              const JivMimeHeader& request = JivMimeHeader(), JivMimeHeader* response = nullptr,
                              int attempts = 1);

// The file's bytes.
JIVNET_EXPORT QByteArray readFile(const QString& address, qint64 maxBytes = defaultMaxBytes);
// So that readFile(address, 0) means "no limit" rather than a null device.
inline QByteArray readFile(const QString& address, int maxBytes)
{
    return readFile(address, qint64(maxBytes));
}

} // namespace JivNetwork

#endif // JIVNETWORK_H
