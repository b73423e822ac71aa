/*
 * Export macro of tarngui. Symbols have default visibility on Linux, so the macro only
 * documents what the library offers to the pages, the demonstration plug-in and the
 * client program.
 */
#ifndef TARNGUI_GLOBAL_H
#define TARNGUI_GLOBAL_H

#include <QtGlobal>

#if defined(TARNGUI_LIBRARY)
#define TARNGUI_EXPORT Q_DECL_EXPORT
#else
#define TARNGUI_EXPORT Q_DECL_IMPORT
#endif

#endif // TARNGUI_GLOBAL_H
