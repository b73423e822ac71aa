/*
 * Export macro of the jivnet library: JIVNET_EXPORT marks what other libraries call.
 */
#ifndef JIVNETGLOBAL_H
#define JIVNETGLOBAL_H

#include <QtGlobal>

#if defined(JIVNET_LIBRARY)
#  define JIVNET_EXPORT Q_DECL_EXPORT
#else
#  define JIVNET_EXPORT Q_DECL_IMPORT
#endif

#endif // JIVNETGLOBAL_H
