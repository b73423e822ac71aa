/*
 * JivRemoteMessage: one request, reply or signal of the remote-object protocol.
 *
 * A connection carries frames: a uint32 little-endian byte count, then that many bytes of
 * one message written with the archive format (JivGenericOutputArchive, format version 1):
 *   uint8 kind, uint32 id, C string path, C string name, int64 number, values (int32
 *   count, then each value with the QVariant codec of jivcore), QString text, raw bytes
 *   (uint32 count, then the bytes).
 * path names the resource ("/tarn/", "/data/reports/index.txt"), name a property or a
 * normalised method signature; the meaning of number, values, text and bytes depends on
 * the kind (see Kind). Requests that want an answer carry an id above 0; the reply
 * carries the same id. Signals are pushed by the server with id 0.
 *
 * Values are decoded without knowing what they should be; every receiver then checks
 * them against the type it expects (JivRemoteValue). A message that cannot be decoded
 * throws JivException; the receiver closes that one connection.
 *
 * Thread safety: a value type; encode and decode may run in any thread (the codec's
 * registries change only while libraries load).
 */
#ifndef JIVREMOTEMESSAGE_H
#define JIVREMOTEMESSAGE_H

#include "platform/remote/jivremoteglobal.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

struct JIVREMOTE_EXPORT JivRemoteMessage
{
    enum Kind : quint8 {
        Invalid = 0,
        Describe = 1,      // -> Reply: bytes hold the description (JivRemoteDescription)
        Get = 2,           // name: property -> Reply: values[0]
        Set = 3,           // name: property, values[0] -> Reply
        Invoke = 4,        // name: signature, values: arguments -> Reply: values[0] unless void
        Subscribe = 5,     // name: signal signature (no reply)
        Unsubscribe = 6,   // name: signal signature (no reply)
        ReadFile = 7,      // path, number: byte limit (0: none) -> Reply: bytes
        FileExists = 8,    // path -> Reply: number 1 or 0
        Reply = 64,        // the answer to request id
        Error = 65,        // request id failed: text says why
        Signal = 66        // name: signal signature, values: its arguments
    };

    Kind kind = Invalid;
    quint32 id = 0;
    QByteArray path;
    QByteArray name;
    qint64 number = 0;
    QVariantList values;
    QString text;
    QByteArray bytes;

    // The message as one frame, its byte count first.
    QByteArray encodeFrame() const;
    // The frame of the message up to its raw bytes, which the sender writes after it
    // (bytesToFollow of them, in place of bytes): the peer reads one ordinary frame, so a
    // file goes out in pieces without being held whole. Throws JivException when the
    // frame could not count them.
    QByteArray encodeFrameHead(qint64 bytesToFollow) const;
    // The message from a frame's payload (without the byte count). Throws JivException.
    static JivRemoteMessage decode(const QByteArray& payload);

    static bool isRequest(Kind kind) { return kind >= Describe && kind <= FileExists; }
    static bool expectsReply(Kind kind) { return kind != Subscribe && kind != Unsubscribe; }
};

#endif // JIVREMOTEMESSAGE_H
