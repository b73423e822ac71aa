/*
 * Converts messages to length-prefixed frames and back. The fields carry no tags, so encodeFrame
 * and decode must write and read them in the same order. encodeFrameHead builds on encodeFrame and
 * relies on the raw bytes coming last, while decode takes the payload without the leading count.
 */
#include "platform/remote/jivremotemessage.h"

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivqvariantserialization.h"

#include <QtEndian>
#include <limits>

namespace {

// The kinds have a gap: 1 to 8 and 64 to 66 pass, while 0, 9 to 63 and anything above 66 are
// refused.
bool isKnownKind(quint8 kind)
{
    return (kind >= JivRemoteMessage::Describe && kind <= JivRemoteMessage::FileExists)
        || (kind >= JivRemoteMessage::Reply && kind <= JivRemoteMessage::Signal);
}

} // namespace

QByteArray JivRemoteMessage::encodeFrame() const
{
    // Four bytes are held for the count, which is known only once the archive has written the
    // payload behind them.
    QByteArray frame(4, '\0');
    {
        JivGenericOutputArchive archive(&frame);
        archive.writeUInt8(kind);
        archive.writeUInt32(id);
        archive.writeCString(path);
        archive.writeCString(name);
        archive.writeInt64(number);
        JivSerialization::save(archive, values, 0, jivRemoteLogModule);
        archive.writeString(text);
        archive.writeUInt32(quint32(bytes.size()));
        archive.writeBytes(bytes.constData(), bytes.size());
    }
    qToLittleEndian(quint32(frame.size() - 4), frame.data());
    return frame;
}

QByteArray JivRemoteMessage::encodeFrameHead(qint64 bytesToFollow) const
{
    JivRemoteMessage head = *this;
    // Without raw bytes the encoded frame ends in a zero count, whose four bytes are overwritten
    // below.
    head.bytes.clear();
    QByteArray frame = head.encodeFrame();
    // The raw bytes' count is the message's last field.
    const qint64 payload = frame.size() - 4 + bytesToFollow;
    if (bytesToFollow < 0 || payload > qint64(std::numeric_limits<quint32>::max()))
        throw JivException(QStringLiteral("A message cannot carry %1 bytes.").arg(bytesToFollow), QStringLiteral("JivRemoteMessage"));
    // A head of 60 bytes with 1000 to follow gets a frame count of 60 - 4 + 1000 = 1056 and a last
    // field of 1000.
    qToLittleEndian(quint32(payload), frame.data());
    qToLittleEndian(quint32(bytesToFollow), frame.data() + frame.size() - 4);
    return frame;
}

JivRemoteMessage JivRemoteMessage::decode(const QByteArray& payload)
{
    JivRemoteMessage message;
    try {
        JivGenericInputArchive archive(payload);
        const quint8 kind = archive.readUInt8();
        if (!isKnownKind(kind))
            throw JivException(QStringLiteral("Unknown message kind %1.").arg(kind));
        message.kind = Kind(kind);
        message.id = archive.readUInt32();
        message.path = archive.readCString();
        message.name = archive.readCString();
        message.number = archive.readInt64();
        JivSerialization::load(archive, message.values, 0, jivRemoteLogModule);
        message.text = archive.readString();
        const quint32 size = archive.readUInt32();
        // The count comes from the peer, so it is checked before it sizes the buffer.
        archive.checkCount(size, 1, "JivRemoteMessage", __LINE__);
        message.bytes.resize(qsizetype(size));
        archive.readBytes(message.bytes.data(), size);
        // Leftover bytes mean that the frame's count and its fields disagree, so the message is
        // refused rather than accepted in part.
        if (archive.bytesLeft() != 0)
            throw JivException(QStringLiteral("%1 bytes after the end of a message.").arg(archive.bytesLeft()));
    } catch (const JivException& e) {
        throw JivException(QStringLiteral("Malformed message: %1").arg(e.message()), QStringLiteral("JivRemoteMessage"));
    }
    return message;
}
