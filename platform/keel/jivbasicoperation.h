/*
 * JivBasicOperation: an operation with sockets of its own.
 *
 * It owns the sockets handed to addSocket(); creation order gives each its index
 * (inputAt(), outputAt()). removeSocket() takes a socket out of the operation without
 * deleting it (null is harmless); deleting a socket also takes it out and drops its
 * connections. emitObject(value, index) emits on an output by index; startMany() and
 * endMany() frame objects on a range of outputs ((0, -1) means all). readInput(index)
 * is the object of input index in the current pass.
 *
 * Processing itself is JivDefaultOperation's; a basic operation only receives items if
 * a subclass gives its inputs a flow controller.
 *
 * Thread safety: add and remove sockets while the operation is stopped or paused (the
 * image measure rebuilds its piso while paused); emitting is safe from any thread.
 */
#ifndef JIVBASICOPERATION_H
#define JIVBASICOPERATION_H

#include "platform/keel/jivoperation.h"
#include <vector>

class JIVKEEL_EXPORT JivBasicOperation : public JivOperation
{
    Q_OBJECT

public:
    explicit JivBasicOperation(QObject* parent = nullptr);
    ~JivBasicOperation() override;

    void addSocket(JivInputSocket* socket);
    void addSocket(JivOutputSocket* socket);
    void removeSocket(JivSocket* socket);

    int inputCount() const override { return int(_inputs.size()); }
    int outputCount() const override { return int(_outputs.size()); }
    JivInputSocket* inputAt(int index) const override;
    JivOutputSocket* outputAt(int index) const override;

    void emitObject(const JivVariant& value, int outputIndex = 0);
    void startMany(int first = 0, int last = -1);
    void endMany(int first = 0, int last = -1);
    JivVariant readInput(int index = 0) const;

    void forgetSocket(JivSocket* socket) override;

protected:
    // The controller that queues for the inputs (JivDefaultOperation has one).
    virtual JivFlowController* flowController() const { return nullptr; }

private:
    void reindex();
    void sendOnRange(int first, int last, JivFlowItem::Kind kind);

    std::vector<JivInputSocket*> _inputs;
    std::vector<JivOutputSocket*> _outputs;
};

#endif // JIVBASICOPERATION_H
