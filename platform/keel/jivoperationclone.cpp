// JivOperation::clone(): a copy through the archive form, so that whatever an archive
// keeps of an operation (class, properties, inner graph, driver) is what a clone has.
#include "platform/keel/jivoperation.h"

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/jivlog.h"
#include "platform/core/serialization/jivoutputarchive.h"

JivOperation* JivOperation::clone() const
{
    QByteArray buffer;
    try {
        {
            JivGenericOutputArchive out(&buffer);
            JivOutputArchive<JivGenericOutputArchive>::saveTrackedPointer<JivOperation>(out, this);
        }
        JivGenericInputArchive in(buffer);
        JivOperation* copy = nullptr;
        JivInputArchive<JivGenericInputArchive>::loadTrackedPointer<JivOperation>(in, copy);
        return copy;
    } catch (const JivException& e) {
        jivLog(logModule(), QtWarningMsg, "%s",
               tr("Cannot copy the operation \"%1\": %2").arg(objectName(), e.message()).toLocal8Bit().constData());
        return nullptr;
    }
}
