/*
 * TarnImageMeasure: lets the user add measurements of their own to every defect.
 *
 * Concept: a compound with one input "image" and one output "image" (defect image
 * observations) around a user-supplied measure: any operation with inputs (one named
 * "image", or any other than a lone "roi") and N outputs. Each defect's image, and its
 * ROI when the measure has a "roi" input, go to the measure; its N values are written
 * into the defect under the roles firstRole ... firstRole + N - 1 (1500 upwards, the
 * numbers the client's classifier configuration expects), and the defect passes on.
 * Without a measure every defect passes unchanged.
 *
 * Wiring (children, rebuilt by setMeasure()): "measure"; "unpacker"
 * (TarnObservationUnpacker) takes the image (and ROI) out of each defect; "piso"
 * (JivPisoOperation, synchronous, groups of 2) turns the N values into the pairs
 * (firstRole + i, value i), its even inputs unconnected with the roles as their defaults;
 * "packer" (TarnObservationPacker) holds the defect until its pairs have come and emits
 * it with the values added. The compound's input feeds the unpacker and the packer; its
 * output is the packer's. The inner classes are created by name, so both plug-ins
 * (tarnbase and the framework's operations) must be loaded.
 *
 * setMeasure() takes ownership of what it is given: it becomes the child "measure" or is
 * deleted (refused while the compound is neither Stopped nor Paused, or for a measure
 * without the interface above; both logged at critical level, and the wiring stays).
 * Offering the current measure again only rebuilds the wiring around it. A new
 * `firstRole` takes effect at the next setMeasure().
 *
 * Configuration files: loadConfiguration() reads an engine file (JivEngine::load) and
 * installs the graph it holds as the measure; it returns false, and keeps the previous
 * file name, measure and configuration map, when the file cannot be read or the graph is
 * refused. saveConfiguration() writes a measure that is an engine, with the
 * configuration map that came with its file.
 *
 * Archive form: a version word 0, the compound part (children, exposure, connections),
 * the stored properties (`firstRole`), a version byte 0 and the configuration map, the
 * file name. A loaded compound gets its wiring from the archive, not from setMeasure().
 *
 * Threads and locks: setMeasure(), loadConfiguration() and saveConfiguration() hold the
 * state lock (recursive) for their whole run, so the state cannot change while the
 * wiring is rebuilt; defects are processed by the inner operations in their own threads.
 */
#ifndef TARNIMAGEMEASURE_H
#define TARNIMAGEMEASURE_H

#include "platform/keel/jivoperationcompound.h"
#include "platform/core/serialization/jivserializationvoid.h"

#include <QString>
#include <QVariantMap>

class JivGenericInputArchive;
class JivGenericOutputArchive;

class TarnImageMeasure : public JivOperationCompound
{
    Q_OBJECT
    Q_PROPERTY(JivOperation* measure READ measure WRITE setMeasure STORED false)
    Q_PROPERTY(QString fileName READ fileName)
    Q_PROPERTY(int firstRole READ firstRole WRITE setFirstRole STORED true)

public:
    TarnImageMeasure();
    // For the archive reader: no proxies, no link; the archive brings them.
    explicit TarnImageMeasure(JivSerialization::Void);
    ~TarnImageMeasure() override;

    const JivMetaObject* jivMetaObject() const override;

    QString fileName() const { return _fileName; }
    QVariantMap configuration() const { return _configuration; }

    bool hasMeasureInterface(JivOperation* measure) const;
    // Builds the wiring around measure, or the pass-through for null; false when an inner
    // operation could not be created (the defects then pass unmeasured).
    bool connectMeasure(JivOperation* measure);
    // Links the input proxy "image" straight to the output proxy "image".
    void shortCircuit();

    void save(JivGenericOutputArchive& archive, unsigned int version) const;
    void load(JivGenericInputArchive& archive, unsigned int version);

public slots:
    bool loadConfiguration(const QString& fileName);
    bool saveConfiguration(const QString& fileName);
    void setMeasure(JivOperation* measure);
    JivOperation* measure() const;
    void setFirstRole(int role) { _firstRole = role; }
    int firstRole() const { return _firstRole; }

private:
    // setMeasure() with its verdict: false when the measure was refused.
    bool installMeasure(JivOperation* measure);
    void deleteChildrenExcept(const JivOperation* kept);

    QString _fileName;
    QVariantMap _configuration;
    int _firstRole = 1500;
};

// The archive form above, for the plug-in's serializers.
void jivSerialize(JivGenericOutputArchive& archive, TarnImageMeasure& measure, unsigned int version);
void jivSerialize(JivGenericInputArchive& archive, TarnImageMeasure& measure, unsigned int version);

#endif // TARNIMAGEMEASURE_H
