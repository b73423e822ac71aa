/*
 * Picks a reader by the prefix of the address and delivers the file's bytes to a device or a byte
 * array. Local files are streamed in chunks, so the device may already hold part of a file when a
 * read fails; HTTP and engine-server bodies are gathered in memory and written only once complete.
 * Failures are exceptions, and their type decides what follows: a TransportFailure lets readFile
 * try again, while a plain JivException ends the call.
 */
#include "platform/net/jivnetwork.h"

#include "platform/net/jivremotefileaccess.h"
#include "platform/remote/jivremoteaddress.h"

#include "platform/core/jivexception.h"
#include "platform/net/jivhttpclient.h"
#include "platform/net/jivprogresscontroller.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The texts of this file are the network layer's, in its context (a namespace has no
// NetworkTexts::tr() of its own, and lupdate finds the texts of a class).
class NetworkTexts
{
    Q_DECLARE_TR_FUNCTIONS(JivNetwork)
};

constexpr qint64 chunkSize = 65536;

// A failure of the connection itself (refused, timed out, lost), which another attempt
// may overcome; every other failure is final.
class TransportFailure : public JivException
{
public:
    using JivException::JivException;
};

[[noreturn]] void throwTooLarge(const QString& address, qint64 maxBytes)
{
    throw JivException(NetworkTexts::tr("%1 is larger than %2 bytes.").arg(address).arg(maxBytes));
}

// Without a controller nothing is cancelled. An unknown or zero total is passed on as -1.0, which
// also avoids a division by zero.
void askController(const JivProgressController* controller, const QString& address, qint64 done, qint64 total)
{
    if (controller && !controller->canContinue(total > 0 ? double(done) / double(total) : -1.0))
        throw JivException(NetworkTexts::tr("Reading %1 was cancelled.").arg(address));
}

void writeAll(QIODevice* device, const QString& address, const char* data, qint64 size)
{
    qint64 done = 0;
    // A device may take fewer bytes than offered, so the loop goes on from done. Zero written
    // counts as a failure, since a device that accepts nothing would otherwise keep the loop
    // running forever.
    while (done < size) {
        const qint64 written = device->write(data + done, size - done);
        if (written <= 0)
            throw JivException(NetworkTexts::tr("Could not store %1: %2").arg(address, device->errorString()));
        done += written;
    }
}

qint64 readLocal(const QString& address, const QString& path, QIODevice* device, qint64 maxBytes,
                 const JivProgressController* controller)
{
    if (QFileInfo(path).isDir())
        throw JivException(NetworkTexts::tr("Could not open %1: it is a folder.").arg(address));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw JivException(NetworkTexts::tr("Could not open %1: %2").arg(address, file.errorString()));
    // A sequential file such as a pipe has no known size: -1 passes the check below, and the limit
    // is then enforced chunk by chunk.
    const qint64 total = file.isSequential() ? -1 : file.size();
    if (maxBytes > 0 && total > maxBytes)
        throwTooLarge(address, maxBytes);

    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunkSize);
        if (got < 0)
            throw JivException(NetworkTexts::tr("Could not read %1: %2").arg(address, file.errorString()));
        if (got == 0)
            break;
        // A file that grows while it is read is still held to the limit.
        if (maxBytes > 0 && done + got > maxBytes)
            throwTooLarge(address, maxBytes);
        // Written only after the limit check, so the device never receives more than maxBytes.
        // With a limit of 100000 and a file that grows from 90000 to 131072 bytes, the first 65536
        // are stored and the second chunk throws.
        writeAll(device, address, chunk.constData(), got);
        done += got;
        // A file of 100000 bytes asks twice, with about 0.66 after 65536 bytes and with 1.0 at the
        // end; a refusal at the last call still fails the read.
        askController(controller, address, done, total);
    }
    return done;
}

