/*
 * TarnSideEdgeObservation: where the left and right edges of the product were found at
 * one position along the web.
 *
 * The pixel columns of both edges (-1: not found), the width of the image they were
 * searched in, the edge detector's left and right safety margins, and the x resolution
 * for millimetre values; the position along the web is the inherited row y. Variant type
 * id Tarn::SideEdgeObservation (0x19117650). The image width is copied with the record
 * but not archived. Sharing, slicing and thread rules are those of TarnObservation.
 *
 * The edge value -1 is a marker, not a position: mmLeft()/mmRight() report it as NaN and
 * setMmLeft()/setMmRight() store NaN as -1, so a missing edge stays missing through a
 * conversion. Edge and margin setters round to the nearest pixel with halves toward plus
 * infinity (2.5 -> 3, -2.5 -> -2); setMmImageWidth() truncates.
 */
#ifndef TARNSIDEEDGEOBSERVATION_H
#define TARNSIDEEDGEOBSERVATION_H

#include "core/observation/tarnlengthobservation.h"

class TARNCORE_EXPORT TarnSideEdgeObservation : public TarnLengthObservation
{
public:
    class TARNCORE_EXPORT Data : public TarnLengthObservation::Data
    {
    public:
        Data();
        Data(const Data& other);
        ~Data() override;
        Data* clone() const override;
        void assignFrom(const Data& other);

        double xResolution = 1.0;
        int left = -1;
        int right = -1;
        int imageWidth = 0;
        int leftSafetyMargin = 0;
        int rightSafetyMargin = 0;
    };

    TarnSideEdgeObservation();
    TarnSideEdgeObservation(const TarnSideEdgeObservation& other);
    TarnSideEdgeObservation& operator=(const TarnSideEdgeObservation& other);
    ~TarnSideEdgeObservation() override;

    int bytesReserved() const override;
    TarnObservation* clone() const override;
    unsigned int type() const override;

    int left() const;
    int right() const;
    int imageWidth() const;
    int leftSafetyMargin() const;
    int rightSafetyMargin() const;
    double xResolution() const;
    void setLeft(int left);
    void setRight(int right);
    void setImageWidth(int width);
    void setLeftSafetyMargin(int margin);
    void setRightSafetyMargin(int margin);
    void setXResolution(double resolution);

    // right - left with both edges; right alone is measured from column 0, left alone up
    // to the image width; -1 with neither.
    int effectiveWidth() const;
    // effectiveWidth() plus both margins, in every case.
    int totalWidth() const;
    double mmEffectiveWidth() const;
    double mmTotalWidth() const;

    double mmLeft() const;
    double mmRight() const;
    double mmImageWidth() const;
    double mmLeftSafetyMargin() const;
    double mmRightSafetyMargin() const;
    void setMmLeft(double mm);
    void setMmRight(double mm);
    void setMmLeftSafetyMargin(double mm);
    void setMmRightSafetyMargin(double mm);
    void setMmImageWidth(double mm);

private:
    const Data* record() const { return dataAs<Data>(); }
};

TARN_DECLARE_OBSERVATION_VARIANT(TarnSideEdgeObservation, Tarn::SideEdgeObservation, Tarn::secondLevelTypeMask)

#endif // TARNSIDEEDGEOBSERVATION_H
