/*
 * Links the open scopes of a thread from the innermost outwards through _outer, so that refuse()
 * can walk all of them without being handed one.
 */
#include "platform/core/jivrefusal.h"

#include "platform/core/jivlog.h"

namespace {
thread_local JivRefusal* innermost = nullptr;
} // namespace

JivRefusal::JivRefusal(Record record) : _outer(innermost), _record(record)
{
    innermost = this;
}

JivRefusal::~JivRefusal()
{
    // Scopes must close in reverse order of opening, or innermost would point to a dead one.
    innermost = _outer;
}

void JivRefusal::refuse(const char* module, const QString& reason)
{
    // Never a null reason: a scope tells a refusal by a reason being there.
    const QString text = reason.isNull() ? QStringLiteral("") : reason;
    bool recorded = false;
    for (JivRefusal* scope = innermost; scope; scope = scope->_outer) {
        if (scope->_reason.isNull())
            scope->_reason = text;
        recorded = recorded || scope->_record == WriterRecords;
    }
    if (!recorded)
        jivLog(module, QtWarningMsg, "%s", text.toLocal8Bit().constData());
}
