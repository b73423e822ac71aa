// The layout inspector that the page walk relies on: each fault it names is found in a
// small widget tree that has it, and a tidy tree of the same widgets gives no finding
// (an inspector that finds nothing, or everything, would let the walk say nothing).
#include "tests/support/gui/layoutinspector.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

using Builder = std::function<void(QWidget* root, QHBoxLayout* row)>;

// Gives a label a width the layout may not change, so the text is cut however much room the row
// has. The label has no parent yet; the layout it is added to hands it to its widget.
QLabel* fixedLabel(const QString& text, int width)
{
    auto* label = new QLabel(text);
    label->setFixedWidth(width);
    return label;
}

} // namespace

// Lets a Builder travel through a test data column, so that each row carries the code that builds
// its own tree. The macro specialises a Qt template and so stands outside the namespace.
Q_DECLARE_METATYPE(Builder)

class TestLayoutInspector : public QObject
{
    Q_OBJECT

private slots:
    // Each builder gets a fresh root and its row layout, and should produce one fault and no
    // second one, since findsEachFault() accepts exactly one finding.
    void findsEachFault_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QString>("finding"); // the kind of the one finding expected, or empty

        QTest::newRow("tidy row") << Builder([](QWidget*, QHBoxLayout* row) {
            row->addWidget(new QLabel(QStringLiteral("Ignored margins")));
            row->addWidget(new QLabel(QStringLiteral("4.00 mm / 4.00 mm")));
            row->addWidget(new QPushButton(QStringLiteral("Acknowledge")));
            // The stretch takes the spare width, so the widgets before it keep their natural size
            // instead of growing.
            row->addStretch();
        }) << QString();
        QTest::newRow("label narrower than its text") << Builder([](QWidget*, QHBoxLayout* row) {
            row->addWidget(fixedLabel(QStringLiteral("Ignored margins"), 40));
            row->addStretch();
        }) << QStringLiteral("cut");
        QTest::newRow("rich text narrower than its text") << Builder([](QWidget*, QHBoxLayout* row) {
            // The tags are not drawn, so the width that matters is that of the rendered words.
            row->addWidget(fixedLabel(QStringLiteral("<b>Defect classes</b>"), 40));
            row->addStretch();
        }) << QStringLiteral("cut");
        QTest::newRow("wrapped label too low") << Builder([](QWidget*, QHBoxLayout* row) {
            auto* label = new QLabel(QStringLiteral("Numerical data and image stored, and more words"));
            label->setWordWrap(true);
            // At 60 pixels the text wraps onto several lines, which is allowed; the height of 16
            // is what cuts it.
            label->setFixedSize(60, 16);
            row->addWidget(label);
            row->addStretch();
        }) << QStringLiteral("cut");
        QTest::newRow("push button narrower than its text") << Builder([](QWidget*, QHBoxLayout* row) {
            auto* button = new QPushButton(QStringLiteral("Restore full image"));
            button->setFixedWidth(50);
            row->addWidget(button);
            row->addStretch();
        }) << QStringLiteral("cut");
        QTest::newRow("tool button narrower than its text") << Builder([](QWidget*, QHBoxLayout* row) {
            auto* button = new QToolButton;
            button->setText(QStringLiteral("Defect images"));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setFixedWidth(30);
            row->addWidget(button);
            row->addStretch();
        }) << QStringLiteral("cut");
        QTest::newRow("header section narrower than its title") << Builder([](QWidget*, QHBoxLayout* row) {
            auto* table = new QTableWidget(1, 2);
            table->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Acknowledgement")});
            // Only the second title is squeezed; "X" fits its section, so the table gives one
            // finding.
            table->horizontalHeader()->resizeSection(1, 40);
            table->verticalHeader()->hide();
            row->addWidget(table);
        }) << QStringLiteral("cut");
        QTest::newRow("ellipsis without tooltip") << Builder([](QWidget*, QHBoxLayout* row) {
            // The label has its natural width and is not cut. The fault lies in the text, which
            // ends in an ellipsis character while no tooltip gives the full value.
            row->addWidget(new QLabel(QStringLiteral("27/12/202") + QChar(0x2026)));
            row->addStretch();
        }) << QStringLiteral("elided without tooltip");
        QTest::newRow("texts run together") << Builder([](QWidget*, QHBoxLayout* row) {
            // Without spacing the second label starts where the first one ends. The root's margins
            // stay, so no edge finding is added.
            row->setSpacing(0);
            row->addWidget(new QLabel(QStringLiteral("Ignored margins")));
            row->addWidget(new QLabel(QStringLiteral("4.00 mm")));
            row->addStretch();
        }) << QStringLiteral("run together");
        QTest::newRow("text at the edge") << Builder([](QWidget*, QHBoxLayout* row) {
            // With the margins gone the label touches the root's border.
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new QLabel(QStringLiteral("Darker")));
            row->addStretch();
        }) << QStringLiteral("at the edge");
        QTest::newRow("child outside its parent") << Builder([](QWidget* root, QHBoxLayout*) {
            auto* stray = new QFrame(root);
            // The frame covers x from 250 to 350 in a root 300 wide, so 50 pixels hang out on the
            // right. It is not in the layout, which would otherwise move it inside.
            stray->setGeometry(250, 10, 100, 20);
        }) << QStringLiteral("outside");
        QTest::newRow("scroll contents larger than their viewport") << Builder([](QWidget*, QHBoxLayout* row) {
            auto* area = new QScrollArea;
            auto* contents = new QWidget;
            // Far larger than the 300 x 120 root, yet no finding is expected: contents beyond a
            // viewport can be scrolled to, unlike a child outside a plain parent.
            contents->setFixedSize(800, 600);
            auto* label = new QLabel(QStringLiteral("Lump"), contents);
            label->move(10, 10);
            area->setWidget(contents);
            row->addWidget(area);
        }) << QString();
    }

    void findsEachFault()
    {
        QFETCH(Builder, build);
        QFETCH(QString, finding);
        auto root = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(root.get());
        // Built before show(), because children added to a widget that is already visible stay
        // hidden until shown themselves.
        build(root.get(), row);
        // The builders' numbers, such as the stray frame's position, count on this size.
        root->resize(300, 120);
        root->show();
        // Delivers pending layout requests, so that the inspector measures final geometry.
        QCoreApplication::sendPostedEvents();
        const QStringList findings = LayoutInspector().inspect(root.get());
        if (finding.isEmpty()) {
            QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
            return;
        }
        QCOMPARE(findings.size(), 1);
        // A finding starts with its kind and a colon; including the colon keeps a longer kind with
        // the same beginning from matching.
        QVERIFY2(findings.first().startsWith(finding + QLatin1Char(':')), qPrintable(findings.first()));
    }

    // A finding names the widget by its path of object names, so that a failing walk
    // says where to look.
    void findingsNameTheWidget()
    {
        // On the stack, and parent of everything added below through the layouts, so the whole
        // tree goes with it.
        QWidget root;
        auto* row = new QHBoxLayout(&root);
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("_pInfoFrame"));
        auto* inner = new QHBoxLayout(frame);
        QLabel* label = fixedLabel(QStringLiteral("Ignored margins"), 30);
        label->setObjectName(QStringLiteral("label_13"));
        inner->addWidget(label);
        row->addWidget(frame);
        root.resize(300, 60);
        root.show();
        const QStringList findings = LayoutInspector().inspect(&root);
        QCOMPARE(findings.size(), 1);
        // The path joins the object names from the outside in, with the widget's text in quotes
        // after it. Using contains() leaves open what stands around them.
        QVERIFY2(findings.first().contains(QStringLiteral("_pInfoFrame/label_13 \"Ignored margins\"")),
                 qPrintable(findings.first()));
    }
};

// Creates a full application object, which widgets require; the guiless variant would not do.
QTEST_MAIN(TestLayoutInspector)
#include "tst_layoutinspector.moc"
