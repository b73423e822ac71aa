/*
 * ModalDialogDriver: runs an action on the next modal dialog, for tests of code that
 * opens a dialog with exec() and waits for it.
 *
 *     ModalDialogDriver driver;
 *     driver.whenShown([](QDialog* dialog) { dialog->accept(); });
 *     page.askSomething();                 // runs exec() inside
 *     QVERIFY(driver.handled());
 *
 * whenShown() arms the driver: from then on it looks every 10 ms for an active modal
 * widget that is a QDialog and runs the action on it once. When none comes within the
 * time-out, the driver disarms and reports it (timedOut()); a dialog that no action closes
 * is closed with reject() after the action, so a test never hangs in exec().
 *
 * chooseFolder() is the action for a folder chooser (QFileDialog::getExistingDirectory):
 * it types the folder's absolute path into the dialog's file name field and accepts.
 * QFileDialog::selectFile() would not do: it leaves the field as it was whenever the field
 * already has the focus, which depends on when the dialog was activated, and the dialog
 * then answers its own directory.
 *
 * Life cycle: one action per whenShown(); the driver may be armed again. Thread: GUI thread.
 */
#ifndef MODALDIALOGDRIVER_H
#define MODALDIALOGDRIVER_H

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QDialog;

class ModalDialogDriver : public QObject
{
    Q_OBJECT

public:
    explicit ModalDialogDriver(QObject* parent = nullptr);
    ~ModalDialogDriver() override;

    void whenShown(std::function<void(QDialog*)> action, int timeoutMs = 5000);
    bool handled() const { return _handled; }
    bool timedOut() const { return _timedOut; }
    QString dialogTitle() const { return _title; }

    // Chooses folder in dialog, a QFileDialog in directory mode; false if it is none.
    static bool chooseFolder(QDialog* dialog, const QString& folder);

private:
    void poll();

    QTimer _timer;
    std::function<void(QDialog*)> _action;
    qint64 _deadline = 0;
    bool _handled = false;
    bool _timedOut = false;
    QString _title;
};

#endif // MODALDIALOGDRIVER_H
