/*
 * A repeating timer gets test code running while exec() blocks the caller: whenShown() clears the
 * last outcome and starts it, and the dialog's own event loop delivers the ticks to poll(). The
 * first visible dialog or the deadline, whichever poll() meets first, stops the timer again.
 */
#include "tests/support/gui/modaldialogdriver.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

ModalDialogDriver::ModalDialogDriver(QObject* parent) : QObject(parent)
{
    _timer.setInterval(10);
    connect(&_timer, &QTimer::timeout, this, &ModalDialogDriver::poll);
}

ModalDialogDriver::~ModalDialogDriver() = default;

void ModalDialogDriver::whenShown(std::function<void(QDialog*)> action, int timeoutMs)
{
    _action = std::move(action);
    _handled = false;
    _timedOut = false;
    _title.clear();
    _deadline = QDateTime::currentMSecsSinceEpoch() + timeoutMs;
    _timer.start();
}

void ModalDialogDriver::poll()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) {
        if (QDateTime::currentMSecsSinceEpoch() > _deadline) {
            _timer.stop();
            _timedOut = true;
        }
        return;
    }
    // Stopped before the action runs: an action that spins an event loop of its own would
    // otherwise let poll() fire again and run it twice.
    _timer.stop();
    _handled = true;
    _title = dialog->windowTitle();
    // The action may delete the dialog; the guard then turns null and the check below touches no
    // freed memory. With an empty action the dialog is simply rejected.
    QPointer<QDialog> guard(dialog);
    if (_action)
        _action(dialog);
    // The action may have left the dialog open; the test must still come back from exec().
    if (guard && guard->isVisible())
        guard->reject();
}

bool ModalDialogDriver::chooseFolder(QDialog* dialog, const QString& folder)
{
    auto* files = qobject_cast<QFileDialog*>(dialog);
    auto* name = files ? files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name)
        return false;
    files->setDirectory(folder);
    name->setText(QDir(folder).absolutePath());
    dialog->accept();  // QFileDialog's own, reached through its public base
    return true;
}
