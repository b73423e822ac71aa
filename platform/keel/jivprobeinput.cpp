/*
 * Looks up the named slot once, in the constructor, and later invokes the stored QMetaMethod for
 * each tapped value. The probe registers itself with the output as a tap and takes itself off
 * again in the destructor. The destructor and outputDeleted() both clear the atomic output
 * pointer, so removeTap() is called only while an output is still recorded.
 */
#include "platform/keel/jivprobeinput.h"

#include "platform/core/jivlog.h"
#include "platform/core/jivvariant.h"

JivProbeInput::JivProbeInput(JivOutputSocket* output, QObject* receiver, const char* slot, Qt::ConnectionType type,
                             QObject* parent)
    : QObject(parent), _output(output), _receiver(receiver), _type(type)
{
    if (receiver && slot) {
        // SLOT() puts a code digit in front of the signature.
        const char* signature = (*slot >= '0' && *slot <= '9') ? slot + 1 : slot;
        // indexOfMethod() compares normalized text, so "sendImage( const JivVariant& )" is looked
        // up as "sendImage(JivVariant)".
        const QByteArray normalized = QMetaObject::normalizedSignature(signature);
        int index = receiver->metaObject()->indexOfMethod(normalized.constData());
        if (index >= 0)
            _method = receiver->metaObject()->method(index);
        else
            jivLog("Jiv", QtWarningMsg, "%s",
                   QStringLiteral("Probe: %1 has no slot %2.")
                       .arg(QString::fromLatin1(receiver->metaObject()->className()), QString::fromLatin1(normalized))
                       .toLocal8Bit()
                       .constData());
    }
    // Comes last, so that the method is resolved before the first tap.
    if (output)
        output->addTap(this);
}

JivProbeInput::~JivProbeInput()
{
    if (JivOutputSocket* output = _output.exchange(nullptr))
        output->removeTap(this);
}

void JivProbeInput::tapped(const JivVariant& value)
{
    QObject* receiver = _receiver.data();
    if (!receiver || !_method.isValid())
        return;
    _method.invoke(receiver, _type, Q_ARG(JivVariant, value));
}

void JivProbeInput::outputDeleted(JivOutputSocket* output)
{
    _output.compare_exchange_strong(output, nullptr);
}
