/*
 * JivTestPluginApi: what the loader test knows of the test plug-in's class, as a host
 * knows an operation only through JivOperation.
 */
#ifndef JIVTESTPLUGINAPI_H
#define JIVTESTPLUGINAPI_H

#include "platform/core/registry/jivclassname.h"
#include "platform/core/serialization/jivmetaobject.h"

class JivTestPluginApi
{
public:
    virtual ~JivTestPluginApi() = default;
    virtual const JivMetaObject* jivMetaObject() const = 0;
    virtual int answer() const = 0;
    virtual void setAnswer(int value) = 0;
};
JIV_DECLARE_CLASS_NAME(JivTestPluginApi, "JivTestPluginApi")

#endif // JIVTESTPLUGINAPI_H
