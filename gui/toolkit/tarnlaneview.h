/*
 * TarnLaneView: what the lanes frame knows of the view beside it: the mapping between a
 * horizontal pixel of the frame and a lane coordinate in the view's own units
 * (millimetres across the web on the defect map, image columns on the set-up pages).
 * Implemented by the owner of that view; the frame does not own it.
 */
#ifndef TARNLANEVIEW_H
#define TARNLANEVIEW_H

#include "gui/application/tarngui_global.h"

class TARNGUI_EXPORT TarnLaneView
{
public:
    virtual double mapToLaneView(int x) = 0;
    virtual int mapFromLaneView(double coordinate) = 0;

protected:
    ~TarnLaneView() = default;
};

#endif // TARNLANEVIEW_H
