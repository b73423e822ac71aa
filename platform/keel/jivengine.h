/*
 * JivEngine: a top-level compound that a host runs, saves and loads.
 *
 * execute() starts the engine from Stopped (after check(true) of every operation) or
 * resumes it from Paused (check(false)), and throws JivExecutionException when a check
 * fails; pause(), stop(), interrupt() and wait() are the compound's.
 *
 * Plug-ins: loadPlugin(name) loads a plug-in library (JivPluginLoader: the name as
 * written, else "lib<name>.so" in the application's "plugins" folder, then beside the
 * executable), whose registrations outlive the returned handle; a failure throws
 * JivLoadException with the loader's reason.
 *
 * Engine files: save(fileName, config, format) writes a header of ours (the bytes "JIVE"
 * and a format version, now 1), the configuration map, then the engine as a tracked
 * pointer (class name and body); the file is replaced only once it is complete. Format
 * 0 is the only one. load(fileName, &config) reads such a file and returns the operation
 * it holds (the caller owns it; null when the file holds none) or throws JivException
 * (message()) for a file that cannot be opened, and JivSerializationException for one
 * that is not an engine file or is damaged: whatever the bytes, a load gives a whole
 * engine or that exception, and what it made is deleted once. Bytes after the engine are
 * damage. The file is mapped, not read, so its size beyond the engine costs no memory.
 * loadArchive(data, formatVersion, &config) reads what follows the header, from memory.
 *
 * Archive form of the engine base: save(archive, version) writes a version word, the
 * compound part and, for an object of exactly this class, its property list;
 * load(archive, version) reads the same (subclasses add their own items around it).
 *
 * Thread safety: as for compounds; file functions run in the calling thread.
 */
#ifndef JIVENGINE_H
#define JIVENGINE_H

#include "platform/keel/jivoperationcompound.h"
#include "platform/core/registry/jivplugin.h"
#include <QVariantMap>

class JIVKEEL_EXPORT JivEngine : public JivOperationCompound
{
    Q_OBJECT

public:
    explicit JivEngine(QObject* parent = nullptr);
    explicit JivEngine(JivSerialization::Void);
    ~JivEngine() override;

    const JivMetaObject* jivMetaObject() const override;

    static JivPlugin loadPlugin(const QString& name);

    void save(const QString& fileName, const QVariantMap& config, int format = 0) const;
    static JivOperation* load(const QString& fileName, QVariantMap* config = nullptr);
    static JivOperation* loadArchive(const QByteArray& data, int formatVersion, QVariantMap* config = nullptr);

    void save(JivGenericOutputArchive& archive, unsigned int version) const;
    void load(JivGenericInputArchive& archive, unsigned int version);
};

#endif // JIVENGINE_H
