/*
 * Runs blocking requests on one libcurl easy handle, driven through a multi handle so that the
 * loop in send() regains control between short waits to ask the controller and check the
 * time-outs. libcurl's callbacks write into a Transfer, which fills the Response and, for a kept
 * chunked body, sends the raw bytes through a decoder. After the loop the outcome is sorted in
 * order: cancellation, time-out, a refused body, then libcurl's result code. Both handles live as
 * long as the client, which is what lets connections be reused.
 */
#include "platform/net/jivhttpclient.h"

#include "platform/net/jivprogresscontroller.h"

#include <QElapsedTimer>
#include <QUrl>
#include <curl/curl.h>

#include <limits>
#include <mutex>

namespace {

// How often a running request looks at its controller and its time-outs.
constexpr int sliceMilliseconds = 20;
// Longest chunk-size or trailer line taken from a chunked body.
constexpr qsizetype maxChunkLineLength = 8192;

void initializeCurl()
{
    // curl_global_init is not safe to race with itself; every client comes through here.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool sameName(const QString& name, const char* other)
{
    return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

// The hosts that never go through a proxy: the environment's list and the loopback
// addresses, which a proxy elsewhere could not reach as the caller means them.
QByteArray noProxyList()
{
    // The lower-case variable wins; the upper-case one is read only when that is unset or empty.
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    // libcurl takes "*" as a wildcard only when it is the whole list, so nothing may be appended
    // to it.
    if (list.trimmed() == "*")
        return list;
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.0/8,::1";
}

// A chunked body decoded as it arrives, so that a chunk announced larger than the limit
// fails the request before a byte of it is held.
class ChunkedDecoder
{
public:
    // Ok means that the bytes so far are acceptable, not that the body is complete.
    enum class Result { Ok, TooLarge, Malformed };

    // Takes pieces of any size: state, partial line and remaining count carry over between calls,
    // because pieces need not end where chunks do. "5\r\nhello\r\n0\r\n\r\n" goes through Size,
    // Data with 5 remaining, DataEnd, Size, Trailer and Done, and appends "hello".
    Result feed(const char* data, qsizetype size, QByteArray* out, qint64 limit)
    {
        qsizetype at = 0;
        while (at < size) {
            if (_state == State::Data) {
                // _remaining is above zero whenever the state is Data, so each pass moves forward.
                const qsizetype take = qsizetype(qMin<qint64>(_remaining, size - at));
                out->append(data + at, take);
                _remaining -= take;
                at += take;
                if (_remaining == 0)
                    _state = State::DataEnd;
                continue;
            }
            // Bytes after the end of the trailer are ignored.
            if (_state == State::Done)
                return Result::Ok;
            const char c = data[at++];
            if (c != '\n') {
                // Bounds the buffer when a line end does not come.
                if (_line.size() >= maxChunkLineLength)
                    return Result::Malformed;
                _line.append(c);
                continue;
            }
            // A bare line feed is accepted as a line end too.
            if (_line.endsWith('\r'))
                _line.chop(1);
            const Result result = endLine(out, limit);
            _line.clear();
            if (result != Result::Ok)
                return result;
        }
        return Result::Ok;
    }

private:
    enum class State { Size, Data, DataEnd, Trailer, Done };

    // Interprets one whole line, already without its line end, according to the state, and moves
    // to the next state.
    Result endLine(const QByteArray* out, qint64 limit)
    {
        switch (_state) {
        case State::Size: {
            QByteArray text = _line;
            // A chunk extension is dropped: "1a;name=x" is read as 1a, which is 26 bytes.
            const qsizetype extension = text.indexOf(';');
            if (extension >= 0)
                text.truncate(extension);
            bool ok = false;
            // The conversion fails on empty, non-hexadecimal and overflowing text, but it accepts
            // a minus sign, hence the separate test for negative sizes.
            const qint64 size = text.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return Result::Malformed;
            if (size == 0) {
                _state = State::Trailer;
                return Result::Ok;
            }
            // The limit covers the whole body, not one chunk. With a limit of 100 and 90 bytes
            // held, a chunk of "a" (10) passes and one of "b" (11) is TooLarge. A limit of 0
            // leaves only the largest size qsizetype can express.
            const qint64 room = limit > 0 ? limit - out->size() : std::numeric_limits<qsizetype>::max() - out->size();
            if (size > room)
                return Result::TooLarge;
            _remaining = size;
            _state = State::Data;
            return Result::Ok;
        }
        case State::DataEnd:
            // Only a line end may follow the announced number of bytes; other text means that the
            // size did not match the data.
            if (!_line.isEmpty())
                return Result::Malformed;
            _state = State::Size;
            return Result::Ok;
        // Trailer fields are read and discarded up to the empty line that ends the body.
        case State::Trailer:
            if (_line.isEmpty())
                _state = State::Done;
            return Result::Ok;
        // feed() handles these two states itself and does not call here in them.
        case State::Data:
        case State::Done:
            break;
        }
        return Result::Ok;
    }

    State _state = State::Size;
    QByteArray _line;
    // Bytes of the current chunk still to come.
    qint64 _remaining = 0;
};

} // namespace

// Defined here, so that the header needs no libcurl types.
struct JivHttpClient::Handles
{
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
};

// The state of one request that libcurl's callbacks fill in.
class JivHttpClient::Transfer
{
public:
    Transfer(Response* response, qint64 maxBodyBytes)
        : response(response), maxBodyBytes(maxBodyBytes)
    {
        // Started here, so that elapsed() is valid before the first callback.
        activity.start();
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self)
    {
        static_cast<Transfer*>(self)->header(QByteArray(data, qsizetype(size * count)));
        return size * count;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self)
    {
        // Returning 0 for a piece with data makes libcurl abort with a write error. send() finds
        // the real cause in bodyResult.
        return static_cast<Transfer*>(self)->body(data, qsizetype(size * count)) ? size * count : 0;
    }

    // libcurl also calls this when nothing has moved, so the activity clock restarts only when a
    // counter changes. Otherwise a stalled transfer would not time out.
    static int onProgress(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                          curl_off_t uploaded)
    {
        auto* transfer = static_cast<Transfer*>(self);
        if (downloaded != transfer->downloaded || uploaded != transfer->uploaded)
            transfer->activity.restart();
        transfer->downloaded = downloaded;
        transfer->downloadTotal = downloadTotal;
        transfer->uploaded = uploaded;
        transfer->uploadTotal = uploadTotal;
        return 0;
    }

    // Gives the fraction sent until the upload is complete, then the fraction received, so the
    // value can fall once in between. 50 of 200 bytes sent gives 0.25; -1 stands for an unknown
    // total.
    double progress() const
    {
        if (uploadTotal > 0 && uploaded < uploadTotal)
            return double(uploaded) / double(uploadTotal);
        if (downloadTotal > 0)
            return double(downloaded) / double(downloadTotal);
        return -1.0;
    }

    Response* response;
    const qint64 maxBodyBytes;
    QElapsedTimer activity;
    bool statusLineSeen = false;
    // Set when the final header ends, before the first body byte is looked at.
    bool chunked = false;
    ChunkedDecoder decoder;
    // Why body() refused data; Ok as long as it did not.
    ChunkedDecoder::Result bodyResult = ChunkedDecoder::Result::Ok;
    curl_off_t downloaded = 0;
    curl_off_t downloadTotal = 0;
    curl_off_t uploaded = 0;
    curl_off_t uploadTotal = 0;

private:
    // Gets one line per call, including the status line and the empty line that closes a header
    // block.
    void header(QByteArray line)
    {
        activity.restart();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("HTTP/")) {
            // A new status line: an interim answer's fields are not the final ones.
            statusLineSeen = true;
            response->received = false;
            response->header.clear();
            const QList<QByteArray> parts = line.split(' ');
            response->status = parts.value(1).toInt();
            // The reason is all the text after the second space: "HTTP/1.1 404 Not Found" gives
            // "Not Found". Without a second space the expression yields the whole line, which is
            // why it is cleared below.
            response->reason = QString::fromLatin1(line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1));
            if (parts.size() < 3)
                response->reason.clear();
            return;
        }
        if (line.isEmpty()) {
            // The empty line after an interim 1xx block leaves received false, and the next status
            // line starts over.
            if (response->status >= 200) {
                response->received = true;
                chunked = response->header.value(QStringLiteral("Transfer-Encoding"))
                              .contains(QLatin1String("chunked"), Qt::CaseInsensitive);
            }
            return;
        }
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped.
        if (colon > 0)
            response->header.addValue(QString::fromLatin1(line.left(colon)).trimmed(),
                                      QString::fromLatin1(line.mid(colon + 1)).trimmed());
    }

