/*
 * JivLineOverlay: a line between two image pixels drawn with a pen over a viewport's
 * image.
 *
 * The line runs between the centres of its end pixels. Only the segment inside the
 * visible area is drawn (clipped before it reaches the painter). Life cycle and thread:
 * see JivImageOverlay.
 */
#ifndef JIVLINEOVERLAY_H
#define JIVLINEOVERLAY_H

#include "platform/widgets/jivimageoverlay.h"
#include <QLine>
#include <optional>

class JIVWIDGETS_EXPORT JivLineOverlay : public JivImageOverlay
{
    Q_OBJECT
    Q_PROPERTY(QLine line READ line WRITE setLine)

public:
    explicit JivLineOverlay(QObject* parent = nullptr);
    ~JivLineOverlay() override;

    QLine line() const { return _line; }
    void setLine(const QLine& line);

    void paint(QPainter& painter, const QTransform& toWidget, const QRectF& visible) const override;

    // The part of line inside area (Liang-Barsky), or nothing when none is.
    static std::optional<QLineF> clipped(const QLineF& line, const QRectF& area);

private:
    QLine _line;
};

#endif // JIVLINEOVERLAY_H
