/*
 * What the tests that walk the client window's pages share: the views a page switches
 * between with its own buttons, and letting the window's posted work run between steps.
 * Header only; GUI thread.
 */
#ifndef CLIENTPAGEVIEWS_H
#define CLIENTPAGEVIEWS_H

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <QTest>

namespace ClientPageViews {

// The views a page switches between with its own buttons, by page key: the first is the
// one the page opens on.
inline const QMap<QString, QStringList>& viewButtons()
{
    static const QMap<QString, QStringList> buttons{
        {QStringLiteral("supervise"),
         {QStringLiteral("_pbtnShowProducts"), QStringLiteral("_pbtnShowDefectInfoList"),
          QStringLiteral("_pbtnShowDefectMap"), QStringLiteral("_pbtnShowTrendDisplay"),
          QStringLiteral("_pbtnShowDefectList")}},
        {QStringLiteral("defectRules"), {QStringLiteral("_pbtnRules"), QStringLiteral("_pbtnClasses")}},
        {QStringLiteral("productRules"), {QStringLiteral("_pbtnRules"), QStringLiteral("_pbtnClasses")}},
    };
    return buttons;
}

// Lets posted layout requests, polish events and the live views' updates run.
inline void settle(int ms = 0)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (ms > 0)
        QTest::qWait(ms);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace ClientPageViews

#endif // CLIENTPAGEVIEWS_H
