/*
 * JivFileInfo: whether a file is there, for the addresses JivNetwork::readFile reads.
 *
 *   a local path, "file://" + path     the file system (the path taken as it is)
 *   "tcp://host:port/data/reports/…"   the engine server is asked (JivRemoteFileAccess)
 * Any other address does not exist here. exists() throws JivException when the engine
 * server cannot be asked: "unknown" is not "absent". Blocking, in the calling thread.
 */
#ifndef JIVFILEINFO_H
#define JIVFILEINFO_H

#include "platform/net/jivnetglobal.h"

#include <QString>

class JIVNET_EXPORT JivFileInfo
{
public:
    explicit JivFileInfo(const QString& address) : _address(address) {}

    QString address() const { return _address; }
    bool exists() const;

private:
    QString _address;
};

#endif // JIVFILEINFO_H
