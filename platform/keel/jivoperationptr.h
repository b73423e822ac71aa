/*
 * JivOperationPtr: a shared pointer to an operation (intrusive count, JivSharedPtr).
 *
 * Used where an operation is handed around by value, above all the engine property that
 * carries a custom measure: each read gives a new pointer owning a clone(), and the last
 * pointer deletes it. An operation that is a compound's child is owned by the compound,
 * never by such a pointer. A Qt meta type under exactly the name "JivOperationPtr",
 * registered by jivkeel.
 */
#ifndef JIVOPERATIONPTR_H
#define JIVOPERATIONPTR_H

#include "platform/keel/jivoperation.h"
#include "platform/core/jivsharedptr.h"
#include <QMetaType>

using JivOperationPtr = JivSharedPtr<JivOperation>;
Q_DECLARE_METATYPE(JivOperationPtr)

#endif // JIVOPERATIONPTR_H
