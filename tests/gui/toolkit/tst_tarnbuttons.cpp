// The push-button family (states, signals and their order, content widgets, class and
// colour buttons), the class label, the state button, the measurement descriptor, the
// confirmation interface's defaults, and the image tool bar with its icon tree.
#include "core/classification/tarnclassinfo.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "gui/toolkit/tarnclasslabel.h"
#include "gui/toolkit/tarncolorbutton.h"
#include "gui/toolkit/tarnconfirmable.h"
#include "gui/toolkit/tarnimagecontrolframe.h"
#include "gui/models/tarnmeasurementinfo.h"
#include "gui/toolkit/tarnpushbutton.h"
#include "gui/toolkit/tarnstatebutton.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Logs the polishes of one widget, so that a test sees when style sheets are re-read.
class PolishLog : public QProxyStyle
{
public:
    // Not owned. Nothing is recorded while this is null.
    QStringList* log = nullptr;
    // Compared by address only, so that polishes of other widgets do not enter the log.
    const QWidget* watched = nullptr;
    // Logs before handing on, so the entry stands where the polish begins. The using line below
    // keeps the palette and application overloads visible, which this override would otherwise
    // hide.
    void polish(QWidget* widget) override
    {
        if (log && widget == watched)
            log->append("polish");
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;
};

// Records the button's signals and style re-polishes in the order they happen.
class Recorder : public QObject
{
public:
    // Both toggled overloads are recorded, the bool written as 1 or 0: "toggled(1)" and, with id
    // 7, "toggled(7,1)". Setting the style polishes the button at once, so the log is cleared at
    // the end and a test starts from an empty list.
    explicit Recorder(TarnPushButton* button)
    {
        _style.log = &log;
        _style.watched = button;
        button->setStyle(&_style);
        connect(button, &TarnPushButton::clicked, this, [this] { log.append("clicked"); });
        connect(button, qOverload<bool>(&TarnPushButton::toggled), this,
                [this](bool on) { log.append(QStringLiteral("toggled(%1)").arg(on)); });
        connect(button, qOverload<int, bool>(&TarnPushButton::toggled), this,
                [this](int id, bool on) { log.append(QStringLiteral("toggled(%1,%2)").arg(id).arg(on)); });
        log.clear();
    }
    // Declared before the style that points to it, so it is destroyed after it. Public, because
    // tests filter it and count its entries.
    QStringList log;

private:
    PolishLog _style;
};

// Counts the calls to the virtual update function. The override does not call the base, so the
// components themselves are not refreshed in this class.
class CountingButton : public TarnPushButton
{
public:
    int updates = 0;
    void updateUiComponents() override { ++updates; }
};

// Overrides nothing, so calls through the interface reach its defaults. Q_INTERFACES is what lets
// qobject_cast find the interface from a plain QWidget pointer.
class PlainPage : public QWidget, public TarnConfirmable
{
    Q_OBJECT
    Q_INTERFACES(TarnConfirmable)
};

} // namespace

