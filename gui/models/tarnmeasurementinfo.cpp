/*
 * Keeps the three values in one reference-counted block: getters read it through the const pointer
 * without copying, while a setter's non-const access first copies a block that other handles
 * share.
 */
#include "gui/models/tarnmeasurementinfo.h"

class TarnMeasurementInfo::Data : public QSharedData
{
public:
    int role = -1;  // -1: not set
    QString name;
    QPixmap picture;
};

// With a block made here and no move operations declared, d is never null.
TarnMeasurementInfo::TarnMeasurementInfo() : d(new Data) {}
TarnMeasurementInfo::TarnMeasurementInfo(const TarnMeasurementInfo& other) = default;
TarnMeasurementInfo& TarnMeasurementInfo::operator=(const TarnMeasurementInfo& other) = default;
TarnMeasurementInfo::~TarnMeasurementInfo() = default;

int TarnMeasurementInfo::role() const
{
    return d->role;
}

QString TarnMeasurementInfo::name() const
{
    return d->name;
}

QPixmap TarnMeasurementInfo::picture() const
{
    return d->picture;
}

void TarnMeasurementInfo::setRole(int role)
{
    d->role = role;
}

void TarnMeasurementInfo::setName(const QString& name)
{
    d->name = name;
}

void TarnMeasurementInfo::setPicture(const QPixmap& picture)
{
    d->picture = picture;
}
