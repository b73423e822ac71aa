/*
 * TarnMeasurementInfo: one measurement that a classification rule can test: the data role
 * that holds it, the (already translated) name the operator sees and its picture.
 *
 * An implicitly shared value: copies share one data block until a setter detaches the
 * copy it is called on. The reference count is atomic, so shared copies may live in
 * different threads; a single handle is not guarded.
 */
#ifndef TARNMEASUREMENTINFO_H
#define TARNMEASUREMENTINFO_H

#include "gui/application/tarngui_global.h"

#include <QPixmap>
#include <QSharedDataPointer>
#include <QString>

class TARNGUI_EXPORT TarnMeasurementInfo
{
public:
    TarnMeasurementInfo();
    TarnMeasurementInfo(const TarnMeasurementInfo& other);
    TarnMeasurementInfo& operator=(const TarnMeasurementInfo& other);
    ~TarnMeasurementInfo();

    int role() const;
    QString name() const;
    QPixmap picture() const;

    void setRole(int role);
    void setName(const QString& name);
    void setPicture(const QPixmap& picture);

    // Whether both handles share one data block (no setter has detached them).
    bool isSharedWith(const TarnMeasurementInfo& other) const { return d == other.d; }

private:
    class Data;
    QSharedDataPointer<Data> d;
};

#endif // TARNMEASUREMENTINFO_H
