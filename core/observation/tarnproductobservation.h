/*
 * TarnProductObservation: the summary of one product, a roll of the web or one sheet.
 *
 * Its product id is the product's identifier (its start time, also its observation
 * time), plus the end time (null while the product runs), the width in millimetres (NaN
 * until set) and the product code. The data map holds the product measurements (length,
 * mean edges) and the defect counts: the total under Tarn::DefectCountRole and one int
 * per class id in that role's sub-map (defects without a class count under -1). Variant
 * type id Tarn::ProductObservation (0x19117680). Sharing, slicing and thread rules are
 * those of TarnObservation; the client's product descriptors derive their records from
 * TarnProductObservation::Data.
 */
#ifndef TARNPRODUCTOBSERVATION_H
#define TARNPRODUCTOBSERVATION_H

#include "core/observation/tarnobservation.h"

#include <QString>

class TARNCORE_EXPORT TarnProductObservation : public TarnObservation
{
public:
    class TARNCORE_EXPORT Data : public TarnObservation::Data
    {
    public:
        Data();
        explicit Data(Tarn::ProductId id);
        Data(const Data& other);
        ~Data() override;
        Data* clone() const override;
        void assignFrom(const Data& other);

        QDateTime endTime;
        double width;
        QString productCode;
    };

    TarnProductObservation();
    explicit TarnProductObservation(Tarn::ProductId id);
    explicit TarnProductObservation(Data* data);
    TarnProductObservation(const TarnProductObservation& other);
    TarnProductObservation& operator=(const TarnProductObservation& other);
    ~TarnProductObservation() override;

    int bytesReserved() const override;
    TarnObservation* clone() const override;
    unsigned int type() const override;

    QDateTime endTime() const;
    void setEndTime(const QDateTime& time);
    // True once a valid end time is set.
    bool isFinished() const;
    double width() const;
    void setWidth(double width);
    QString productCode() const;
    void setProductCode(const QString& code);
    // True unless the product id is Tarn::invalidProductId.
    bool isValid() const;

    // The doubles under their roles; 0.0 when absent or of another type.
    double length() const;
    void setLength(double length);
    double leftEdge() const;
    void setLeftEdge(double mm);
    double rightEdge() const;
    void setRightEdge(double mm);
    // The total defect count; 0 when absent or of another type.
    int defectCount() const;
    void setDefectCount(int count);
    // The defect count of one class; 0 when absent.
    int defectCount(int classId) const;
    void setDefectCount(int classId, int count);
};

TARN_DECLARE_OBSERVATION_VARIANT(TarnProductObservation, Tarn::ProductObservation, Tarn::firstLevelTypeMask)

#endif // TARNPRODUCTOBSERVATION_H
