/*
 * TarnEndEdgeObservation: the row at which a product (a sheet, or a cut piece of the web)
 * starts or ends.
 *
 * A length observation (the row is y, with its resolution) that adds the kind of edge;
 * variant type id Tarn::EndEdgeObservation (0x19117658). Only an EndEdge closes a
 * product (the product classifier and the client's model rely on that). Sharing,
 * slicing and thread rules are those of TarnObservation.
 */
#ifndef TARNENDEDGEOBSERVATION_H
#define TARNENDEDGEOBSERVATION_H

#include "core/observation/tarnlengthobservation.h"

class TARNCORE_EXPORT TarnEndEdgeObservation : public TarnLengthObservation
{
public:
    // A fixed underlying type: archives from peers may carry any int here.
    enum EdgeType : int {
        UndefinedEdge = 0,
        StartEdge = 1,  // first row of a product
        EndEdge = 2     // last row of a product
    };

    class TARNCORE_EXPORT Data : public TarnLengthObservation::Data
    {
    public:
        explicit Data(EdgeType type = UndefinedEdge, unsigned int y = 0);
        Data(const Data& other);
        ~Data() override;
        Data* clone() const override;
        void assignFrom(const Data& other);

        EdgeType edgeType = UndefinedEdge;
    };

    TarnEndEdgeObservation();
    explicit TarnEndEdgeObservation(EdgeType type);
    TarnEndEdgeObservation(EdgeType type, unsigned int y);
    TarnEndEdgeObservation(const TarnEndEdgeObservation& other);
    TarnEndEdgeObservation& operator=(const TarnEndEdgeObservation& other);
    ~TarnEndEdgeObservation() override;

    int bytesReserved() const override;
    TarnObservation* clone() const override;
    unsigned int type() const override;

    EdgeType edgeType() const;
    void setEdgeType(EdgeType type);
};

TARN_DECLARE_OBSERVATION_VARIANT(TarnEndEdgeObservation, Tarn::EndEdgeObservation, Tarn::secondLevelTypeMask)

#endif // TARNENDEDGEOBSERVATION_H
