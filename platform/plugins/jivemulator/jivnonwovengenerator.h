/*
 * JivNonWovenGenerator ("JivNonWovenGenerator"): the look of a thermally bonded
 * non-woven web in transmitted light, made up rather than photographed.
 *
 * One square tile of tileSide pixels is computed whenever a setting changed and then
 * repeated like JivTiledImageGenerator's: cloudiness (the uneven fibre density, two
 * octaves of smoothly interpolated lattice noise around the mean level 150) whose
 * amplitude falls with productQuality, and the bonding points, darker dots on a
 * staggered lattice of bondingPatternSize pixels. The tile depends only on the settings
 * (a fixed seed), so two runs show the same web.
 *
 * Settings: bondingPatternSize (int pixels, default 6, below 2 no dots), productQuality
 * (LowQuality, MediumQuality default, HighQuality; also written by key name).
 *
 * Thread safety: see JivTextureGenerator.
 */
#ifndef JIVNONWOVENGENERATOR_H
#define JIVNONWOVENGENERATOR_H

#include "platform/plugins/jivemulator/jivtexturegenerator.h"

class JivNonWovenGenerator : public JivTextureGenerator
{
    Q_OBJECT
    Q_PROPERTY(int bondingPatternSize READ bondingPatternSize WRITE setBondingPatternSize)
    Q_PROPERTY(ProductQuality productQuality READ productQuality WRITE setProductQuality)

public:
    enum ProductQuality { LowQuality, MediumQuality, HighQuality };
    Q_ENUM(ProductQuality)

    static constexpr int tileSide = 512;
    static constexpr int meanLevel = 150;

    JivNonWovenGenerator();
    ~JivNonWovenGenerator() override;

    const JivMetaObject* jivMetaObject() const override;
    void fill(JivMatrix<uchar>& rows, qint64 firstLine, int firstColumn) override;

    int bondingPatternSize() const { return _bondingPatternSize; }
    void setBondingPatternSize(int pixels);
    ProductQuality productQuality() const { return _productQuality; }
    void setProductQuality(ProductQuality quality);

    // The tile for the current settings (made on demand).
    const JivMatrix<uchar>& tile();

private:
    void makeTile();

    int _bondingPatternSize = 6;
    ProductQuality _productQuality = MediumQuality;
    JivMatrix<uchar> _tile;
    bool _valid = false;
};

#endif // JIVNONWOVENGENERATOR_H
