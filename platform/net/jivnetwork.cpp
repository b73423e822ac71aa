#include "platform/net/jivnetwork.h"

#include "platform/net/jivremotefileaccess.h"
#include "platform/remote/jivremoteaddress.h"

#include "platform/core/jivexception.h"
#include "platform/net/jivprogresscontroller.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <limits>
#include <memory>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("JivNetwork", text);
}

constexpr qint64 chunkSize = 65536;
constexpr qint64 maxLineLength = 8192;
constexpr int maxHeaderFields = 128;

// A failure of the connection itself (refused, timed out, lost), which another attempt
// may overcome; every other failure is final.
class TransportFailure : public JivException
{
public:
    using JivException::JivException;
};

[[noreturn]] void throwTooLarge(const QString& address, qint64 maxBytes)
{
    throw JivException(tr("%1 is larger than %2 bytes.").arg(address).arg(maxBytes));
}

void askController(const JivProgressController* controller, const QString& address, qint64 done, qint64 total)
{
    if (controller && !controller->canContinue(total > 0 ? double(done) / double(total) : -1.0))
        throw JivException(tr("Reading %1 was cancelled.").arg(address));
}

void writeAll(QIODevice* device, const QString& address, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 written = device->write(data + done, size - done);
        if (written <= 0)
            throw JivException(tr("Could not store %1: %2").arg(address, device->errorString()));
        done += written;
    }
}

qint64 readLocal(const QString& address, const QString& path, QIODevice* device, qint64 maxBytes,
                 const JivProgressController* controller)
{
    if (QFileInfo(path).isDir())
        throw JivException(tr("Could not open %1: it is a folder.").arg(address));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw JivException(tr("Could not open %1: %2").arg(address, file.errorString()));
    const qint64 total = file.isSequential() ? -1 : file.size();
    if (maxBytes > 0 && total > maxBytes)
        throwTooLarge(address, maxBytes);

    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunkSize);
        if (got < 0)
            throw JivException(tr("Could not read %1: %2").arg(address, file.errorString()));
        if (got == 0)
            break;
        // A file that grows while it is read is still held to the limit.
        if (maxBytes > 0 && done + got > maxBytes)
            throwTooLarge(address, maxBytes);
        writeAll(device, address, chunk.constData(), got);
        done += got;
        askController(controller, address, done, total);
    }
    return done;
}

// One HTTP/1.1 GET over a blocking socket. The body is collected in memory (bounded by
// the limit) and handed over only when it is complete.
class HttpGet
{
public:
    HttpGet(const QString& address, const QUrl& url, qint64 maxBytes, const JivProgressController* controller)
        : _address(address), _url(url), _maxBytes(maxBytes), _controller(controller)
    {
    }

    QByteArray run(const JivMimeHeader& request, JivMimeHeader* response)
    {
        connectToServer();
        sendRequest(request);
        const int status = readStatusLine();
        JivMimeHeader header = readHeaderFields();
        if (response)
            *response = header;
        if (status < 200 || status > 299)
            throw JivException(tr("Could not read %1: the server answered %2 %3.").arg(_address).arg(status).arg(_reason));
        if (status == 204)
            return QByteArray();
        if (header.value(QStringLiteral("Transfer-Encoding")).contains(QLatin1String("chunked"), Qt::CaseInsensitive))
            return readChunkedBody();
        if (header.hasValue(QStringLiteral("Content-Length"))) {
            bool ok = false;
            const qint64 length = header.value(QStringLiteral("Content-Length")).trimmed().toLongLong(&ok);
            if (!ok || length < 0)
                throw JivException(tr("Could not read %1: the server sent a bad length.").arg(_address));
            return readBody(length);
        }
        return readBody(-1);
    }

private:
    [[noreturn]] void lost() const
    {
        if (_socket && _socket->error() == QAbstractSocket::SocketTimeoutError)
            throw TransportFailure(tr("Could not read %1: the server did not answer in time.").arg(_address));
        throw TransportFailure(tr("Could not read %1: %2").arg(_address, _socket ? _socket->errorString() : QString()));
    }

    void connectToServer()
    {
        const bool secure = _url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        const quint16 port = quint16(_url.port(secure ? 443 : 80));
        if (secure) {
            if (!QSslSocket::supportsSsl())
                throw JivException(tr("Could not read %1: secure connections are not available.").arg(_address));
            auto socket = std::make_unique<QSslSocket>();
            socket->connectToHostEncrypted(_url.host(), port);
            if (!socket->waitForEncrypted(JivNetwork::timeoutMilliseconds)) {
                _socket = std::move(socket);
                lost();
            }
            _socket = std::move(socket);
        } else {
            _socket = std::make_unique<QTcpSocket>();
            _socket->connectToHost(_url.host(), port);
            if (!_socket->waitForConnected(JivNetwork::timeoutMilliseconds))
                lost();
        }
    }

    void sendRequest(const JivMimeHeader& request)
    {
        if (!request.isWellFormed())
            throw JivException(tr("Could not read %1: a request header field is malformed.").arg(_address));
        QByteArray target = _url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (_url.hasQuery())
            target += '?' + _url.query(QUrl::FullyEncoded).toLatin1();
        QByteArray host = _url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';
        if (_url.port() >= 0)
            host += ':' + QByteArray::number(_url.port());

        QByteArray text = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        if (!request.hasValue(QStringLiteral("Connection")))
            text += "Connection: close\r\n";
        for (const JivMimeHeader::Field& field : request.fields())
            text += field.first.toUtf8() + ": " + field.second.toUtf8() + "\r\n";
        text += "\r\n";

        qint64 done = 0;
        while (done < text.size()) {
            const qint64 written = _socket->write(text.constData() + done, text.size() - done);
            if (written < 0)
                lost();
            done += written;
        }
        while (_socket->bytesToWrite() > 0) {
            if (!_socket->waitForBytesWritten(JivNetwork::timeoutMilliseconds))
                lost();
        }
    }

