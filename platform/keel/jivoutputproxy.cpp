/*
 * Owns the inner input, clearing the feed before deletion so feed() cannot dangle.
 */
#include "platform/keel/jivoutputproxy.h"

JivOutputProxy::JivOutputProxy(const QString& name) : JivOutputSocket(name), _inner(new Inner(name, this))
{
    setFeed(_inner);
}

JivOutputProxy::~JivOutputProxy()
{
    setFeed(nullptr);
    delete _inner;
}
