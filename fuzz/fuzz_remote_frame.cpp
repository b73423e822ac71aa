// libFuzzer target of the remote-object wire: what a peer's bytes reach before anything
// trusts them.
//
// The first byte says where the stream is cut into two deliveries (frames arrive in
// pieces); the rest is the stream. Every message the frame reader hands out is checked
// as its receiver would: request values against a few declared types, and a reply's
// bytes as an object description, from which a meta-object is built. Reading may succeed
// or end in a JivException; anything else (a crash, a sanitizer report, a leak, another
// exception, a hang) is a finding.

#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivvariant.h"
#include "platform/remote/jivremotedescription.h"
#include "platform/remote/jivremoteframereader.h"
#include "platform/remote/jivremotemessage.h"
#include "platform/remote/jivremotevalue.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkAsReceiver(const JivRemoteMessage& message)
{
    static const QMetaType expected[] = {QMetaType::fromType<int>(), QMetaType::fromType<QString>(),
                                         QMetaType::fromType<QDateTime>(), QMetaType::fromType<JivVariant>(),
                                         QMetaType::fromType<QVariantList>(), QMetaType::fromType<bool>()};
    int i = 0;
    for (QVariant value : message.values) {
        try {
            JivRemoteValue::check(value, expected[i++ % std::size(expected)], "value");
        } catch (const JivException&) {
        }
    }
    if (message.kind == JivRemoteMessage::Reply && !message.bytes.isEmpty()) {
        const JivRemoteDescription description = JivRemoteDescription::decode(message.bytes);
        QMetaObject* meta = description.buildMetaObject(&QObject::staticMetaObject);
        for (int m = meta->methodOffset(); m < meta->methodCount(); ++m)
            (void)meta->method(m).parameterCount();
        std::free(meta);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        Jiv::setLogSink([](const Jiv::LogRecord&) {});
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype cut = qMin<qsizetype>(data[0], stream.size());
    JivRemoteFrameReader reader(1 << 20);
    try {
        JivRemoteMessage message;
        reader.append(stream.left(cut));
        while (reader.next(message))
            checkAsReceiver(message);
        reader.append(stream.mid(cut));
        while (reader.next(message))
            checkAsReceiver(message);
    } catch (const JivException&) {
    }
    return 0;
}