    // Waits for bytes beyond those already buffered; false at the end of the stream.
    bool waitForMore()
    {
        if (_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        if (_socket->waitForReadyRead(JivNetwork::timeoutMilliseconds))
            return true;
        if (_socket->error() == QAbstractSocket::SocketTimeoutError)
            lost();
        return false;
    }

    // True when data is there to read; false at the end of the stream.
    bool waitForData() { return _socket->bytesAvailable() > 0 || waitForMore(); }

    QByteArray readLine()
    {
        while (!_socket->canReadLine()) {
            if (_socket->bytesAvailable() > maxLineLength)
                throw JivException(tr("Could not read %1: the server sent an overlong line.").arg(_address));
            if (!waitForMore())
                lost();
        }
        QByteArray line = _socket->readLine(maxLineLength + 2);
        if (!line.endsWith('\n'))
            throw JivException(tr("Could not read %1: the server sent an overlong line.").arg(_address));
        line.chop(line.endsWith("\r\n") ? 2 : 1);
        return line;
    }

    int readStatusLine()
    {
        static const QRegularExpression statusLine(QStringLiteral("^HTTP/1\\.[01] ([0-9]{3})(?: (.*))?$"));
        const QRegularExpressionMatch match = statusLine.match(QString::fromLatin1(readLine()));
        if (!match.hasMatch())
            throw JivException(tr("Could not read %1: the answer is not HTTP.").arg(_address));
        _reason = match.captured(2);
        return match.captured(1).toInt();
    }

    JivMimeHeader readHeaderFields()
    {
        JivMimeHeader header;
        for (int count = 0;; ++count) {
            const QByteArray line = readLine();
            if (line.isEmpty())
                return header;
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0 || count >= maxHeaderFields)
                throw JivException(tr("Could not read %1: the server sent a malformed header.").arg(_address));
            header.addValue(QString::fromLatin1(line.left(colon)).trimmed(),
                            QString::fromLatin1(line.mid(colon + 1)).trimmed());
        }
    }

    void checkLimit(qint64 size) const
    {
        if (_maxBytes > 0 && size > _maxBytes)
            throwTooLarge(_address, _maxBytes);
    }

    // length -1: up to the end of the stream.
    QByteArray readBody(qint64 length)
    {
        if (length >= 0)
            checkLimit(length);
        QByteArray body;
        if (length > 0)
            body.reserve(qsizetype(length));
        while (length < 0 || body.size() < length) {
            if (!waitForData()) {
                if (length < 0)
                    break;
                lost();
            }
            const qint64 wanted = length < 0 ? chunkSize : qMin(chunkSize, length - body.size());
            const QByteArray part = _socket->read(wanted);
            checkLimit(body.size() + part.size());
            body += part;
            askController(_controller, _address, body.size(), length);
        }
        return body;
    }

    QByteArray readExactly(qint64 size)
    {
        QByteArray data;
        while (data.size() < size) {
            if (!waitForData())
                lost();
            data += _socket->read(size - data.size());
        }
        return data;
    }

    QByteArray readChunkedBody()
    {
        QByteArray body;
        for (;;) {
            QByteArray sizeLine = readLine();
            const qsizetype extension = sizeLine.indexOf(';');
            if (extension >= 0)
                sizeLine.truncate(extension);
            bool ok = false;
            const qint64 size = sizeLine.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                throw JivException(tr("Could not read %1: the server sent a bad chunk.").arg(_address));
            if (size == 0)
                break;
            // Checked before anything of the chunk is held, so a huge size costs nothing.
            if (_maxBytes > 0 ? size > _maxBytes - body.size() : size > std::numeric_limits<qsizetype>::max() - body.size())
                throwTooLarge(_address, _maxBytes);
            body += readExactly(size);
            if (!readLine().isEmpty())
                throw JivException(tr("Could not read %1: the server sent a bad chunk.").arg(_address));
            askController(_controller, _address, body.size(), -1);
        }
        while (!readLine().isEmpty()) {
            // Trailer fields carry nothing the reader needs.
        }
        return body;
    }

    QString _address;
    QUrl _url;
    qint64 _maxBytes;
    const JivProgressController* _controller;
    std::unique_ptr<QTcpSocket> _socket;
    QString _reason;
};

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
        throw JivException(tr("Could not read %1: no device to store it in.").arg(address));
    if (maxBytes < 0)
        maxBytes = 0;

    if (hasScheme(address, QLatin1String("file://")))
        return readLocal(address, address.mid(7), device, maxBytes, controller);

    if (hasScheme(address, QLatin1String("http://")) || hasScheme(address, QLatin1String("https://"))) {
        // Tolerant parsing percent-encodes spaces and control characters, so that no part of
        // the address can reach the request as raw text.
        const QUrl url(address, QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty())
            throw JivException(tr("Could not read %1: the address is malformed.").arg(address));
        for (int attempt = 1;; ++attempt) {
            try {
                const QByteArray body = HttpGet(address, url, maxBytes, controller).run(request, response);
                writeAll(device, address, body.constData(), body.size());
                return body.size();
            } catch (const TransportFailure& failure) {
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
        throw JivException(tr("Could not read %1: addresses of this kind are not supported.").arg(address));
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
