/*
 * TarnLocalImageStore: the defect image store in a local folder, for a base URI
 * "file://" + folder path (absolute, or relative to the working folder).
 *
 * writeImage() creates the image's folder with every missing parent for each image (no
 * state is kept between images) and never overwrites: an existing file is logged as
 * "%1 already exists." and stays as it is. A file whose encoding fails is removed again,
 * so that no broken picture blocks the name.
 *
 * deleteFolder() removes a product's folder with everything in it.
 *
 * Thread safety: see TarnDefectImageStore.
 */
#ifndef TARNLOCALIMAGESTORE_H
#define TARNLOCALIMAGESTORE_H

#include "base/storage/tarndefectimagestore.h"

class TarnLocalImageStore : public TarnDefectImageStore
{
public:
    explicit TarnLocalImageStore(const QString& baseUri);
    ~TarnLocalImageStore() override;

    // The base URI without "file://".
    QString folderPath() const { return _folder; }

    WriteResult writeImage(const TarnImageObservation& observation) override;
    void deleteFolder(const QString& relativeFolder) override;

private:
    QString _folder;
};

#endif // TARNLOCALIMAGESTORE_H
