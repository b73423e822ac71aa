/*
 * TarnClientWindow: the client program's main window: a navigation column with one
 * button per page, the page shown beside it, and a status bar with the application's
 * text messages and the state of the connection; an Acknowledge button while digital
 * outputs wait for the operator.
 *
 * Pages and connection: pages take the engine object in their constructors, so they
 * exist only while the application is connected. start() connects; on success every
 * page is made (TarnClientPages); a failed attempt or a lost connection (also one lost
 * while the pages are made, which the window then disconnects) deletes the pages, shows
 * why (for a failed attempt the connection's reason; the status bar's line is shortened to
 * two thirds of the screen's width, its tooltip and the label in the page's place hold
 * the whole text), and tries again every 3 s. A modal dialog of a page still open when
 * the connection goes is rejected first, and the pages are then deleted from the event
 * loop, never under the dialog's own loop.
 *
 * Leaving a page (another page, closing the window) asks first when the page is a
 * TarnConfirmable with changes not yet applied: Yes applies them, No leaves them, closing
 * the question stays on the page. A page that only asks for confirmation, with nothing to
 * apply, is left without a question.
 *
 * Defects: a defect the operator clicks in a live view (TarnApplication::showDefect) opens
 * the full-size defect display over the window; it is deleted when closed, and with the
 * window at the latest.
 *
 * The navigation column is as wide as its texts need in the widest of the client's
 * languages, in every language, so that a change of language moves no page.
 *
 * Keys: Ctrl+PgDown and Ctrl+PgUp show the next and the previous page. The window title
 * is "Qualon - <page>".
 *
 * Life cycle: made by main() after TarnApplication, deleted before it. GUI thread only.
 */
#ifndef TARNCLIENTWINDOW_H
#define TARNCLIENTWINDOW_H

#include "apps/qualonclient/tarnclientpages.h"
#include "gui/models/tarndefectiterator.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class TarnDefectImageDisplay;

namespace Ui {
class ClientWindow;
}

class TarnClientWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit TarnClientWindow(const TarnClientPages& pages, QWidget* parent = nullptr);
    ~TarnClientWindow() override;

    // Connects (or keeps trying) and makes the pages.
    void start();
    int currentPage() const;
    bool hasPages() const { return !_pages.isEmpty(); }

public slots:
    // Shows a page by index in keys(); asks first when the current page has changes.
    bool showPage(int index);
    void showNextPage();
    void showPreviousPage();
    void activate();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void tryConnect();
    void connectionLost();
    void showTextMessage(const QString& message, int severity, int time);
    void updateAcknowledgement();
    void showDefect(const TarnDefectIterator& defect);

private:
    void makePages();
    void dropPages();
    bool mayLeaveCurrentPage();
    // The width the navigation column needs in the widest of the client's languages.
    int navigationWidth();
    void retranslate();
    void updateTitle();
    // What the client waits for or is connected to, told by the status bar's label and on
    // the empty page; told again in the new language after a switch.
    enum ConnectionState { Connecting, Retrying, Connected, Lost };
    void setConnectionState(ConnectionState state);

    Ui::ClientWindow* _ui;
    TarnClientPages _pageSet;
    QList<QAbstractButton*> _buttons;
    QButtonGroup* _pButtonGroup;
    QList<QPointer<QWidget>> _pages;
    QLabel* _pConnectionLabel;
    QLabel* _pWaitingLabel;
    ConnectionState _connectionState = Connecting;
    QPointer<TarnDefectImageDisplay> _pDefectDisplay;
    QTimer _retryTimer;
    QTimer _messageTimer;
    int _iCurrent = -1;
};

#endif // TARNCLIENTWINDOW_H
