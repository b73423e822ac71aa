/*
 * JivTiledImageGenerator ("JivTiledImageGenerator"): a texture made by repeating one
 * picture in both directions.
 *
 * The tile (tileFileName: a file or a Qt resource path, any format Qt reads, JPEG
 * included) is read and turned into 8-bit grey on the first fill after the name
 * changes; the value of line l, column c is tile[l mod height][c mod width]. A tile
 * that cannot be read gives a flat mid-grey web and one warning under "Jiv" per name.
 *
 * Thread safety: see JivTextureGenerator.
 */
#ifndef JIVTILEDIMAGEGENERATOR_H
#define JIVTILEDIMAGEGENERATOR_H

#include "platform/plugins/jivemulator/jivtexturegenerator.h"
#include <QString>

class JivTiledImageGenerator : public JivTextureGenerator
{
    Q_OBJECT
    Q_PROPERTY(QString tileFileName READ tileFileName WRITE setTileFileName)

public:
    JivTiledImageGenerator();
    ~JivTiledImageGenerator() override;

    const JivMetaObject* jivMetaObject() const override;
    void fill(JivMatrix<uchar>& rows, qint64 firstLine, int firstColumn) override;

    QString tileFileName() const { return _tileFileName; }
    void setTileFileName(const QString& fileName);

    // The grey tile in use (loaded on demand; 1 x 1 mid-grey when unreadable).
    const JivMatrix<uchar>& tile();

private:
    QString _tileFileName;
    JivMatrix<uchar> _tile;
    bool _loaded = false;
};

#endif // JIVTILEDIMAGEGENERATOR_H
