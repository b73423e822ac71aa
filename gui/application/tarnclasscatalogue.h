/*
 * TarnClassCatalogue: the defect classes of the connected engine as the client shows them
 * (id, name, colour, output channels), read from the engine's defect classifier at every
 * connection and replaced when the operator applies the classifier page, and what every
 * new live defect gets from them: its class names and colours and the text of its outputs
 * under the client's display roles.
 *
 * Types: only "defect" classes are kept; other types read as none and are not set.
 *
 * Changes: changed() follows every setClassInfos() that replaces the list by a different
 * one (at a connection, at an apply), so that views with a row per class rebuild them;
 * defects already taken in keep the names and colours they were given.
 *
 * Life cycle: owned by TarnApplication for the life of the process; views that show or
 * offer classes are handed it by setClassCatalogue() and hold it guarded. Thread: GUI
 * thread; decorate() runs where the model takes its observations in (the GUI thread's
 * add tick).
 */
#ifndef TARNCLASSCATALOGUE_H
#define TARNCLASSCATALOGUE_H

#include "gui/application/tarngui_global.h"
#include "core/classification/tarnclassinfo.h"

#include <QList>
#include <QObject>
#include <QString>

class TarnImageObservation;

namespace Tarn {

// Display roles the client writes to every new defect.
enum DisplayRole { DefectClassNamesRole = 50001, DefectClassColorsRole = 50002, DefectOutputsTextRole = 50003 };

} // namespace Tarn

class TARNGUI_EXPORT TarnClassCatalogue : public QObject
{
    Q_OBJECT

public:
    explicit TarnClassCatalogue(QObject* parent = nullptr);

    QList<TarnClassInfo> classInfos(const QString& type) const;
    void setClassInfos(const QString& type, const QList<TarnClassInfo>& infos);

    // Names ("Undefined" for an unknown or missing class), colours ("#777" for those) and
    // the outputs text (the channels numbered from 1, or "No output").
    void decorate(TarnImageObservation* defect) const;
    // Whether decorate() gave the defect the one "Undefined" entry of a defect without
    // classes, in the language of that moment: a view then says "Undefined" in its own.
    static bool isDecoratedUnclassified(const TarnImageObservation& defect);

signals:
    void changed();

private:
    QList<TarnClassInfo> _infos;
    QList<int> _ids;
};

#endif // TARNCLASSCATALOGUE_H
