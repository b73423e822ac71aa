/*
 * Reads the digital outputs an engine reports and turns modal grids into plain return values. The
 * availability check and the output choice share one reader, so both judge the same property by
 * the same rules. A place in that list is the channel number that the class's matrix refers to. No
 * state is kept between calls, and an empty optional means that nothing was chosen or could be
 * made.
 */
#include "ui/classifier/tarnclasschoices.h"

#include "core/classification/tarnoutputinfo.h"
#include "core/tarn.h"
#include "platform/core/jivexception.h"
#include "core/classification/tarnclassinfo.h"
#include "ui/dialogs/tarnmultiselectiondialog.h"
#include "ui/classifier/tarnruleclassifierconfig.h"
#include "ui/widgets/tarnoutputbutton.h"
#include "ui/widgets/tarntextbutton.h"
#include "gui/application/tarnengineinterface.h"

namespace {

QList<TarnOutputInfo> engineOutputs(QObject* engine)
{
    if (!engine)
        return {};
    QVariant value;
    try {
        value = engine->property(TarnEngine::digitalOutputs);
    } catch (const JivException&) {
        return {};
    }
    QList<TarnOutputInfo> outputs;
    // An entry of another type still takes its place, because position is the channel number: were
    // entry 1 of three dropped, channel 2 would check the wrong button.
    for (const QVariant& entry : value.toList())
        outputs.append(entry.metaType() == QMetaType::fromType<TarnOutputInfo>() ? entry.value<TarnOutputInfo>() : TarnOutputInfo());
    return outputs;
}

} // namespace

namespace TarnClassChoices {

std::optional<TarnClassInfo> newClass(TarnRuleClassifierConfig* config, const QString& name)
{
    if (!config)
        return std::nullopt;
    const int classId = config->generateClassId();
    if (classId < 0)
        return std::nullopt;
    TarnClassInfo info;
    info.setColor(Qt::red);
    info.setName(name);
    info.setClassId(classId);
    return info;
}

bool outputsAvailable(QObject* engine)
{
    return !engineOutputs(engine).isEmpty();
}

std::optional<JivMatrix<int>> chooseOutputs(QObject* engine, const JivMatrix<int>& channels, const QString& title,
                                            TarnDialog* parent)
{
    const QList<TarnOutputInfo> outputs = engineOutputs(engine);
    if (outputs.isEmpty())
        return std::nullopt;
    const QList<TarnPushButton*> buttons = TarnOutputButton::createButtons(outputs);
    // One channel per row, in column 0. With four outputs, the rows -1, 1 and 9 check only button
    // 1.
    for (int row = 0; row < channels.rows(); ++row) {
        const int channel = channels.at(row, 0);
        if (channel >= 0 && channel < buttons.size())
            buttons.at(channel)->setChecked(true);
    }
    TarnMultiSelectionDialog dialog(nullptr, QPoint(), TarnDialog::TopLeft, parent);
    dialog.setTitle(title);
    dialog.setButtons(buttons);
    dialog.setAcceptableMode(TarnMultiSelectionDialog::AlwaysAcceptable);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QList<int> chosen = dialog.selectedIds();
    // Accepting with nothing checked gives a matrix of 0 rows, which callers can tell from the
    // empty optional of a cancelled dialog.
    JivMatrix<int> result(int(chosen.size()), 1);
    for (int row = 0; row < chosen.size(); ++row)
        result(row, 0) = chosen.at(row);
    return result;
}

std::optional<int> chooseStorageLevel(const QString& title, TarnDialog* parent)
{
    TarnSelectionDialog dialog(nullptr, QPoint(), TarnDialog::TopLeft, parent);
    dialog.setTitle(title);
    dialog.setButtonsVisible(false);
    dialog.setButtons(TarnTextButton::createButtons({Tarn::storageLevelName(1), Tarn::storageLevelName(2)}));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedId() < 0)
        return std::nullopt;
    // Ids count from 0 and levels from 1, so id 1 gives level 2.
    return dialog.selectedId() + 1;
}

} // namespace TarnClassChoices
