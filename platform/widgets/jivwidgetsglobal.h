/*
 * Export macro of the jivwidgets library.
 *
 * Every class of the platform's GUI library that other libraries use is marked
 * JIVWIDGETS_EXPORT. The library is built with JIVWIDGETS_LIBRARY defined; its users see
 * the import form.
 */
#ifndef JIVWIDGETSGLOBAL_H
#define JIVWIDGETSGLOBAL_H

#include <QtGlobal>

#if defined(JIVWIDGETS_LIBRARY)
#  define JIVWIDGETS_EXPORT Q_DECL_EXPORT
#else
#  define JIVWIDGETS_EXPORT Q_DECL_IMPORT
#endif

#endif // JIVWIDGETSGLOBAL_H
