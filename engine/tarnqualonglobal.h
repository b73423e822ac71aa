/*
 * Export macro of the engine library qualon. The library is built with hidden
 * visibility; what carries this macro is what hosts, the demonstration plug-in and the
 * tests may use by symbol. Everything else is reached through the registries.
 */
#ifndef TARNQUALONGLOBAL_H
#define TARNQUALONGLOBAL_H

#include <QtGlobal>

#if defined(TARNQUALON_LIBRARY)
#define TARNQUALON_EXPORT Q_DECL_EXPORT
#else
#define TARNQUALON_EXPORT Q_DECL_IMPORT
#endif

#endif // TARNQUALONGLOBAL_H
