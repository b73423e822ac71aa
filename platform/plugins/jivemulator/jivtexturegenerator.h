/*
 * JivTextureGenerator: the surface of the emulated material, as grey values of an
 * endless web addressed by line (along the web, 64-bit) and column (across it).
 *
 * Concept: fill(rows, firstLine, firstColumn) writes rows.rows() consecutive lines of
 * the web, starting at firstLine, each from firstColumn on for rows.columns() pixels.
 * The same line and column always give the same value, whatever the block size, so a
 * camera may cut its frames freely. A generator is created by its registered class name
 * (registry superclass "JivTextureGenerator") through the emulator's
 * "textureGeneratorName"; its settings are its Qt properties, reached by name
 * (JivConfigurable, "driver.textureGenerator.<key>" from a camera operation), and are
 * archived as the emulator's.
 *
 * Life cycle: settings may change between fills; a generator prepares what it needs on
 * the next fill after a change.
 *
 * Thread safety: none of its own. The emulator that owns a generator calls fill() and
 * the setters under its lock, one at a time.
 */
#ifndef JIVTEXTUREGENERATOR_H
#define JIVTEXTUREGENERATOR_H

#include "platform/core/jivconfigurable.h"
#include "platform/core/jivmatrix.h"
#include "platform/core/serialization/jivmetaobject.h"
#include <QObject>

class JivTextureGenerator : public QObject, public JivConfigurable
{
    Q_OBJECT
    Q_INTERFACES(JivConfigurable)

public:
    explicit JivTextureGenerator(QObject* parent = nullptr);
    ~JivTextureGenerator() override;

    virtual const JivMetaObject* jivMetaObject() const;

    virtual void fill(JivMatrix<uchar>& rows, qint64 firstLine, int firstColumn) = 0;

    QVariant property(const char* name) const override;
    bool setProperty(const char* name, const QVariant& value) override;
};

#endif // JIVTEXTUREGENERATOR_H
