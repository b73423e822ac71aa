/*
 * TarnLengthObservation: an observation at a position along the moving web, a pixel row
 * y with the resolution along the web in millimetres per pixel row (1.0 by default).
 *
 * The first concrete kind (variant type id Tarn::LengthObservation, 0x19117640) and the
 * base of the end-edge, location (and so image) and side-edge observations. Sharing,
 * slicing and thread rules are those of TarnObservation.
 *
 * Millimetres: mmY() is y times the resolution; setMmY() divides by the resolution and
 * truncates toward zero (2.9 mm at 1.0 mm per row is row 2). A quotient outside the row
 * range keeps the low 32 bits of its 64-bit integer part (-1.5 mm gives the largest row)
 * and a quotient that is not finite gives row 0; the callers pass non-negative lengths
 * with positive resolutions.
 */
#ifndef TARNLENGTHOBSERVATION_H
#define TARNLENGTHOBSERVATION_H

#include "core/observation/tarnobservation.h"

class TARNCORE_EXPORT TarnLengthObservation : public TarnObservation
{
public:
    class TARNCORE_EXPORT Data : public TarnObservation::Data
    {
    public:
        explicit Data(unsigned int y = 0);
        Data(const Data& other);
        ~Data() override;
        Data* clone() const override;
        void assignFrom(const Data& other);

        double yResolution = 1.0;
        unsigned int y = 0;
    };

    TarnLengthObservation();
    explicit TarnLengthObservation(unsigned int y);
    explicit TarnLengthObservation(Data* data);
    TarnLengthObservation(const TarnLengthObservation& other);
    TarnLengthObservation& operator=(const TarnLengthObservation& other);
    ~TarnLengthObservation() override;

    int bytesReserved() const override;
    TarnObservation* clone() const override;
    unsigned int type() const override;

    unsigned int y() const;
    void setY(unsigned int y);
    double yResolution() const;
    void setYResolution(double resolution);
    double mmY() const;
    void setMmY(double mm);

private:
    const Data* record() const { return dataAs<Data>(); }
};

TARN_DECLARE_OBSERVATION_VARIANT(TarnLengthObservation, Tarn::LengthObservation, Tarn::firstLevelTypeMask)

#endif // TARNLENGTHOBSERVATION_H
