/*
 * Export macro of the jivcore library.
 *
 * Every class and function of the platform core that other libraries call is marked
 * JIVCORE_EXPORT. The library is built with JIVCORE_LIBRARY defined; its users see the
 * import form.
 */
#ifndef JIVCOREGLOBAL_H
#define JIVCOREGLOBAL_H

#include <QtGlobal>

#if defined(JIVCORE_LIBRARY)
#  define JIVCORE_EXPORT Q_DECL_EXPORT
#else
#  define JIVCORE_EXPORT Q_DECL_IMPORT
#endif

#endif // JIVCOREGLOBAL_H
