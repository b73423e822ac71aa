/*
 * JivInputProxy: an input of a compound that forwards to inputs inside it.
 *
 * The proxy is the compound's input as seen from outside (an input socket that an
 * outside output connects to) and, inside, an output (output()) that children's inputs
 * connect to. Whatever arrives, objects and frames alike, is passed on at once in the
 * emitting thread; nothing is queued at the proxy, so the inner inputs see the stream
 * exactly as the outer source sent it. Connecting output() to an output proxy's input()
 * is the pass-through of a compound without inner operations.
 *
 * Life cycle: created and owned by the compound (createInputProxy()).
 */
#ifndef JIVINPUTPROXY_H
#define JIVINPUTPROXY_H

#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoutputsocket.h"

class JIVKEEL_EXPORT JivInputProxy : public JivInputSocket
{
public:
    explicit JivInputProxy(const QString& name);
    ~JivInputProxy() override;

    // The inner side: connect children's inputs to it.
    JivOutputSocket* output() const { return _inner; }

private:
    class Inner : public JivOutputSocket
    {
    public:
        Inner(const QString& name, JivInputSocket* feed) : JivOutputSocket(name) { setFeed(feed); }
    };
    Inner* _inner;
};

#endif // JIVINPUTPROXY_H
