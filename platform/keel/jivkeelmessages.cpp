/*
 * Builds the translated texts for objects an operation cannot process; a null input gives an empty
 * name.
 */
#include "platform/keel/jivkeelmessages.h"

#include "platform/keel/jivinputsocket.h"

#include <QCoreApplication>

namespace JivKeel {

QString unknownTypeErrorMessage(const JivInputSocket* input)
{
    // The object belongs to the pass running in the calling thread, so the text must be built
    // there.
    const quint32 type = input ? input->firstObject().type() : quint32(0xffffffff);
    return QCoreApplication::translate("Jiv", "Unsupported object of type 0x%1 on input \"%2\".")
        .arg(QString::number(type, 16), input ? input->name() : QString());
}

QString wrongSizeErrorMessage(const JivInputSocket* input, const QString& actual, const QString& expected)
{
    return QCoreApplication::translate("Jiv", "Input \"%1\" has size %2, expected %3.")
        .arg(input ? input->name() : QString(), actual, expected);
}

} // namespace JivKeel
