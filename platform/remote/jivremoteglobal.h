/*
 * Export macro of the jivremote library: JIVREMOTE_EXPORT marks what other libraries call.
 */
#ifndef JIVREMOTEGLOBAL_H
#define JIVREMOTEGLOBAL_H

#include <QtGlobal>

#if defined(JIVREMOTE_LIBRARY)
#  define JIVREMOTE_EXPORT Q_DECL_EXPORT
#else
#  define JIVREMOTE_EXPORT Q_DECL_IMPORT
#endif

// The log module of the remote objects.
inline constexpr const char* jivRemoteLogModule = "Jiv";

#endif // JIVREMOTEGLOBAL_H