    bool body(const char* data, qsizetype size)
    {
        activity.restart();
        // Reporting success without storing lets libcurl read the body to its end. In this mode
        // send() leaves the chunk decoding to libcurl.
        if (maxBodyBytes < 0)
            return true;
        if (chunked) {
            bodyResult = decoder.feed(data, size, &response->body, maxBodyBytes);
            return bodyResult == ChunkedDecoder::Result::Ok;
        }
        // Counts bytes as they arrive, which also covers a body without an announced length. A
        // body of exactly the limit is accepted; the piece that would pass it is not appended.
        if (maxBodyBytes > 0 && response->body.size() + size > maxBodyBytes) {
            bodyResult = ChunkedDecoder::Result::TooLarge;
            return false;
        }
        response->body.append(data, size);
        return true;
    }
};

// A 5xx answer is a complete exchange for send(), which leaves failure at None, so the status has
// to be looked at here as well.
bool JivHttpClient::Response::isTransient() const
{
    switch (failure) {
    case Failure::Connect:
    case Failure::TimedOut:
    case Failure::Lost:
        return true;
    case Failure::None:
        return received && status >= 500 && status <= 599;
    default:
        return false;
    }
}

JivHttpClient::JivHttpClient()
    : _handles(std::make_unique<Handles>())
{
    initializeCurl();
    // Either call can return null; send() tests both handles before using them.
    _handles->multi = curl_multi_init();
    _handles->easy = curl_easy_init();
}

