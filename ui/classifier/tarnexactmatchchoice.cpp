/*
 * Links an OR test and a row of toggle buttons through the button's position: reading turns stored
 * values into indexes, writing turns checked indexes back into values. A child that matches no
 * button is skipped when reading, so it is gone after the next write.
 */
#include "ui/classifier/tarnexactmatchchoice.h"

#include "core/classification/tarnexactmatchtest.h"
#include "core/classification/tarnortest.h"
#include "gui/toolkit/tarnpushbutton.h"
#include "ui/classifier/tarnexactmatchvalue.h"

namespace TarnExactMatchChoice {

void checkButtons(const TarnOrTest* test, const QList<TarnPushButton*>& buttons)
{
    if (!test)
        return;
    for (const TarnClassificationTest* child : test->tests()) {
        if (!child || child->type() != 2)
            continue;
        // The cast relies on type 2 being the exact-match test. Truncation means 3.7 checks button
        // 3 and -0.5 checks button 0.
        const std::optional<int> index = TarnExactMatchValue::truncated(static_cast<const TarnExactMatchTest*>(child)->value());
        if (index && *index >= 0 && *index < buttons.size())
            buttons.at(*index)->setChecked(true);
    }
}

void writeChoice(TarnOrTest* test, int field, const QList<TarnPushButton*>& buttons)
{
    if (!test)
        return;
    // Cleared before the loop, so with no button checked the test ends up empty.
    test->clear();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->checked())
            test->addTest(new TarnExactMatchTest(field, double(i)));
    }
}

} // namespace TarnExactMatchChoice
