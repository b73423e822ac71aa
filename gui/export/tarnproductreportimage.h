/*
 * TarnProductReportImage: draws the one-page report of one product: a title line with
 * the product's time span, a table of the first 60 listed defects and a map of the
 * product scaled to its area, with rulers along its top and right edges, on which every
 * listed defect stands as its running number.
 *
 * Kernel only: it reads nothing but the report snapshot it is given, so it runs in the
 * export thread. Extents that are not finite and positive get neither rulers nor
 * defect numbers: a zero tick step would never end the ruler loop. A ruler draws at most
 * one tick per pixel, so an absurd extent costs no more than a sound one; the defects
 * cost one pass, which a caller may cut short through its cancel flag (the page is then
 * incomplete and the caller discards it).
 *
 * Thread safety: reentrant.
 */
#ifndef TARNPRODUCTREPORTIMAGE_H
#define TARNPRODUCTREPORTIMAGE_H

#include "gui/application/tarngui_global.h"
#include "gui/export/tarnproductreport.h"

#include <QImage>
#include <QSize>

#include <atomic>

class QPainter;

class TARNGUI_EXPORT TarnProductReportImage
{
public:
    // Rows of the defect table below its header.
    static constexpr int tableRows = 60;

    // A null image for an empty size, else an RGB32 image of exactly that size.
    static QImage create(const QString& title, const TarnProductReport& report, const QSize& size, bool flipX,
                         bool flipY);
    // Draws the page of the given size onto a painter (a PDF or a printer page keeps its
    // text as text that way, which a report reader can search).
    static void paint(QPainter* painter, const QString& title, const TarnProductReport& report, const QSize& size,
                      bool flipX, bool flipY, const std::atomic<bool>* cancelled = nullptr);
    // How many defects paint() and the CSV writer handle between looks at a cancel flag.
    static constexpr int cancelCheckInterval = 1024;
    // One ruler along the x axis from 0 to length, ticks above it, grid lines below.
    static void drawMeasureBar(QPainter* painter, double length, double gridLength, int labelInterval, double scale,
                               double step, double barSize, bool reversed, double labelWidth);
    // Label interval and tick step (pixels) for an extent in mm at a scale in pixels per mm.
    static void calcStep(int* labelInterval, double* step, double scale, double extent);
};

#endif // TARNPRODUCTREPORTIMAGE_H