JivHttpClient::~JivHttpClient()
{
    // The easy handle goes first. It is no longer attached to the multi handle, because send()
    // removes it before returning.
    curl_easy_cleanup(_handles->easy);
    curl_multi_cleanup(_handles->multi);
}

JivHttpClient::Response JivHttpClient::send(const QByteArray& method, const QString& uri, const JivMimeHeader& header,
                                            const QByteArray& body)
{
    Response response;
    // Returns the response as far as it was filled, so a header that did arrive stays readable
    // beside the failure. Without a final header the status is reset, so that an interim 100 is
    // not taken for the answer.
    auto fail = [&response](Failure failure, const QString& error) {
        if (!response.received)
            response.status = 0;
        response.failure = failure;
        response.error = error;
        return response;
    };
    // Tolerant parsing percent-encodes spaces and control characters, so that no part of
    // the address reaches the request line as raw text.
    const QUrl url(uri, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return fail(Failure::BadRequest, QStringLiteral("not an HTTP address"));
    if (!header.isWellFormed() || method.isEmpty() || method.contains(' ') || method.contains('\n'))
        return fail(Failure::BadRequest, QStringLiteral("malformed request header"));
    if (!_handles->easy || !_handles->multi)
        return fail(Failure::Other, QStringLiteral("no HTTP client"));
    if (_controller && !_controller->canContinue(0.0))
        return fail(Failure::Cancelled, QStringLiteral("cancelled"));

    CURL* easy = _handles->easy;
    // Drops the options of the previous request, such as a HEAD's missing body or a custom method,
    // but leaves open connections alone.
    curl_easy_reset(easy);
    // libcurl is given pointers to transfer and errorText, not copies, so both must outlive the
    // loop below.
    Transfer transfer(&response, _maxBodyBytes);
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toEncoded();
    const QByteArray noProxy = noProxyList();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals, which act on the whole process and do not suit a client
    // used in several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    // At least 1, because libcurl reads 0 as its own default time-out.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, _connectTimeout)));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.constData());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls the progress function only with this option off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    if (_maxBodyBytes >= 0) {
        // The raw chunks come to the decoder above, which knows the limit.
        curl_easy_setopt(easy, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
        // Refuses an announced Content-Length above the limit before the body is read. Chunked
        // bodies announce none and are left to the decoder.
        if (_maxBodyBytes > 0)
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(_maxBodyBytes));
    }

    const bool withoutBody = method == "GET" || method == "HEAD";
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // Setting only the method name to HEAD would leave libcurl waiting for a body that does
        // not come.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        // libcurl does not copy this data, so body must stay unchanged until the transfer ends.
        // The pointer must not be null either, or libcurl would ask its read callback for the
        // data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.isNull() ? "" : body.constData());
        // The explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }

    curl_slist* fields = nullptr;
    bool typeGiven = false;
    for (const JivMimeHeader::Field& field : header.fields()) {
        // libcurl derives these two from the address and the body size.
        if (sameName(field.first, "Host") || sameName(field.first, "Content-Length"))
            continue;
        typeGiven = typeGiven || sameName(field.first, "Content-Type");
        fields = curl_slist_append(fields, (field.first + QLatin1String(": ") + field.second).toLatin1().constData());
    }
    // A body is sent at once, never after a "100 Continue" that costs a round trip.
    fields = curl_slist_append(fields, "Expect:");
    // A name with nothing after the colon removes the field. Without this libcurl would label the
    // body as form data.
    if (!typeGiven && !withoutBody)
        fields = curl_slist_append(fields, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, fields);

    CURLM* multi = _handles->multi;
    curl_multi_add_handle(multi, easy);
    Failure abandoned = Failure::None;
    for (;;) {
        int running = 0;
        // Moves the transfer on without blocking and runs the callbacks. No running transfer means
        // that it finished or failed.
        curl_multi_perform(multi, &running);
        if (running == 0)
            break;
        if (_controller && !_controller->canContinue(transfer.progress())) {
            abandoned = Failure::Cancelled;
            break;
        }
        // Sending is held to the connect time-out, the wait for the answer to the
        // response time-out; either starts again whenever bytes move.
        const bool sent = transfer.uploaded >= curl_off_t(body.size());
        if (transfer.activity.elapsed() > (sent ? _responseTimeout : _connectTimeout)) {
            abandoned = Failure::TimedOut;
            break;
        }
        // Wakes early when the socket has something to do, so the slice bounds the wait for the
        // next controller check without slowing the data.
        curl_multi_poll(multi, nullptr, 0, sliceMilliseconds, nullptr);
    }
    // Stays CURLE_OK for an abandoned transfer, which posts no final message. That is why
    // abandoned is tested before the code is.
    CURLcode code = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            code = message->data.result;
    }
    curl_off_t connectTime = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    // Zero when an open connection was reused.
    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    _connectionsMade += connects;
    // Removing a transfer that has not finished closes its connection.
    curl_multi_remove_handle(multi, easy);
    curl_slist_free_all(fields);

    // A status line proves a connection even where the connect time reads zero.
    const bool connected = connectTime > 0 || transfer.statusLineSeen;
    if (abandoned == Failure::Cancelled)
        return fail(Failure::Cancelled, QStringLiteral("cancelled"));
    // libcurl's own connect time-out arrives as a result code and is reported like one found by
    // the loop.
    if (abandoned == Failure::TimedOut || code == CURLE_OPERATION_TIMEDOUT) {
        if (!connected)
            return fail(Failure::TimedOut, QStringLiteral("no connection within %1 ms").arg(_connectTimeout));
        return fail(Failure::TimedOut, QStringLiteral("no response within %1 ms").arg(_responseTimeout));
    }
    // Tested before the switch, where a body refused by the callback would show only as a write
    // error.
    if (transfer.bodyResult == ChunkedDecoder::Result::TooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return fail(Failure::TooLarge, QStringLiteral("body larger than %1 bytes").arg(_maxBodyBytes));
    if (transfer.bodyResult == ChunkedDecoder::Result::Malformed)
        return fail(Failure::NotHttp, QStringLiteral("bad chunk"));
    // Falls back to the general text for the code when libcurl left no details.
    const QString curlError = QString::fromLocal8Bit(errorText[0] ? errorText : curl_easy_strerror(code));
    switch (code) {
    case CURLE_OK:
        // libcurl can succeed without a final header having come, for example after interim
        // answers only.
        if (!response.received)
            return fail(Failure::Lost, QStringLiteral("connection closed within the response header"));
        return response;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return fail(Failure::Connect, curlError);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
        return fail(Failure::NotHttp, QStringLiteral("not an HTTP response"));
    case CURLE_OUT_OF_MEMORY:
        // What libcurl answers to a header line beyond its bound.
        if (transfer.statusLineSeen && !response.received)
            return fail(Failure::NotHttp, QStringLiteral("response header too long"));
        return fail(Failure::Other, curlError);
    case CURLE_GOT_NOTHING:
        // libcurl hands over whole header lines only: nothing and a part of the status
        // line look the same.
        return fail(Failure::Lost, QStringLiteral("connection closed within the response header"));
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        // Before the header is complete the message is fixed; after that the body was cut off and
        // libcurl's own text tells more.
        if (transfer.statusLineSeen && !response.received)
            return fail(Failure::Lost, QStringLiteral("connection closed within the response header"));
        return fail(Failure::Lost, curlError);
    default:
        return fail(Failure::Other, curlError);
    }
}
