/*
 * Export macro of tarncore. Symbols have default visibility on Linux, so the macro only
 * documents what the library offers to the other libraries and plug-ins of the system.
 */
#ifndef TARNCORE_GLOBAL_H
#define TARNCORE_GLOBAL_H

#include <QtGlobal>

#if defined(TARNCORE_LIBRARY)
#define TARNCORE_EXPORT Q_DECL_EXPORT
#else
#define TARNCORE_EXPORT Q_DECL_IMPORT
#endif

#endif // TARNCORE_GLOBAL_H
