/*
 * The ids a defect carries as a one-column int matrix (its class ids under
 * Tarn::ClassificationRole, its output channels under Tarn::OutputChannelRole, a class's
 * output channels): the first column, top to bottom; empty for any other value.
 *
 * Stateless; any thread.
 */
#ifndef TARNIDCOLUMN_H
#define TARNIDCOLUMN_H

#include "gui/application/tarngui_global.h"
#include "platform/core/jivvariant.h"

#include <QList>

namespace TarnGui {

TARNGUI_EXPORT QList<int> idColumn(const JivVariant& value);

} // namespace TarnGui

#endif // TARNIDCOLUMN_H
