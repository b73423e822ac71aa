/*
 * JivRemoteFrameReader: cuts the byte stream of one connection into messages.
 *
 * Bytes arrive in pieces of any size (append); next() hands out each complete message in
 * order. A frame whose byte count exceeds the reader's limit is refused before its bytes
 * are buffered, so a peer cannot make the reader hold more than one limit's worth. Any
 * refusal (too large a frame, a message that does not decode) throws JivException and
 * leaves the reader failed: the connection it reads is closed by its owner.
 *
 * Thread safety: none; one reader belongs to one connection in its I/O thread.
 */
#ifndef JIVREMOTEFRAMEREADER_H
#define JIVREMOTEFRAMEREADER_H

#include "platform/remote/jivremoteglobal.h"
#include "platform/remote/jivremotemessage.h"

#include <QByteArray>

class JIVREMOTE_EXPORT JivRemoteFrameReader
{
public:
    explicit JivRemoteFrameReader(qint64 maxFrameBytes);

    void append(const QByteArray& bytes);
    void append(const char* data, qint64 size);
    // The next complete message into message: false when no complete frame is buffered.
    bool next(JivRemoteMessage& message);
    // Bytes buffered that are not yet a complete frame.
    qint64 bufferedBytes() const { return _buffer.size() - _position; }
    qint64 maxFrameBytes() const { return _maxFrameBytes; }

private:
    qint64 _maxFrameBytes;
    QByteArray _buffer;
    qsizetype _position = 0;
    bool _failed = false;
};

#endif // JIVREMOTEFRAMEREADER_H
