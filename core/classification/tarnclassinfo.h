/*
 * TarnClassInfo: the description of one class of the rule classification.
 *
 * Concept: how the class is called and shown (name, colour), which digital outputs an
 * observation of the class switches (output channels, positions in the engine's list of
 * digital outputs; a channel -1 means the class switches no output at all), how much of
 * such an observation is stored (storage level, a Tarn::StorageLevel), which id the
 * observation receives under Tarn::ClassificationRole (class id), and where the class
 * stands in the classifier's class list (priority; the rejected pseudo-class has -2).
 * The description is itself a TarnDataMap: its own entries are merged into every
 * observation tagged with the class.
 *
 * Defaults: name "Undefined" (translated in the context "TarnClassInfo" when the record is
 * made), light gray, no channels, storage level 2, class id -1, priority -1.
 *
 * Sharing: copies share one record; every setter and every data-map change detaches
 * first, also when the value does not change. The setters store any value unchanged.
 *
 * Archive form (class version 0), fields in order: uint32 0 (the data-map part's version,
 * read only at format versions above 0), the data-map body, QString name, QString colour
 * (QColor::name(): "#rrggbb", alpha is not stored), the channel matrix (uint8 0, int32
 * rows, int32 columns, raw int32 rows), int32 storage level, int32 class id, int32
 * priority. In a class list and in a QVariant the description stands as a tracked object
 * (int32 number, and at its first occurrence uint8 class version 0 and the fields).
 *
 * Thread safety: the record count is atomic, so copies may be used in different threads;
 * one object is not guarded against concurrent changes.
 */
#ifndef TARNCLASSINFO_H
#define TARNCLASSINFO_H

#include "core/tarncore_global.h"
#include "core/tarndatamap.h"
#include "platform/core/jivmatrix.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

class JivGenericInputArchive;
class JivGenericOutputArchive;

class TARNCORE_EXPORT TarnClassInfo : public TarnDataMap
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
        QColor color;
        JivMatrix<int> outputChannels;
        int storageLevel = 2;
        int classId = -1;
        int priority = -1;
    };

    TarnClassInfo();
    TarnClassInfo(const TarnClassInfo& other) = default;
    TarnClassInfo& operator=(const TarnClassInfo& other) = default;
    ~TarnClassInfo();

    QString name() const { return classData()->name; }
    void setName(const QString& name);
    QColor color() const { return classData()->color; }
    void setColor(const QColor& color);
    // One column, one row per channel.
    JivMatrix<int> outputChannels() const { return classData()->outputChannels; }
    void setOutputChannels(JivMatrix<int> channels);
    int storageLevel() const { return classData()->storageLevel; }
    void setStorageLevel(int storageLevel);
    int classId() const { return classData()->classId; }
    void setClassId(int classId);
    int priority() const { return classData()->priority; }
    void setPriority(int priority);

    // A priority of 0 or more: the class has a place in a class list.
    bool isValid() const { return classData()->priority >= 0; }
    // Orders by priority.
    bool operator<(const TarnClassInfo& other) const { return priority() < other.priority(); }
    // Same record, or equal fields and own entries (for change detection of properties).
    bool operator==(const TarnClassInfo& other) const;
    bool operator!=(const TarnClassInfo& other) const { return !(*this == other); }

    // The fields of the archive form (see above). load() detaches first; the fields read
    // before a failure stay.
    void save(JivGenericOutputArchive& archive) const;
    void load(JivGenericInputArchive& archive);

    // A class list: int32 count, then each description as a tracked object. Reading
    // replaces the list's content.
    static void saveList(JivGenericOutputArchive& archive, const QList<TarnClassInfo>& classInfos);
    static void loadList(JivGenericInputArchive& archive, QList<TarnClassInfo>& classInfos);

private:
    const Data* classData() const { return dataAs<const Data>(); }
};

Q_DECLARE_METATYPE(TarnClassInfo)

#endif // TARNCLASSINFO_H
