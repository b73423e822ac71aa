/*
 * The two choices that every editor of a class offers the same way: the digital outputs
 * of the class and the data it stores. The classes view's rows and the class properties
 * dialog both use them, so the rules live here once.
 *
 * Outputs: the given engine's "digitalOutputs" (one TarnOutputInfo per channel; any other entry
 * counts as a default output) as a grid of output buttons, the class's channels checked,
 * always acceptable. The accepted choice is exactly what the grid shows checked: channels
 * it cannot show (the -1 that forbids outputs, channels the engine lacks) are dropped, so
 * a class that forbade outputs switches the outputs the operator checks, and one the
 * operator cannot see never stays in force. Without an engine, or when the engine lists
 * no output, there is nothing to choose: outputsAvailable() is false and the callers
 * disable their button.
 *
 * A new class starts red, with the given name and a class id of the configuration; none
 * without a configuration or when the configuration cannot get an id (it tells the
 * operator). The id is taken before the definition opens, so a cancelled one uses it up.
 *
 * Storage: a single-choice grid of the levels 1 and 2 (levels 0 and -1 are never
 * offered), nothing preselected.
 *
 * The dialogs run modally (with the given parent dialog, or top-level) and nothing is
 * returned unless they are accepted. Thread: GUI thread.
 */
#ifndef TARNCLASSCHOICES_H
#define TARNCLASSCHOICES_H

#include "platform/core/jivmatrix.h"

#include <QString>
#include <optional>

class QObject;
class TarnClassInfo;
class TarnDialog;
class TarnRuleClassifierConfig;

namespace TarnClassChoices {

std::optional<TarnClassInfo> newClass(TarnRuleClassifierConfig* config, const QString& name);
bool outputsAvailable(QObject* engine);
std::optional<JivMatrix<int>> chooseOutputs(QObject* engine, const JivMatrix<int>& channels, const QString& title,
                                            TarnDialog* parent);
std::optional<int> chooseStorageLevel(const QString& title, TarnDialog* parent);

} // namespace TarnClassChoices

#endif // TARNCLASSCHOICES_H
