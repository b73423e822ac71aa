/*
 * Collects the bytes of a connection and cuts them into messages, each led by a four-byte
 * little-endian count. append fills the buffer and next moves a read position through it, one
 * message per call, until it returns false. After a refusal next does nothing but throw.
 */
#include "platform/remote/jivremoteframereader.h"

#include "platform/core/jivexception.h"

#include <QtEndian>

JivRemoteFrameReader::JivRemoteFrameReader(qint64 maxFrameBytes) : _maxFrameBytes(maxFrameBytes)
{
}

void JivRemoteFrameReader::append(const QByteArray& bytes)
{
    append(bytes.constData(), bytes.size());
}

void JivRemoteFrameReader::append(const char* data, qint64 size)
{
    // Drop what was consumed before growing, so the buffer holds at most one frame and
    // its byte count.
    if (_position > 0) {
        _buffer.remove(0, _position);
        _position = 0;
    }
    _buffer.append(data, qsizetype(size));
}

bool JivRemoteFrameReader::next(JivRemoteMessage& message)
{
    if (_failed)
        throw JivException(QStringLiteral("The connection's byte stream is no longer in step."));
    const qsizetype available = _buffer.size() - _position;
    if (available < 4)
        return false;
    const quint32 size = qFromLittleEndian<quint32>(_buffer.constData() + _position);
    // Checked before waiting for the payload, so an oversized frame is refused as soon as its
    // count is in.
    if (qint64(size) > _maxFrameBytes) {
        _failed = true;
        throw JivException(QStringLiteral("A frame of %1 bytes exceeds the limit of %2 bytes.").arg(size).arg(_maxFrameBytes));
    }
    // With a count of 10, 14 available bytes are enough and 13 are not; the position stays put
    // until the rest arrives.
    if (available - 4 < qsizetype(size))
        return false;
    const QByteArray payload = _buffer.mid(_position + 4, qsizetype(size));
    _position += 4 + qsizetype(size);
    try {
        message = JivRemoteMessage::decode(payload);
    } catch (...) {
        _failed = true;
        throw;
    }
    return true;
}
