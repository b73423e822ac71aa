// Fixtures of the measure tests: defect fragments as the thresholding detector makes them,
// and a receiver that records objects and frames in their order (the taps of
// basetestgraph.h see no frames).
#ifndef MEASURESTESTSUPPORT_H
#define MEASURESTESTSUPPORT_H

#include "tests/base/basetestgraph.h"
#include "platform/core/jivclock.h"
#include "core/observation/tarnimageobservation.h"

#include <QStringList>

// A defect crop of width x height pixels of one value at (x, y), with a mask ROI whose
// mask holds one code (no ROI when the rectangle is empty).
template<class T = uchar>
TarnImageObservation makeFragment(int x, unsigned int y, int width, int height, T value = T(100),
                                  JivRectangle<int> roi = JivRectangle<int>(), uchar code = 1)
{
    JivMatrix<T> pixels(height, width);
    pixels.fill(value);
    TarnImageObservation fragment;
    fragment.setImage(JivVariant(pixels));
    fragment.setLocation(x, y);
    fragment.setTime(Jiv::currentDateTimeUtc());
    if (roi.width > 0 && roi.height > 0) {
        JivMatrix<uchar> mask(roi.height, roi.width);
        mask.fill(code);
        fragment.setRoi(roi);
        fragment.setRoiMask(mask);
    }
    return fragment;
}

inline JivVariant variantOf(const TarnImageObservation& observation)
{
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

// Logs "o" for each object and "S"/"E" for each frame event of its input "in".
class MeasuresRecorder : public JivDefaultOperation
{
    Q_OBJECT
public:
    explicit MeasuresRecorder(int group = 0)
    {
        auto* in = new JivInputSocket(QStringLiteral("in"));
        in->setGroupId(group);
        addSocket(in);
    }
    void process() override
    {
        log.append(QStringLiteral("o"));
        objects.append(readInput(0));
    }
    void syncEvent(JivFlowController::SyncEvent* event) override
    {
        log.append(event->type() == JivFlowController::StartInput ? QStringLiteral("S") : QStringLiteral("E"));
    }
    QStringList log;
    QList<JivVariant> objects;
};

// A recorder in the graph of test, fed by output of the operation under test.
inline MeasuresRecorder* addRecorder(BaseTestGraph& graph, const QString& output, int group = 0)
{
    auto* recorder = new MeasuresRecorder(group);
    recorder->setObjectName(QStringLiteral("recorder"));
    graph.compound()->addOperation(recorder);
    JivOperation::connectOutput(graph.operation()->output(output), recorder->input(QStringLiteral("in")));
    return recorder;
}

// The feeder output that drives an input of the operation under test (for frames).
inline JivOutputSocket* feederOf(BaseTestGraph& graph, const QString& input)
{
    return graph.operation()->input(input)->source();
}

#endif // MEASURESTESTSUPPORT_H
