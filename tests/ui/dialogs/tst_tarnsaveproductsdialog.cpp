// The save-products dialog and the export setting editor inside it: the stored settings
// as buttons and the one remembered, the view remembered across uses, OK following the
// editor's accept state, the map handed to the export, and the editor's own start from
// the last custom export.
#include "ui/widgets/tarnexportsettingswidget.h"
#include "ui/dialogs/tarnsaveproductsdialog.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/application/tarnclientsettings.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Returns a complete settings map of ten keys in which the name alone varies, so entries of a list
// are told apart by position, not by their exportId of 3. The "name" key is present even for a
// null QString; a test that wants it missing has to remove it.
QVariantMap stored(const QString& name)
{
    return {{"name", name}, {"exportId", 3}, {"directory", "/tmp"}, {"saveCSV", true}, {"savePDF", false},
            {"print", false}, {"flipY", false}, {"flipX", true}, {"exportType", 1}, {"classes", QVariantList{1}}};
}

// The button is found by its object name and dereferenced at once, so the dialog must own a child
// named exactly _pbtnOk.
bool okEnabled(const TarnDialog& dialog)
{
    return dialog.findChild<QPushButton*>(QStringLiteral("_pbtnOk"))->isEnabled();
}

} // namespace

// Client settings are the channel between test and dialog: a test writes keys such as
// "exportSettings", then constructs the dialog, then reads its state or the keys it left behind.
// The TarnClientSettings objects are temporaries, so what one writes reaches the next through the
// store behind them, not through the object.
class TstTarnSaveProductsDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a remembered index or
    // view from one case cannot decide the next.
    void init() { TarnClientSettings().clear(); }

    // Expects the remembered index to count as a position in the stored list: 2 of three is kept,
    // while 5 and -1 lie outside 0..2 and fall back to 0.
    void rememberedStoredSettingIsChecked_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QVariant>("remembered");
        QTest::addColumn<int>("checked");
        QTest::newRow("third of three") << 3 << QVariant(2) << 2;
        QTest::newRow("gone: the first") << 3 << QVariant(5) << 0;
        QTest::newRow("negative: the first") << 3 << QVariant(-1) << 0;
        // An invalid QVariant makes the test skip writing the key, so this is the case of a
        // missing key, not of a stored 0.
        QTest::newRow("nothing remembered") << 2 << QVariant() << 0;
        // With an empty list even a remembered 0 has no button to point at, and the selection is
        // -1.
        QTest::newRow("none stored") << 0 << QVariant(0) << -1;
    }
    void rememberedStoredSettingIsChecked()
    {
        QFETCH(int, count);
        QFETCH(QVariant, remembered);
        QFETCH(int, checked);
        QVariantList list;
        for (int i = 0; i < count; ++i)
            list.append(stored(QStringLiteral("S%1").arg(i)));
        TarnClientSettings().setValue(QStringLiteral("exportSettings"), list);
        if (remembered.isValid())
            TarnClientSettings().setValue(QStringLiteral("selectedExportSettingsId"), remembered);
        TarnSaveProductsDialog dialog(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
        QCOMPARE(dialog.storedButtons().size(), count);
        QCOMPARE(dialog.selectedExportId(), checked);
        for (int i = 0; i < count; ++i)
            QCOMPARE(dialog.storedButtons().at(i)->isChecked(), i == checked);
        // Nothing stored: only the custom view, without the view buttons.
        QCOMPARE(dialog.findChild<QFrame*>(QStringLiteral("_pTitleFrame"))->isHidden(), count == 0);
        QCOMPARE(dialog.currentView(), count == 0 ? 1 : 0);
    }

    // Sets a missing name apart from an empty one: without the key the button reads "Unknown",
    // with an empty string it stays blank.
    void storedButtonsAreNamedByTheirMaps()
    {
        QVariantMap nameless = stored(QString());
        nameless.remove(QStringLiteral("name"));
        TarnClientSettings().setValue(QStringLiteral("exportSettings"),
                                      QVariantList{stored("Shift"), nameless, stored("")});
        TarnSaveProductsDialog dialog(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
        QStringList texts;
        for (QPushButton* button : dialog.storedButtons())
            texts << button->text();
        QCOMPARE(texts, (QStringList{"Shift", "Unknown", ""}));
        // The stored view hands the map on as stored, name included.
        dialog.storedButtons().at(2)->click();
        // Equality of the whole map also proves that the empty name is not replaced and that no
        // key is added on the way out.
        QCOMPARE(dialog.data().toMap(), stored(""));
        dialog.storedButtons().at(0)->click();
        QCOMPARE(dialog.selectedExportId(), 0);
        QCOMPARE(dialog.data().toMap(), stored("Shift"));
        dialog.resize(480, 300);
        GuiScreenshot::save(&dialog, QStringLiteral("tarnsaveproductsdialog-stored"));
    }

    void okFollowsTheCustomEditor()
    {
        TarnClientSettings().setValue(QStringLiteral("exportSettings"), QVariantList{stored("Shift")});
        TarnSaveProductsDialog dialog(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
        QVERIFY(okEnabled(dialog));
        dialog.findChild<QToolButton*>(QStringLiteral("_pbtnCustomSettings"))->click();
        QCOMPARE(dialog.currentView(), 1);
        // No output chosen: not a setting.
        QVERIFY(!okEnabled(dialog));
        // The directory is still empty here, because init() cleared the last custom export the
        // editor starts from.
        dialog.findChild<QPushButton*>(QStringLiteral("_pSaveCSV"))->click();
        QVERIFY(!okEnabled(dialog));  // a file needs a folder
        // CSV stays checked and the folder stays empty, yet OK is enabled: the chosen printout
        // makes the setting acceptable.
        dialog.findChild<QPushButton*>(QStringLiteral("_pPrint"))->click();
        QVERIFY(okEnabled(dialog));
        dialog.setTitle(QStringLiteral("Export products"));
        dialog.resize(480, 340);
        GuiScreenshot::save(&dialog, QStringLiteral("tarnsaveproductsdialog-custom"));
        const QVariantMap custom = dialog.data().toMap();
        // The dialog drops the name from a custom setting, although the editor's own map carries
        // one. The exportId 999 marks the map as custom, unlike the 3 of the stored entries.
        QVERIFY(!custom.contains(QStringLiteral("name")));
        QCOMPARE(custom.value(QStringLiteral("print")).toBool(), true);
        QCOMPARE(custom.value(QStringLiteral("exportId")).toInt(), 999);
        dialog.findChild<QPushButton*>(QStringLiteral("_pPrint"))->click();
        QVERIFY(!okEnabled(dialog));
        // OK has to be worked out anew on the change of view, or the editor's refusal would block
        // a valid stored setting.
        dialog.findChild<QToolButton*>(QStringLiteral("_pbtnPredefinedSettings"))->click();
        QVERIFY(okEnabled(dialog));
    }

    void closingStoresTheViewAndTheCustomData()
    {
        TarnClientSettings().setValue(QStringLiteral("exportSettings"), QVariantList{stored("Shift")});
        TarnClientSettings().setValue(QStringLiteral("selectedExportSettingsId"), 0);
        {
            // The inner scope destroys the dialog before the store is read, so the checks hold
            // whether it writes in reject() or in its destructor.
            TarnSaveProductsDialog dialog(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
            dialog.findChild<QToolButton*>(QStringLiteral("_pbtnCustomSettings"))->click();
            dialog.findChild<QPushButton*>(QStringLiteral("_pSavePDF"))->click();
            // View and editor contents are expected to be remembered even when the dialog is
            // cancelled and nothing is exported.
            dialog.reject();
        }
        QCOMPARE(TarnClientSettings().value(QStringLiteral("exportSettingsView")).toInt(), 1);
        const QVariantMap custom = TarnClientSettings().value(QStringLiteral("exportCustomData")).toMap();
        QCOMPARE(custom.value(QStringLiteral("savePDF")).toBool(), true);
        // The whole map, name included, as the editor writes it.
        QCOMPARE(custom.value(QStringLiteral("name")).toString(), QStringLiteral("Unknown"));
        QCOMPARE(custom.size(), 10);
        QCOMPARE(TarnClientSettings().value(QStringLiteral("selectedExportSettingsId")).toInt(), 0);
        // The next dialog opens where this one was left.
        TarnSaveProductsDialog again(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
        QCOMPARE(again.currentView(), 1);
        QCOMPARE(again.data().toMap().value(QStringLiteral("savePDF")).toBool(), true);
    }

    // A view number that fits neither page, here 7, opens the editor without checking a view
    // button, and closing the dialog replaces the 7 in the store by 1.
    void unknownViewChecksNeitherButton()
    {
        TarnClientSettings().setValue(QStringLiteral("exportSettings"), QVariantList{stored("Shift")});
        TarnClientSettings().setValue(QStringLiteral("exportSettingsView"), 7);
        {
            TarnSaveProductsDialog dialog(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
            QVERIFY(!dialog.findChild<QToolButton*>(QStringLiteral("_pbtnPredefinedSettings"))->isChecked());
            QVERIFY(!dialog.findChild<QToolButton*>(QStringLiteral("_pbtnCustomSettings"))->isChecked());
            QCOMPARE(dialog.currentView(), 1);
        }
        QCOMPARE(TarnClientSettings().value(QStringLiteral("exportSettingsView")).toInt(), 1);
    }

    void editorStartsFromTheLastCustomExport_data()
    {
        QTest::addColumn<QVariantMap>("start");
        QTest::addColumn<QVariantMap>("expected");  // keys compared after the start
        QTest::addColumn<bool>("accepted");
        QTest::newRow("nothing stored") << QVariantMap()
                                        << QVariantMap{{"name", "Unknown"}, {"directory", ""}, {"saveCSV", false},
                                                       {"print", false}, {"exportType", 0}, {"classes", QVariantList()}}
                                        << false;
        // An exportType of 2 is brought down to 1. Print is set so that the row is accepted
        // without a folder.
        QTest::newRow("automatic beyond 1") << QVariantMap{{"exportType", 2}, {"print", true}}
                                            << QVariantMap{{"exportType", 1}} << true;
        // From -1, 99, 4, -1 the 99 goes because no such class is offered, and the second -1
        // because it is a repeat. The result follows the order of the buttons, class 4 before -1,
        // not that of the stored list.
        QTest::newRow("classes offered only, once each")
            << QVariantMap{{"classes", QVariantList{-1, 99, 4, -1}}, {"savePDF", true}, {"directory", "/tmp/r"}}
            << QVariantMap{{"classes", QVariantList{4, -1}}, {"directory", "/tmp/r"}} << true;
        QTest::newRow("file without folder") << QVariantMap{{"saveCSV", true}} << QVariantMap{{"saveCSV", true}}
                                             << false;
    }
    void editorStartsFromTheLastCustomExport()
    {
        QFETCH(QVariantMap, start);
        QFETCH(QVariantMap, expected);
        QFETCH(bool, accepted);
        TarnClassInfo lump;
        lump.setClassId(4);
        lump.setName(QStringLiteral("Lump"));
        // Declared before the editor, which is given a pointer to it, so that it is destroyed
        // after the editor.
        TarnClassCatalogue catalogue;
        catalogue.setClassInfos(QStringLiteral("defect"), {lump});
        TarnClientSettings().setValue(QStringLiteral("exportCustomData"), start);
        TarnExportSettingsWidget editor;
        // Without a catalogue only the entry of defects without a class.
        QCOMPARE(editor.classButtons().size(), 1);
        // At construction class 4 had no button, so a stored choice of it has to take effect here,
        // when its button appears.
        editor.setClassCatalogue(&catalogue);
        // The offered classes and then the entry of defects without a class.
        QCOMPARE(editor.classButtons().size(), 2);
        QCOMPARE(static_cast<TarnClassInfoButton*>(editor.classButtons().last())->classId(), -1);
        const QVariantMap data = editor.data().toMap();
        QCOMPARE(data.size(), 10);
        QCOMPARE(data.value(QStringLiteral("exportId")).toInt(), 999);
        for (auto entry = expected.cbegin(); entry != expected.cend(); ++entry)
            QCOMPARE(data.value(entry.key()), entry.value());
        QCOMPARE(editor.acceptState(), accepted);
        // A cleared name is written as "Unknown".
        editor.findChild<QLineEdit*>(QStringLiteral("_pNameEdit"))->clear();
        QCOMPARE(editor.data().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Unknown"));
    }
};

// The fixture is constructed before the test object and destroyed after it, so it is in place for
// the whole run of qExec().
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnSaveProductsDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnsaveproductsdialog.moc"
