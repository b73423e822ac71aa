/*
 * TarnOutputInfo: the description of one digital output channel of the line.
 *
 * Concept: the name under which the operator knows the output and how long it stays on
 * when an observation switches it (duration in milliseconds; 0 keeps it on until the
 * operator acknowledges it). The description at position n of the engine's list
 * "digitalOutputs" belongs to channel n, the number that class descriptions list in their
 * output channels. Like a class description it is a TarnDataMap with entries of its own.
 *
 * Defaults: name "Undefined" (translated in the context "TarnOutputInfo" when the record is
 * made), duration 100. No value is validated.
 *
 * Sharing: copies share one record; every setter and data-map change detaches first.
 *
 * Archive form (class version 0), fields in order: uint32 0 (the data-map part's version,
 * read only at format versions above 0), the data-map body, QString name, int32 duration.
 * In a QVariant the description stands as a tracked object (int32 number, and at its
 * first occurrence uint8 class version 0 and the fields).
 *
 * Thread safety: the record count is atomic; one object is not guarded against
 * concurrent changes.
 */
#ifndef TARNOUTPUTINFO_H
#define TARNOUTPUTINFO_H

#include "core/tarncore_global.h"
#include "core/tarndatamap.h"

#include <QMetaType>
#include <QString>

class JivGenericInputArchive;
class JivGenericOutputArchive;

class TARNCORE_EXPORT TarnOutputInfo : public TarnDataMap
{
public:
    class TARNCORE_EXPORT Data : public TarnDataMap::Data
    {
    public:
        Data();
        Data(const Data& other) = default;
        ~Data() override;
        Data* clone() const override;

        QString name;
        int duration = 100;
    };

    TarnOutputInfo();
    TarnOutputInfo(const TarnOutputInfo& other) = default;
    TarnOutputInfo& operator=(const TarnOutputInfo& other) = default;
    ~TarnOutputInfo();

    QString name() const { return outputData()->name; }
    void setName(const QString& name);
    // Milliseconds; 0: until acknowledged.
    int duration() const { return outputData()->duration; }
    void setDuration(int duration);

    // Same record, or equal fields and own entries (for change detection of properties).
    bool operator==(const TarnOutputInfo& other) const;
    bool operator!=(const TarnOutputInfo& other) const { return !(*this == other); }

    // The fields of the archive form (see above). load() detaches first; the fields read
    // before a failure stay.
    void save(JivGenericOutputArchive& archive) const;
    void load(JivGenericInputArchive& archive);

private:
    const Data* outputData() const { return dataAs<const Data>(); }
};

Q_DECLARE_METATYPE(TarnOutputInfo)

#endif // TARNOUTPUTINFO_H
