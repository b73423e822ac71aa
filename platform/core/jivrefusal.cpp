#include "platform/core/jivrefusal.h"

#include "platform/core/jivlog.h"

namespace {
thread_local JivRefusal* innermost = nullptr;
} // namespace

JivRefusal::JivRefusal() : _outer(innermost)
{
    innermost = this;
}

JivRefusal::~JivRefusal()
{
    innermost = _outer;
}

void JivRefusal::refuse(const char* module, const QString& reason)
{
    // Never a null reason: a scope tells a refusal by a reason being there.
    const QString text = reason.isNull() ? QStringLiteral("") : reason;
    jivLog(module, QtWarningMsg, "%s", text.toLocal8Bit().constData());
    for (JivRefusal* scope = innermost; scope; scope = scope->_outer)
        if (scope->_reason.isNull())
            scope->_reason = text;
}
