/*
 * XvfbDisplay: a virtual X display of its own for a test that runs a whole GUI program,
 * and the synthetic input and screen grabs done on it with xdotool and ImageMagick.
 *
 * start() takes the first free display number from 90 up (one whose lock file and socket
 * do not exist, and that Xvfb accepts), with one 1280 x 800 screen and no TCP listener;
 * false, with the reason in error(), when Xvfb or the tools are missing or no display
 * starts. environment() is the caller's environment with DISPLAY set, for the programs
 * the test starts. The destructor stops the server.
 *
 * The tool calls wait for their command (at most 10 s); *ok tells whether it ran and
 * succeeded. Thread: the test's thread only.
 */
#ifndef XVFBDISPLAY_H
#define XVFBDISPLAY_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class XvfbDisplay
{
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool start();
    QString error() const { return _error; }
    QString name() const { return _name; }
    QProcessEnvironment environment() const;

    // xdotool with the arguments; its output, trimmed.
    QString xdotool(const QStringList& arguments, bool* ok = nullptr) const;
    // The first visible window whose name matches the pattern (an extended regular
    // expression), waiting for it up to timeout milliseconds; empty when none came.
    QString waitForWindow(const QString& namePattern, int timeout) const;
    QString windowName(const QString& window) const;
    // The whole screen as a PNG file.
    bool saveScreen(const QString& fileName) const;

private:
    bool run(const QString& program, const QStringList& arguments, QString* output) const;

    QProcess _server;
    QString _name;
    QString _error;
};

#endif // XVFBDISPLAY_H
