/*
 * TarnSingleApplication: the client's QApplication that knows whether another instance
 * of the same program already runs for the same user, and can pass it a message.
 *
 * The instance id is the program's path and the user's id, so builds in different
 * folders and different users never meet. The check is made on the first call of
 * isRunning() or sendMessage() (TarnLocalPeer); a program that never asks (a test)
 * never touches a local socket.
 *
 * Life cycle and threads: as QApplication; one per process, in the GUI thread.
 */
#ifndef TARNSINGLEAPPLICATION_H
#define TARNSINGLEAPPLICATION_H

#include "gui/application/tarngui_global.h"

#include <QApplication>

class TarnLocalPeer;

class TARNGUI_EXPORT TarnSingleApplication : public QApplication
{
    Q_OBJECT

public:
    // Qt 6 has no application without a graphical user interface of this class: the GUI
    // is always enabled.
    TarnSingleApplication(int& argc, char** argv);
    ~TarnSingleApplication() override;

    // True when another instance of this program already runs for this user.
    bool isRunning();
    // Sends message to the running instance, waiting at most timeout milliseconds.
    bool sendMessage(const QString& message, int timeout = 5000);
    QString id() const;

signals:
    void messageReceived(const QString& message);

private:
    TarnLocalPeer* _pPeer;
};

#endif // TARNSINGLEAPPLICATION_H
