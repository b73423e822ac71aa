/*
 * Ties an outer input to an owned inner output, unhooked before deletion.
 */
#include "platform/keel/jivinputproxy.h"

JivInputProxy::JivInputProxy(const QString& name) : JivInputSocket(name), _inner(new Inner(name, this))
{
    setForwardOutput(_inner);
}

JivInputProxy::~JivInputProxy()
{
    setForwardOutput(nullptr);
    delete _inner;
}
