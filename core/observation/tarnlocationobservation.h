/*
 * TarnLocationObservation: an observation that covers a rectangle of the web.
 *
 * A left column x and a width across the web, a length along the web starting at the
 * inherited row y, all in pixels (-1 for x, width and length not set); the x resolution
 * (mm per pixel column, 1.0 by default) and the inherited y resolution convert them to
 * millimetres. Variant type id Tarn::LocationObservation (0x19117648); the base of the
 * image observation. Sharing, slicing and thread rules are those of TarnObservation.
 *
 * Millimetres: getters multiply by the resolution of the field's direction and do not
 * test for -1. Single-field setters divide and truncate toward zero; setMmLocation()
 * rounds halves away from zero. Conversions never have undefined behaviour: quotients
 * beyond the int range are clamped and a NaN quotient gives 0.
 */
#ifndef TARNLOCATIONOBSERVATION_H
#define TARNLOCATIONOBSERVATION_H

#include "core/observation/tarnlengthobservation.h"

#include "platform/core/jivrectangle.h"

class TARNCORE_EXPORT TarnLocationObservation : public TarnLengthObservation
{
public:
    class TARNCORE_EXPORT Data : public TarnLengthObservation::Data
    {
    public:
        explicit Data(int x = -1, unsigned int y = 0, int width = -1, int length = -1);
        Data(const Data& other);
        ~Data() override;
        Data* clone() const override;
        void assignFrom(const Data& other);

        double xResolution = 1.0;
        int x = -1;
        int width = -1;
        int length = -1;
    };

    TarnLocationObservation();
    explicit TarnLocationObservation(unsigned int y);
    TarnLocationObservation(int x, unsigned int y);
    TarnLocationObservation(int x, unsigned int y, int width, int length);
    // x, y, width and length from the first four elements of the first row; a matrix
    // with fewer leaves the missing fields unset.
    explicit TarnLocationObservation(const JivMatrix<int>& location);
    explicit TarnLocationObservation(Data* data);
    TarnLocationObservation(const TarnLocationObservation& other);
    TarnLocationObservation& operator=(const TarnLocationObservation& other);
    ~TarnLocationObservation() override;

    int bytesReserved() const override;
    TarnObservation* clone() const override;
    unsigned int type() const override;

    int x() const;
    int width() const;
    int length() const;
    double xResolution() const;
    JivRectangle<int> location() const;
    // 1 x 4: x, y, width, length.
    JivMatrix<int> locationMatrix() const;
    // width x length, the pixel count of the rectangle.
    int size() const;
    double mmX() const;
    double mmWidth() const;
    double mmLength() const;
    // Square millimetres, truncated toward zero.
    int mmSize() const;
    // The rectangle in millimetres with y measured from row yOffset (not above y).
    JivRectangle<double> mmLocation(unsigned int yOffset) const;

    void setX(int x);
    void setWidth(int width);
    void setLength(int length);
    void setXResolution(double resolution);
    void setLocation(int x, unsigned int y);
    void setLocation(int x, unsigned int y, int width, int length);
    void setLocation(const JivRectangle<int>& rectangle);
    void setLocation(const JivMatrix<int>& location);
    void setMmX(double mm);
    void setMmWidth(double mm);
    void setMmLength(double mm);
    void setMmLocation(const JivRectangle<double>& rectangle);

private:
    const Data* record() const { return dataAs<Data>(); }
};

TARN_DECLARE_OBSERVATION_VARIANT(TarnLocationObservation, Tarn::LocationObservation, Tarn::secondLevelTypeMask)

#endif // TARNLOCATIONOBSERVATION_H
