/*
 * JivProgressController: lets the owner of a long transfer abandon it.
 *
 * A transfer asks canContinue() with its progress (0.0 to 1.0, or a negative value when
 * the total is not known) between chunks; false abandons the transfer, which then fails
 * like any other. Implementations are usually QObjects and are found by the interface
 * name "JivProgressController".
 *
 * Thread safety: canContinue() is called in the thread that runs the transfer.
 */
#ifndef JIVPROGRESSCONTROLLER_H
#define JIVPROGRESSCONTROLLER_H

#include <QObject>

class JivProgressController
{
public:
    virtual ~JivProgressController() = default;
    virtual bool canContinue(double progress) const = 0;
};

Q_DECLARE_INTERFACE(JivProgressController, "JivProgressController")

#endif // JIVPROGRESSCONTROLLER_H
