/*
 * TarnPrintQueue: what the print system (CUPS) says of a printer queue, asked before and
 * after a report page is sent to it.
 *
 * Why: QPrinter sends a page to a queue that is stopped or that refuses jobs just as to a
 * working one, and its painter ends with success either way, so a print that goes
 * nowhere would be silent. The export thread asks unavailableReason() before it paints
 * and lastRequestError() after, and reports either through exportError.
 *
 * lastRequestError() reads the print system's error of the last request made in the
 * calling thread: QPrinter hands the page over in the thread that ends its painter, so
 * right after QPainter::end() it is the page's own submission (or, when QPrinter asked
 * nothing, unavailableReason()'s successful look-up).
 *
 * Thread safety: stateless; callable from any thread (the print system keeps its server
 * choice and last error per thread).
 */
#ifndef TARNPRINTQUEUE_H
#define TARNPRINTQUEUE_H

#include <QString>

class TarnPrintQueue
{
public:
    // Empty when the named queue exists, accepts jobs and is not stopped; otherwise why
    // a page sent there would not be printed.
    static QString unavailableReason(const QString& printerName);
    // Empty when the last print-system request of this thread succeeded, else its error.
    static QString lastRequestError();
};

#endif // TARNPRINTQUEUE_H