// One GET on its own client: no state is shared between calls. The body is collected
// in memory (bounded by the limit) and handed over only when it is complete.
QByteArray httpGet(const QString& address, qint64 maxBytes, const JivProgressController* controller,
                   const JivMimeHeader& request, JivMimeHeader* responseHeader)
{
    JivHttpClient client;
    client.setConnectTimeout(JivNetwork::timeoutMilliseconds);
    client.setResponseTimeout(JivNetwork::timeoutMilliseconds);
    client.setMaxBodyBytes(maxBytes);
    client.setController(controller);
    const JivHttpClient::Response response = client.send("GET", address, request);
    // Copied before the failure and status checks, so the caller also gets the header of an answer
    // such as 404 that ends in an exception.
    if (response.received && responseHeader)
        *responseHeader = response.header;
    switch (response.failure) {
    case JivHttpClient::Failure::None:
        break;
    case JivHttpClient::Failure::BadRequest:
        // The client reports one failure for a bad header and a bad address alike; testing the
        // header again tells which one to name.
        if (!request.isWellFormed())
            throw JivException(NetworkTexts::tr("Could not read %1: a request header field is malformed.").arg(address));
        throw JivException(NetworkTexts::tr("Could not read %1: the address is malformed.").arg(address));
    case JivHttpClient::Failure::TimedOut:
        // Time-outs, failed connections and lost ones are thrown as TransportFailure, hence they
        // are what readFile repeats.
        throw TransportFailure(NetworkTexts::tr("Could not read %1: the server did not answer in time.").arg(address));
    case JivHttpClient::Failure::Connect:
    case JivHttpClient::Failure::Lost:
        throw TransportFailure(NetworkTexts::tr("Could not read %1: %2").arg(address, response.error));
    case JivHttpClient::Failure::NotHttp:
        if (response.error == QLatin1String("bad chunk"))
            throw JivException(NetworkTexts::tr("Could not read %1: the server sent a bad chunk.").arg(address));
        throw JivException(NetworkTexts::tr("Could not read %1: the answer is not HTTP.").arg(address));
    case JivHttpClient::Failure::TooLarge:
        throwTooLarge(address, maxBytes);
    case JivHttpClient::Failure::Cancelled:
        throw JivException(NetworkTexts::tr("Reading %1 was cancelled.").arg(address));
    case JivHttpClient::Failure::Other:
        throw JivException(NetworkTexts::tr("Could not read %1: %2").arg(address, response.error));
    }
    if (response.status < 200 || response.status > 299)
        throw JivException(
            NetworkTexts::tr("Could not read %1: the server answered %2 %3.").arg(address).arg(response.status).arg(response.reason));
    return response.body;
}

bool hasScheme(const QString& address, QLatin1String scheme)
{
    return address.startsWith(scheme, Qt::CaseInsensitive);
}

} // namespace

namespace JivNetwork {

qint64 readFile(const QString& address, QIODevice* device, qint64 maxBytes, JivProgressController* controller,
                const JivMimeHeader& request, JivMimeHeader* response, int attempts)
{
    if (!device || !device->isWritable())
        throw JivException(NetworkTexts::tr("Could not read %1: no device to store it in.").arg(address));
    // The limit checks test for maxBytes > 0, so a negative limit means no limit, like 0.
    if (maxBytes < 0)
        maxBytes = 0;

    if (hasScheme(address, QLatin1String("file://")))
        return readLocal(address, address.mid(7), device, maxBytes, controller);

    if (hasScheme(address, QLatin1String("http://")) || hasScheme(address, QLatin1String("https://"))) {
        // Tolerant parsing percent-encodes spaces and control characters, so that no part of
        // the address can reach the request as raw text.
        const QUrl url(address, QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty())
            throw JivException(NetworkTexts::tr("Could not read %1: the address is malformed.").arg(address));
        for (int attempt = 1;; ++attempt) {
            try {
                const QByteArray body = httpGet(address, maxBytes, controller, request, response);
                // A failed write throws a plain JivException, which the catch below does not take,
                // so the body is never written a second time.
                writeAll(device, address, body.constData(), body.size());
                return body.size();
            } catch (const TransportFailure& failure) {
                // With attempts at 3, the first two failures are dropped and the third leaves as a
                // plain JivException with its message and location kept. A value of 0 or less
                // still makes one try.
                if (attempt >= attempts)
                    throw JivException(failure.message(), failure.location());
            }
        }
    }

    if (JivRemoteAddress::isRemote(address)) {
        const QByteArray body = JivRemoteFileAccess::read(address, maxBytes);
        writeAll(device, address, body.constData(), body.size());
        return body.size();
    }

    static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (otherScheme.match(address).hasMatch())
        throw JivException(NetworkTexts::tr("Could not read %1: addresses of this kind are not supported.").arg(address));
    return readLocal(address, address, device, maxBytes, controller);
}

QByteArray readFile(const QString& address, qint64 maxBytes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    readFile(address, &buffer, maxBytes);
    buffer.close();
    return bytes;
}

} // namespace JivNetwork
