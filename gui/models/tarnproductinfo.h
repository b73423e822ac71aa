/*
 * TarnProductInfo: the client's descriptor of one product (a roll or a sheet) as the
 * observation models hand it out: a TarnProductObservation with a thumbnail image.
 *
 * Sharing: an implicitly shared value like every observation; the record is always a
 * TarnProductInfo::Data, and every writing operation detaches through the record's
 * virtual clone(), so a detached copy keeps its thumbnail. type(), clone() and
 * bytesReserved() are the product observation's: a descriptor passes every test for a
 * product observation, and the thumbnail is not counted.
 *
 * Ordering and equality compare the product ids only (signed 64-bit), which is what the
 * models sort and look up their product lists by.
 *
 * Thread safety: as every observation: copies may be used in different threads.
 */
#ifndef TARNPRODUCTINFO_H
#define TARNPRODUCTINFO_H

#include "gui/application/tarngui_global.h"
#include "core/observation/tarnproductobservation.h"

#include <QImage>

class TARNGUI_EXPORT TarnProductInfo : public TarnProductObservation
{
public:
    class TARNGUI_EXPORT Data : public TarnProductObservation::Data
    {
    public:
        Data();
        explicit Data(Tarn::ProductId id);
        Data(const Data& other);
        ~Data() override;
        Data* clone() const override;

        QImage thumbnail;
    };

    TarnProductInfo();
    explicit TarnProductInfo(Tarn::ProductId id);
    TarnProductInfo(const TarnProductInfo& other);
    TarnProductInfo& operator=(const TarnProductInfo& other);
    ~TarnProductInfo() override;

    QImage thumbnailImage() const;
    void setThumbnailImage(const QImage& image);

    bool operator<(const TarnProductInfo& other) const { return productId() < other.productId(); }
    bool operator<=(const TarnProductInfo& other) const { return productId() <= other.productId(); }
    bool operator>(const TarnProductInfo& other) const { return productId() > other.productId(); }
    bool operator>=(const TarnProductInfo& other) const { return productId() >= other.productId(); }
    bool operator==(const TarnProductInfo& other) const { return productId() == other.productId(); }
    bool operator!=(const TarnProductInfo& other) const { return productId() != other.productId(); }
};

#endif // TARNPRODUCTINFO_H
