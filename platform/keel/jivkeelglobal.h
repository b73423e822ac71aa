/*
 * Export macro of the jivkeel library (operations, flow control, compounds, engines).
 *
 * The library is built with JIVKEEL_LIBRARY defined; its users see the import form.
 */
#ifndef JIVKEELGLOBAL_H
#define JIVKEELGLOBAL_H

#include <QtGlobal>

#if defined(JIVKEEL_LIBRARY)
#  define JIVKEEL_EXPORT Q_DECL_EXPORT
#else
#  define JIVKEEL_EXPORT Q_DECL_IMPORT
#endif

#endif // JIVKEELGLOBAL_H
