/*
 * Export macro of the jivimage library: JIVIMAGE_EXPORT marks what other libraries call.
 */
#ifndef JIVIMAGEGLOBAL_H
#define JIVIMAGEGLOBAL_H

#include <QtGlobal>

#if defined(JIVIMAGE_LIBRARY)
#  define JIVIMAGE_EXPORT Q_DECL_EXPORT
#else
#  define JIVIMAGE_EXPORT Q_DECL_IMPORT
#endif

#endif // JIVIMAGEGLOBAL_H