// A test builds its own widgets and drives them by setters or by events sent straight to them. The
// application's style sheet is the one piece of shared state touched here, and
// checkedButtonsLookChecked resets it.
class TstTarnButtons : public QObject
{
    Q_OBJECT

private slots:
    void pressAndRelease_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("plain") << false << QStringList{"clicked"};
        // The toggles belong to the press and the click to the release, hence this order. The 7 is
        // the id the test sets.
        QTest::newRow("checkable") << true << QStringList{"toggled(1)", "toggled(7,1)", "clicked"};
    }
    void pressAndRelease()
    {
        QFETCH(bool, checkable);
        QFETCH(QStringList, log);
        TarnPushButton button;
        button.setId(7);
        button.setCheckable(checkable);
        // Gives the button a known area: (10, 10) lies inside it and (500, 500) outside.
        button.resize(80, 40);
        Recorder recorder(&button);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(button.pressed());
        QCOMPARE(button.checked(), checkable);  // toggled at the press
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(500, 500));  // outside still clicks
        QVERIFY(!button.pressed());
        // Only the signals and their order matter here; the polishes are counted in the next test.
        recorder.log.removeAll("polish");
        QCOMPARE(recorder.log, log);
    }

    void repeatedValuesEmitNothingAndDoNotRepolish()
    {
        TarnPushButton button;
        Recorder recorder(&button);
        // Both values are the defaults already, so neither a signal nor a polish may follow.
        button.setChecked(false);
        button.setPressed(false);
        QCOMPARE(recorder.log, QStringList());
        button.setChecked(true);
        // No id was set, so the second overload carries -1. The polish comes last: listeners have
        // been told before the style sheet is read again.
        QCOMPARE(recorder.log, (QStringList{"toggled(1)", "toggled(-1,1)", "polish"}));
        // The same value by way of the property system must be recognised as no change, leaving
        // the three entries from before.
        button.setProperty("checked", true);
        QCOMPARE(recorder.log.size(), 3);
    }

    void doubleClickTogglesTwice()
    {
        TarnPushButton button;
        button.setCheckable(true);
        QSignalSpy clicked(&button, &TarnPushButton::clicked);
        // What the window system delivers for a double click: the second press comes as
        // a double-click event, which the toolkit handles as a press.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            // A release reports no button as still held, while both kinds of press report the left
            // one.
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&button, &event);
        }
        // Two whole clicks: the first press checks the button, the double-click press unchecks it
        // again.
        QCOMPARE(clicked.count(), 2);
        QVERIFY(!button.checked());
    }

    void checkableTakesEffectAtTheNextPress()
    {
        TarnPushButton button;
        QTest::mousePress(&button, Qt::LeftButton);
        // Toggling happens at the press, and this press came before the button was checkable, so
        // the release changes nothing. The full click after it does.
        button.setCheckable(true);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QVERIFY(!button.checked());
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.checked());
    }

    void idAndTitleAlwaysUpdateAndToggleCarriesTheCurrentId()
    {
        CountingButton button;
        button.setId(3);
        button.setId(3);
        button.setTitle(QStringLiteral("a"));
        button.setTitle(QStringLiteral("a"));
        // Two ids and two titles, the second of each a repeat: unlike setChecked, these setters
        // update without comparing.
        QCOMPARE(button.updates, 4);
        QSignalSpy toggled(&button, qOverload<int, bool>(&TarnPushButton::toggled));
        button.setId(9);
        button.setChecked(true);
        // The id is read when the signal is sent, so listeners get 9 and not the earlier 3.
        QCOMPARE(toggled.first().at(0).toInt(), 9);
    }

    void contentWidgetIsReplaced()
    {
        TarnPushButton button;
        // The QPointer turns null when the label is deleted, which is how the test sees the
        // deletion.
        QPointer<QWidget> first = new QLabel(QStringLiteral("first"));
        button.setContentWidget(first);
        QCOMPARE(first->parentWidget(), &button);
        auto* second = new QLabel(QStringLiteral("second"));
        button.setContentWidget(second);
        // No event loop runs between the call and this check, so the old widget has to be deleted
        // at once and not later. Its place in the layout must go too, which the count of 1 shows.
        QVERIFY(!first);
        QCOMPARE(button.contentWidget(), second);
        QCOMPARE(button.layout()->count(), 1);
    }

    void classButtons()
    {
        TarnClassInfoButton empty;
        // Without class information the button has the id -1 and a placeholder text.
        QCOMPARE(empty.classId(), -1);
        QCOMPARE(empty.contentWidget()->objectName(), QStringLiteral("classContentWidget"));
        QCOMPARE(empty.findChild<QLabel*>("_plblName")->text(), QStringLiteral("ClassName"));
        QVERIFY(TarnClassInfoButton::createButtons({}).isEmpty());

        QList<TarnClassInfo> infos;
        for (const auto& [id, name, color] : {std::tuple{4, "Hole", Qt::red}, std::tuple{8, "Spot", Qt::blue}}) {
            TarnClassInfo info;
            info.setClassId(id);
            info.setName(QLatin1String(name));
            info.setColor(color);
            infos.append(info);
        }
        // The buttons come back without a parent and belong to the caller. A button's id is its
        // position in the list, while the class id comes from the information: 0 and 1 against 4
        // and 8.
        const QList<TarnPushButton*> buttons = TarnClassInfoButton::createButtons(infos);
        QCOMPARE(buttons.size(), 2);
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        for (int i = 0; i < buttons.size(); ++i) {
            auto* button = qobject_cast<TarnClassInfoButton*>(buttons.at(i));
            QVERIFY(button);
            QVERIFY(!button->parent());
            QCOMPARE(button->id(), i);
            QCOMPARE(button->classId(), infos.at(i).classId());
            QCOMPARE(button->findChild<QLabel*>("_plblName")->text(), infos.at(i).name());
            const QImage square = button->findChild<QLabel*>("_plblIcon")->pixmap().toImage();
            // The square measures 25 by 25, so (12, 12) is its centre, clear of an edge.
            QCOMPARE(square.size(), QSize(25, 25));
            QCOMPARE(square.pixelColor(12, 12), infos.at(i).color());
            // Adding a button to the layout makes the row its parent, and the row then deletes it.
            layout->addWidget(button);
        }
        auto* second = qobject_cast<TarnClassInfoButton*>(buttons.at(1));
        second->setShowName(false);
        // isHidden tells an explicit hide; isVisible would be false for both labels, as the row
        // has not been shown.
        QVERIFY(second->findChild<QLabel*>("_plblName")->isHidden());
        QVERIFY(!second->findChild<QLabel*>("_plblIcon")->isHidden());
        auto* colour = new TarnColorButton;
        colour->setColor(QColor(0, 240, 130));
        QCOMPARE(colour->contentWidget()->objectName(), QStringLiteral("ColorButton"));
        QCOMPARE(colour->findChild<QLabel*>("_plblColor")->pixmap().toImage().pixelColor(25, 25), QColor(0, 240, 130));
        layout->addWidget(colour);
        // An empty answer from save fails the test.
        QVERIFY(!GuiScreenshot::save(&row, QStringLiteral("buttons-class-and-colour")).isEmpty());
    }

    // The colour goes into the style sheet as the text it came in, so a hex value and a colour
    // name both work. The id -1 is kept as it is.
    void classLabel()
    {
        TarnClassLabel label(QStringLiteral("Hole"), QStringLiteral("#ff0000"), -1);
        QCOMPARE(label.classId(), -1);
        QCOMPARE(label.objectName(), QStringLiteral("ClassLabel"));
        QCOMPARE(label.findChild<QFrame*>("_pColorBox")->styleSheet(), QStringLiteral("background: #ff0000"));
        QCOMPARE(label.findChild<QLabel*>("_plblClassName")->text(), QStringLiteral("Hole"));
        TarnClassLabel named(QStringLiteral("Spot"), QStringLiteral("darkgreen"), 3);
        QCOMPARE(named.classId(), 3);
        QCOMPARE(named.findChild<QFrame*>("_pColorBox")->styleSheet(), QStringLiteral("background: darkgreen"));
    }

    void stateButton()
    {
        TarnStateButton numbered(0, nullptr);
        // The face shows the id plus one: 0 gives "1" and, further down, 4 gives "5". An id of -1
        // shows nothing.
        QCOMPARE(numbered.text(), QStringLiteral("1"));
        QVERIFY(numbered.isCheckable());
        TarnStateButton plain(nullptr);
        QCOMPARE(plain.id(), -1);
        QVERIFY(plain.text().isEmpty());
        plain.setId(4);
        QCOMPARE(plain.text(), QStringLiteral("5"));

        // The overload with the id has to be named, since QAbstractButton brings a clicked(bool)
        // of its own.
        QSignalSpy clicked(&plain, qOverload<int>(&TarnStateButton::clicked));
        QTest::mouseClick(&plain, Qt::LeftButton);
        QVERIFY(plain.isChecked());
        plain.setChecked(false);
        plain.setChecked(false);
        // One from the mouse and one from the first setChecked(false); the repeat changes nothing
        // and is silent. The signal thus follows a change of the checked state, whether a mouse or
        // code made it.
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.first().at(0).toInt(), 4);

        QSignalSpy hovered(&plain, &TarnStateButton::hovered);
        // Enter and leave are sent by hand because the button is not on screen. The signal tells
        // them apart by true and false and carries the id 4.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&plain, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&plain, &leave);
        QCOMPARE(hovered.count(), 2);
        QCOMPARE(hovered.at(0), (QVariantList{4, true}));
        QCOMPARE(hovered.at(1), (QVariantList{4, false}));

        // The state is a property apart from checked: setting it neither checks the button nor
        // adds to the clicked count.
        plain.setState(true);
        QVERIFY(plain.property("state").toBool());
        QVERIFY(!plain.isChecked());
        QCOMPARE(clicked.count(), 2);
    }

    // Under the client's shipped style sheet a checked button of the toolkit reads as
    // checked: the operator tells the classes an export lists from those it leaves out.
    void checkedButtonsLookChecked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("push button") << QStringLiteral("push");
        QTest::newRow("class button") << QStringLiteral("class");
        QTest::newRow("state button") << QStringLiteral("state");
    }
    void checkedButtonsLookChecked()
    {
        QFETCH(QString, kind);
        // Needs QUALON_SOURCE_DIR in the environment; without it the path does not lead to the
        // sheet and the next check fails.
        QFile sheet(qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/apps/qualonclient/configs/qualon.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        // A guard, because a failing check returns from the middle of the test and the sheet would
        // then stay on for the tests after it.
        const auto plainAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });

        TarnClassInfo hole;
        hole.setClassId(4);
        hole.setName(QStringLiteral("Hole"));
        hole.setColor(Qt::red);
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        QList<QWidget*> buttons;
        // Two buttons set up alike, apart from the number on the state buttons, so that a large
        // difference between their pictures comes from the checked state.
        for (int i = 0; i < 2; ++i) {
            QWidget* button = nullptr;
            if (kind == QLatin1String("state")) {
                button = new TarnStateButton(i, nullptr);
            } else {
                auto* push = kind == QLatin1String("class") ? new TarnClassInfoButton : new TarnPushButton;
                if (auto* classButton = qobject_cast<TarnClassInfoButton*>(push))
                    classButton->setClassInfo(hole);
                else
                    push->setContentWidget(new QLabel(QStringLiteral("Entry")));
                // Needed for the push buttons only; a state button is checkable from the start.
                push->setCheckable(true);
                button = push;
            }
            layout->addWidget(button);
            buttons << button;
        }
        row.show();
        // The pictures are taken from the widgets as laid out and styled, so the window has to be
        // up first.
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // The first unchecked, the second checked by a click, as the operator checks it.
        QTest::mouseClick(buttons[1], Qt::LeftButton, {}, buttons[1]->rect().center());
        // Read as a property because the two families have no common C++ getter: checked() on one,
        // isChecked() on the other.
        QVERIFY(buttons[1]->property("checked").toBool());
        QVERIFY(!buttons[0]->property("checked").toBool());
        // The comparison below goes pixel by pixel at equal positions and so needs equal sizes.
        QCOMPARE(buttons[0]->size(), buttons[1]->size());
        const QImage unchecked = buttons[0]->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage checked = buttons[1]->grab().toImage().convertToFormat(QImage::Format_RGB32);
        GuiScreenshot::save(&row, QStringLiteral("buttons-checked-") + kind);
        // Clearly: most of the face differs by more than a shade.
        qsizetype differing = 0;
        for (int y = 0; y < checked.height(); ++y) {
            for (int x = 0; x < checked.width(); ++x) {
                const QColor a = unchecked.pixelColor(x, y);
                const QColor b = checked.pixelColor(x, y);
                // Sums the distances of the three channels: a grey of 200 against one of 180 gives
                // 3 * 20 = 60 and just counts.
                if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) >= 60)
                    ++differing;
            }
        }
        const qsizetype pixels = qsizetype(checked.width()) * checked.height();
        // At least half of the pixels must differ; of 4000 that is 2000. Multiplying by two avoids
        // the rounding of a division.
        QVERIFY2(differing * 2 >= pixels, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(pixels)));
    }

    void measurementInfoIsSharedUntilWritten()
    {
        const TarnMeasurementInfo fresh;
        QCOMPARE(fresh.role(), -1);
        QVERIFY(fresh.name().isEmpty());
        QVERIFY(fresh.picture().isNull());

        TarnMeasurementInfo first;
        first.setRole(1002);
        first.setName(QStringLiteral("Diameter"));
        TarnMeasurementInfo copy = first;
        // A copy shares its data until one side is written. Writing the name then gives the copy
        // data of its own: the first keeps "Diameter", and the role 1002 comes along.
        QVERIFY(copy.isSharedWith(first));
        copy.setName(QStringLiteral("Width"));
        QVERIFY(!copy.isSharedWith(first));
        QCOMPARE(first.name(), QStringLiteral("Diameter"));
        QCOMPARE(copy.name(), QStringLiteral("Width"));
        QCOMPARE(copy.role(), 1002);
        // Assigning an object to itself must not lose its data.
        copy = copy;
        QCOMPARE(copy.name(), QStringLiteral("Width"));
        QList<TarnMeasurementInfo> list{first, copy};
        list.append(first);
        QVERIFY(list.first().isSharedWith(first));
    }

    void confirmableDefaultsAndInterfaceLookup()
    {
        PlainPage page;
        QWidget* widget = &page;
        // The cast starts from a QWidget pointer, which knows nothing of the interface in C++, so
        // the answer has to come from the meta-object.
        TarnConfirmable* confirmable = qobject_cast<TarnConfirmable*>(widget);
        QVERIFY(confirmable);
        QVERIFY(widget->qt_metacast(TarnConfirmable_iid));
        QVERIFY(!confirmable->hasChanged());
        QVERIFY(!confirmable->needConfirmation());
        // The default must be callable with nothing to save.
        confirmable->saveChanges();
        QWidget other;
        // A widget that does not declare the interface gives null.
        QVERIFY(!qobject_cast<TarnConfirmable*>(&other));
    }

    void iconsResolveAsSvg_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("camera") << ":/icons/camera" << QSize(48, 48);
        for (const char* name : {"close", "defectMask", "expand", "grid", "next", "now", "previous", "save2",
                                 "snapshot", "zoomIn", "zoomOut"})
            QTest::newRow(name) << QStringLiteral(":/icons/%1").arg(QLatin1String(name)) << QSize(100, 100);
    }
    void iconsResolveAsSvg()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QImageReader reader(path);
        // The resource paths have no suffix, so the reader cannot take the format from the name.
        QCOMPARE(reader.format(), QByteArray("svg"));
        QCOMPARE(reader.size(), size);
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        // Counts the pixels that are not fully transparent, as a picture can load and still show
        // nothing.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        }
        // More than a fiftieth must be painted: over 200 pixels of a 100 by 100 icon, over 46 of
        // the 48 by 48 camera.
        QVERIFY2(painted > image.width() * image.height() / 50, qPrintable(path));
    }

    void toolBarForwardsClicks_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("signal");
        // Signals are kept as text because some carry a bool and some nothing, and their member
        // pointers would not fit one column.
        QTest::newRow("save image") << int(TarnImageControlFrame::SaveImage) << "_pbtnSaveImage"
                                    << QByteArray(SIGNAL(saveImageClicked()));
        QTest::newRow("save settings") << int(TarnImageControlFrame::SaveSettings) << "_pbtnSaveSettings"
                                       << QByteArray(SIGNAL(saveSettingsClicked()));
        QTest::newRow("mask") << int(TarnImageControlFrame::Mask) << "_pbtnMask" << QByteArray(SIGNAL(maskClicked(bool)));
        QTest::newRow("zoom in") << int(TarnImageControlFrame::ZoomIn) << "_pbtnZoomIn"
                                 << QByteArray(SIGNAL(zoomInClicked()));
        QTest::newRow("zoom out") << int(TarnImageControlFrame::ZoomOut) << "_pbtnZoomOut"
                                  << QByteArray(SIGNAL(zoomOutClicked()));
        QTest::newRow("actual size") << int(TarnImageControlFrame::ActualSize) << "_pbtnActualSize"
                                     << QByteArray(SIGNAL(actualSizeClicked()));
        QTest::newRow("fit") << int(TarnImageControlFrame::FitToView) << "_pbtnFitToView"
                             << QByteArray(SIGNAL(fitToViewClicked()));
        QTest::newRow("grid") << int(TarnImageControlFrame::Grid) << "_pbtnGrid" << QByteArray(SIGNAL(gridClicked(bool)));
    }
    void toolBarForwardsClicks()
    {
        QFETCH(int, button);
        QFETCH(QString, name);
        QFETCH(QByteArray, signal);
        TarnImageControlFrame bar;
        const auto which = static_cast<TarnImageControlFrame::Button>(button);
        QToolButton* target = bar.findChild<QToolButton*>(name);
        // The button is reached by its object name and by its number; both ways must lead to the
        // same one.
        QCOMPARE(bar.button(which), target);
        QSignalSpy spy(&bar, signal.constData());
        // Spies on the other seven signals, made on the heap because a QSignalSpy cannot be copied
        // into a list.
        QList<QSignalSpy*> others;
        for (const char* other : {SIGNAL(saveImageClicked()), SIGNAL(saveSettingsClicked()), SIGNAL(maskClicked(bool)),
                                  SIGNAL(gridClicked(bool)), SIGNAL(zoomInClicked()), SIGNAL(zoomOutClicked()),
                                  SIGNAL(actualSizeClicked()), SIGNAL(fitToViewClicked())}) {
            // Compared as text, so a signature has to be written the same way here and in the data
            // rows.
            if (QByteArray(other) != signal)
                others.append(new QSignalSpy(&bar, other));
        }
        bar.show();
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        for (QSignalSpy* other : others)
            QCOMPARE(other->count(), 0);
        qDeleteAll(others);
        bar.setButtonTooltip(which, QStringLiteral("tip"));
        QCOMPARE(target->toolTip(), QStringLiteral("tip"));
        bar.setButtonEnabled(which, false);
        QVERIFY(!target->isEnabled());
        bar.setButtonVisible(which, false);
        QVERIFY(target->isHidden());
    }

    void toolBarStatesAndOutOfRangeButtons()
    {
        TarnImageControlFrame bar;
        bar.resize(252, 30);
        QSignalSpy mask(&bar, &TarnImageControlFrame::maskClicked);
        bar.setMaskState(true);
        bar.setGridState(true);
        QVERIFY(bar.button(TarnImageControlFrame::Mask)->isChecked());
        QVERIFY(bar.button(TarnImageControlFrame::Grid)->isChecked());
        // Setting the states from code checks the buttons without sending the signals meant for
        // clicks.
        QCOMPARE(mask.count(), 0);
        bar.show();
        QTest::mouseClick(bar.button(TarnImageControlFrame::Mask), Qt::LeftButton);
        QCOMPARE(mask.count(), 1);
        // The mask was switched on above, so the click switches it off and the signal carries
        // false.
        QCOMPARE(mask.first().first().toBool(), false);

        const auto outside = static_cast<TarnImageControlFrame::Button>(8);
        // The buttons have the numbers 0 to 7. For 8 the lookup gives null, and the three setters
        // after it must do nothing.
        QVERIFY(!bar.button(outside));
        bar.setButtonVisible(outside, false);
        bar.setButtonEnabled(outside, false);
        bar.setButtonTooltip(outside, QStringLiteral("x"));

        QVERIFY(bar.button(TarnImageControlFrame::ZoomIn)->autoRepeat());
        QVERIFY(bar.button(TarnImageControlFrame::ZoomOut)->autoRepeat());
        QVERIFY(!bar.button(TarnImageControlFrame::FitToView)->autoRepeat());
        QCOMPARE(bar.button(TarnImageControlFrame::ActualSize)->text(), QStringLiteral("1:1"));
        QVERIFY(bar.button(TarnImageControlFrame::ActualSize)->icon().isNull());
        for (int i = 0; i < 8; ++i) {
            // ActualSize shows the text "1:1" in place of an icon.
            if (i != TarnImageControlFrame::ActualSize)
                QVERIFY(!bar.button(static_cast<TarnImageControlFrame::Button>(i))->icon().isNull());
        }
        QVERIFY(!GuiScreenshot::save(&bar, QStringLiteral("toolbar-image-control")).isEmpty());

        // A hidden button keeps its place: shown again, it is back between its neighbours.
        QToolButton* grid = bar.button(TarnImageControlFrame::Grid);
        bar.setButtonVisible(TarnImageControlFrame::Grid, false);
        // Lets the event loop run, so the layout takes in the hidden button before it is shown
        // again.
        QTest::qWait(10);
        bar.setButtonVisible(TarnImageControlFrame::Grid, true);
        // The layout moves the buttons from the event loop, so the position is polled. From left
        // to right the order is mask, grid, save image.
        QTRY_VERIFY(bar.button(TarnImageControlFrame::Mask)->x() < grid->x());
        QVERIFY(grid->x() < bar.button(TarnImageControlFrame::SaveImage)->x());
    }

    void zoomRepeatsWhileHeld()
    {
        TarnImageControlFrame bar;
        bar.show();
        QSignalSpy zoomIn(&bar, &TarnImageControlFrame::zoomInClicked);
        QToolButton* button = bar.button(TarnImageControlFrame::ZoomIn);
        QTest::mousePress(button, Qt::LeftButton);
        // The times come from the button itself: with Qt's defaults of 300 ms and 100 ms this
        // waits 700 ms, room for several repeats.
        QTest::qWait(button->autoRepeatDelay() + 4 * button->autoRepeatInterval());
        QTest::mouseRelease(button, Qt::LeftButton);
        // The final release sends one click of its own, so two are the least that prove a repeat.
        // Asking for no more leaves room for a slow machine.
        QVERIFY2(zoomIn.count() >= 2, qPrintable(QString::number(zoomIn.count())));
    }
};

int main(int argc, char** argv)
{
    // Made before the test object and destroyed after it: the widgets and qApp need an
    // application, and main creates no other.
    TarnApplicationFixture fixture(argv[0]);
    TstTarnButtons test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnbuttons.moc"
