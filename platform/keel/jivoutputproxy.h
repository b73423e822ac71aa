/*
 * JivOutputProxy: an output of a compound that passes on what an inner output sends.
 *
 * The proxy is the compound's output as seen from outside (an output socket that outside
 * inputs connect to) and, inside, an input (input()) that one child's output, or an
 * input proxy's inner side, connects to. Objects and frames pass at once in the emitting
 * thread, without a queue. Probes may tap the outer side.
 *
 * Life cycle: created and owned by the compound (createOutputProxy()).
 */
#ifndef JIVOUTPUTPROXY_H
#define JIVOUTPUTPROXY_H

#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoutputsocket.h"

class JIVKEEL_EXPORT JivOutputProxy : public JivOutputSocket
{
public:
    explicit JivOutputProxy(const QString& name);
    ~JivOutputProxy() override;

    // The inner side: connect a child's output to it.
    JivInputSocket* input() const { return _inner; }

private:
    class Inner : public JivInputSocket
    {
    public:
        Inner(const QString& name, JivOutputSocket* forward) : JivInputSocket(name) { setForwardOutput(forward); }
    };
    Inner* _inner;
};

#endif // JIVOUTPUTPROXY_H
