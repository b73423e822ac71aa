/*
 * Keeps a list of defect classes with a parallel list of their ids, and turns the class ids on an
 * observation into display names, colours and an output text. setClassInfos() is where both lists
 * change, together; decorate() looks an id up in one and reads the class at the same position in
 * the other. isDecoratedUnclassified() later recognises a defect that carried no ids by the grey
 * entry decorate() left on it.
 */
#include "gui/application/tarnclasscatalogue.h"

#include "gui/models/tarnidcolumn.h"
#include "core/observation/tarnimageobservation.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The texts keep the application's translation context.
QString translated(const char* text)
{
    return QCoreApplication::translate("TarnApplication", text);
}

} // namespace

TarnClassCatalogue::TarnClassCatalogue(QObject* parent) : QObject(parent) {}

QList<TarnClassInfo> TarnClassCatalogue::classInfos(const QString& type) const
{
    return type == QLatin1String("defect") ? _infos : QList<TarnClassInfo>();
}

void TarnClassCatalogue::setClassInfos(const QString& type, const QList<TarnClassInfo>& infos)
{
    // An equal list returns before the signal, so setting unchanged classes rebuilds no view.
    if (type != QLatin1String("defect") || infos == _infos)
        return;
    _infos = infos;
    // Must follow the order of _infos, and be complete before changed() is emitted, since a
    // receiver may decorate at once.
    _ids.clear();
    for (const TarnClassInfo& info : infos)
        _ids.append(info.classId());
    emit changed();
}

void TarnClassCatalogue::decorate(TarnImageObservation* defect) const
{
    if (!defect)
        return;
    const QList<int> ids = TarnGui::idColumn(defect->data(Tarn::ClassificationRole));
    QStringList names;
    QStringList colors;
    QStringList outputs;
    for (const int id : ids) {
        // The first match counts: of two classes with the same id, the earlier one is shown.
        const qsizetype position = _ids.indexOf(id);
        if (position < 0 || position >= _infos.size()) {
            names.append(translated(QT_TRANSLATE_NOOP("TarnApplication", "Undefined")));
            colors.append(QStringLiteral("#777"));
            continue;
        }
        const TarnClassInfo& info = _infos.at(position);
        names.append(info.name());
        colors.append(info.color().name());
        // A channel of -1 means the class switches no output at all.
        for (const int channel : TarnGui::idColumn(JivVariant(info.outputChannels()))) {
            // Channels count from 0 in the class but from 1 on display: 0 and 3 become "1" and
            // "4".
            if (channel >= 0)
                outputs.append(QString::number(channel + 1));
        }
    }
    if (ids.isEmpty()) {
        names.append(translated(QT_TRANSLATE_NOOP("TarnApplication", "Undefined")));
        colors.append(QStringLiteral("#777"));
    }
    defect->setData(Tarn::DefectClassNamesRole, JivVariant(names));
    defect->setData(Tarn::DefectClassColorsRole, JivVariant(colors));
    // Classes may share an output. The first occurrence stays, so channels 1, 0, 1 read "2, 1".
    outputs.removeDuplicates();
    defect->setData(Tarn::DefectOutputsTextRole,
                    JivVariant(outputs.isEmpty() ? translated(QT_TRANSLATE_NOOP("TarnApplication", "No output"))
                                                 : outputs.join(QStringLiteral(", "))));
}

bool TarnClassCatalogue::isDecoratedUnclassified(const TarnImageObservation& defect)
{
    // The colour is compared because the name depends on the language. A single unknown id also
    // yields one "#777", hence the test for empty ids.
    const JivVariant colors = defect.data(Tarn::DefectClassColorsRole);
    return TarnGui::idColumn(defect.data(Tarn::ClassificationRole)).isEmpty()
           && colors.type() == JivVariant::StringList
           && colors.value<QStringList>() == QStringList(QStringLiteral("#777"));
}
