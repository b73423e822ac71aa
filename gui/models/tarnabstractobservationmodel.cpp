/*
 * Keeps the filter values of each field in one shared Data object and tells listeners when they
 * change. The adding and removing methods emit filtersChanged() at most once per call, after the
 * data is updated, and stay silent when nothing changed. Additions all pass through
 * insertFilter(), which keeps a value from being stored twice under a field.
 */
#include "gui/models/tarnabstractobservationmodel.h"

TarnAbstractObservationModel::Data::~Data() = default;

TarnAbstractObservationModel::TarnAbstractObservationModel() : TarnAbstractObservationModel(new Data) {}

// Takes over data, which the destructor deletes, so it must come from new and belong to no other
// model.
TarnAbstractObservationModel::TarnAbstractObservationModel(Data* data) : QObject(nullptr), d(data) {}

TarnAbstractObservationModel::~TarnAbstractObservationModel()
{
    delete d;
}

void TarnAbstractObservationModel::setAdapter(Adapter* adapter)
{
    d->adapter = adapter;
}

TarnAbstractObservationModel::Adapter* TarnAbstractObservationModel::adapter() const
{
    return d->adapter;
}

// Changes the data without a signal and returns whether the value was new, so that callers adding
// several values can emit once. The look-up creates the list of a field not seen before.
bool TarnAbstractObservationModel::insertFilter(const QString& field, const QString& value)
{
    QStringList& values = d->filters[field];
    if (values.contains(value, Qt::CaseSensitive))
        return false;
    values.append(value);
    return true;
}

void TarnAbstractObservationModel::addFilter(const QString& field, const QString& value)
{
    if (insertFilter(field, value))
        emit filtersChanged(field);
}

void TarnAbstractObservationModel::addFilters(const QString& field, const QStringList& values)
{
    bool added = false;
    // insertFilter() stands first because || would otherwise skip it once one value had been
    // added, and the rest would be lost.
    for (const QString& value : values)
        added = insertFilter(field, value) || added;
    if (added)
        emit filtersChanged(field);
}

void TarnAbstractObservationModel::addFilters(const QStringList& filters)
{
    bool added = false;
    for (const QString& filter : filters) {
        // The first equals sign splits the text, so "a=b=c" becomes field "a" with value "b=c".
        // Texts without one are passed over.
        const qsizetype equals = filter.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        added = insertFilter(filter.left(equals), filter.mid(equals + 1)) || added;
    }
    if (added)
        emit filtersChanged(QStringLiteral(""));
}

void TarnAbstractObservationModel::removeFilter(const QString& field, const QString& value)
{
    const auto entry = d->filters.find(field);
    if (entry == d->filters.end())
        return;
    // A value is stored once per field, so removing one occurrence removes it altogether.
    if (entry->removeOne(value))
        emit filtersChanged(field);
}

void TarnAbstractObservationModel::removeFilters(const QString& field)
{
    // An empty field name clears the filters of all fields.
    if (field.isEmpty()) {
        if (d->filters.isEmpty())
            return;
        d->filters.clear();
        emit filtersChanged(QStringLiteral(""));
        return;
    }
    if (d->filters.remove(field) > 0)
        emit filtersChanged(field);
}

QStringList TarnAbstractObservationModel::filters(const QString& field) const
{
    if (!field.isEmpty())
        return d->filters.value(field);
    // For an empty field name, every filter is returned as field=value, the form the list version
    // of addFilters() reads back as long as the field name holds no equals sign.
    QStringList all;
    for (auto entry = d->filters.cbegin(); entry != d->filters.cend(); ++entry) {
        for (const QString& value : entry.value())
            all.append(entry.key() + QLatin1Char('=') + value);
    }
    return all;
}
