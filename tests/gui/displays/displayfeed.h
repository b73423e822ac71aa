/*
 * DisplayFeed: observations for the tests of the defect map and the trend display, fed
 * to the application's live model through the in-process engine as an engine sends
 * them, then taken in with one add tick. Defects get the application's class colours
 * and names as every live defect does.
 */
#ifndef DISPLAYFEED_H
#define DISPLAYFEED_H

#include "core/classification/tarnclassinfo.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "gui/tarnapplication.h"
#include "gui/tarnobservationmodel.h"
#include "tests/support/tarngui/harnessengine.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMetaType>

namespace DisplayFeed {

struct Defect
{
    Defect(double x_ = 0.0, double y_ = 0.0, double width_ = 1.0, double length_ = 1.0, QList<int> classes_ = {})
        : x(x_), y(y_), width(width_), length(length_), classes(classes_)
    {
    }
    double x = 0.0;
    double y = 0.0;
    double width = 1.0;
    double length = 1.0;
    QList<int> classes; // empty: no class
};

inline JivVariant defect(Tarn::ProductId product, int index, const Defect& d)
{
    TarnImageObservation observation;
    observation.setProductId(product);
    observation.setIndex(index); // the model refuses defects without an index
    observation.setMmX(d.x);
    observation.setMmY(d.y);
    observation.setMmWidth(d.width);
    observation.setMmLength(d.length);
    if (!d.classes.isEmpty())
        observation.setData(Tarn::ClassificationRole,
                            JivVariant(JivMatrix<int>(int(d.classes.size()), 1, d.classes)));
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

inline JivVariant sideEdge(Tarn::ProductId product, double y, double left, double right)
{
    TarnSideEdgeObservation observation;
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setMmY(y);
    observation.setMmLeft(left);
    observation.setMmRight(right);
    return JivVariant::fromValue(observation, Tarn::SideEdgeObservation);
}

inline JivVariant productLength(Tarn::ProductId product, double length)
{
    TarnProductObservation observation;
    observation.setProductId(product);
    observation.setLength(length);
    return JivVariant::fromValue(observation, Tarn::ProductObservation);
}

// The product's mean edges, as the engine's product observation brings them.
inline JivVariant productShape(Tarn::ProductId product, double left, double right)
{
    TarnProductObservation observation;
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setLeftEdge(left);
    observation.setRightEdge(right);
    return JivVariant::fromValue(observation, Tarn::ProductObservation);
}

inline JivVariant productEnd(Tarn::ProductId product, double y)
{
    TarnEndEdgeObservation observation(TarnEndEdgeObservation::EdgeType(2), 0);
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setMmY(y);
    observation.setTime(QDateTime::currentDateTimeUtc());
    return JivVariant::fromValue(observation, Tarn::EndEdgeObservation);
}

struct DefectClass
{
    int id;
    QColor colour;
    QString name;
};

// The application's defect classes. Set after connecting: the connection reads the
// engine's classes.
inline void setDefectClasses(const QList<DefectClass>& classes)
{
    QList<TarnClassInfo> infos;
    for (const DefectClass& each : classes) {
        TarnClassInfo info;
        info.setClassId(each.id);
        info.setName(each.name.isEmpty() ? QStringLiteral("Class %1").arg(each.id) : each.name);
        info.setColor(each.colour);
        infos.append(info);
    }
    TarnApplication::instance()->setClassInfos(QStringLiteral("defect"), infos);
}

inline TarnObservationModel* model()
{
    return qobject_cast<TarnObservationModel*>(TarnApplication::instance()->observationModel());
}

// The width the application gave the product when it started (from the engine's frame).
inline void setProductWidth(Tarn::ProductId product, double width)
{
    model()->product(product)->setWidth(width);
}

// Sends the observations and takes them in, in ticks of at most what the model buffers.
inline void feed(HarnessEngine* engine, const QList<JivVariant>& observations)
{
    int inTick = 0;
    for (const JivVariant& observation : observations) {
        engine->emitObservation(observation);
        if (++inTick == TarnObservationModel::maxBufferedObservations) {
            model()->addBufferedObservations();
            inTick = 0;
        }
    }
    model()->addBufferedObservations();
}

inline QList<JivVariant> defects(Tarn::ProductId product, const QList<Defect>& list, int firstIndex = 0)
{
    QList<JivVariant> result;
    for (int i = 0; i < list.size(); ++i)
        result.append(defect(product, firstIndex + i, list.at(i)));
    return result;
}

} // namespace DisplayFeed

Q_DECLARE_METATYPE(DisplayFeed::Defect)

#endif // DISPLAYFEED_H
