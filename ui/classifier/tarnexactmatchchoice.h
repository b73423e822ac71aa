/*
 * The two halves of every editor that edits an OR test of exact-match values as a grid
 * of toggle buttons, button i standing for the value i (lanes, shade classes).
 *
 * checkButtons() checks the button of each value the test's exact-match children name
 * (see TarnExactMatchValue for the conversion); other children and values without a
 * button check nothing. writeChoice() replaces all children of the test with one
 * exact-match test on the field per checked button, in button order. A null test is left
 * alone by both.
 *
 * Thread: GUI thread.
 */
#ifndef TARNEXACTMATCHCHOICE_H
#define TARNEXACTMATCHCHOICE_H

#include <QList>

class TarnOrTest;
class TarnPushButton;

namespace TarnExactMatchChoice {

void checkButtons(const TarnOrTest* test, const QList<TarnPushButton*>& buttons);
void writeChoice(TarnOrTest* test, int field, const QList<TarnPushButton*>& buttons);

} // namespace TarnExactMatchChoice

#endif // TARNEXACTMATCHCHOICE_H
