/*
 * Export macro of the jivdatabase library (the database operation, database URIs and
 * per-thread connections). The library is built with JIVDATABASE_LIBRARY defined; its
 * users see the import form.
 */
#ifndef JIVDATABASEGLOBAL_H
#define JIVDATABASEGLOBAL_H

#include <QtGlobal>

#if defined(JIVDATABASE_LIBRARY)
#  define JIVDATABASE_EXPORT Q_DECL_EXPORT
#else
#  define JIVDATABASE_EXPORT Q_DECL_IMPORT
#endif

#endif // JIVDATABASEGLOBAL_H
