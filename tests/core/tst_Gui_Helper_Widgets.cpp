/*
 * Builds small widget trees and checks what the interface helpers do to them: column widths,
 * object names, margins, minimum sizes, splitter handles, waiting with events, and blocking of
 * signals. Each test makes its own objects, so only the picture search path from the setup is
 * shared. Besides the good case, several tests pin down what makes a helper return false and which
 * changes have or have not been made by then.
 */
#include "Gui_Helper.h"
#include "Gui_Helper_SignalBlocker.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A class of its own, so the class name shows where no name is given.
class ColonySettingsGui : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace

class tst_Gui_Helper_Widgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void widenColumnsToContents();
    void setObjectNameAndDock();
    void fillParentWidget_data();
    void fillParentWidget();
    void stackedWidgetMargins();
    void applyWidgetStyles();
    void waitProcessingEvents();
    void signalBlocker();
};

// ZELVORIN_SOURCE_DIR names the source tree when it is set; otherwise the path is formed from the
// name this source file was compiled under.
void tst_Gui_Helper_Widgets::initTestCase()
{
    // The handle pictures come from the source tree; the library's start is not needed.
    QDir::addSearchPath(QStringLiteral("pictures"),
                        qEnvironmentVariable("ZELVORIN_SOURCE_DIR", QStringLiteral(__FILE__ "/../../.."))
                            + QStringLiteral("/resources/pictures"));
}

// Filled columns become as wide as their header and their widest value; a column the
// operator made wider keeps its width, a hidden one stays hidden.
void tst_Gui_Helper_Widgets::widenColumnsToContents()
{
    QTreeWidget tree;
    // Each column stands for one case: 0 has a header wider than its value, 1 a long value in a
    // child row, 2 is already wide, and 3 is hidden.
    tree.setColumnCount(4);
    tree.setHeaderLabels({QStringLiteral("Container\nNumber"), QStringLiteral("Y\n[mm]"), QStringLiteral("wide"),
                          QStringLiteral("hidden")});
    auto* row = new QTreeWidgetItem(&tree);
    row->setText(0, QStringLiteral("1"));
    row->setText(1, QStringLiteral("188.123"));
    row->setText(2, QStringLiteral("x"));
    (new QTreeWidgetItem(row))->setText(1, QStringLiteral("1188.123"));
    // A tree view lays out child rows only while their parent is expanded, and the longest value
    // sits in the child.
    row->setExpanded(true);
    // 20 pixels is too narrow for the texts, so the checks below can pass only if the columns were
    // really widened.
    for (int column = 0; column < 4; ++column)
        tree.setColumnWidth(column, 20);
    // Far more than "x" or the header needs, so a helper that simply fitted the column to its
    // contents would shrink it and fail.
    tree.setColumnWidth(2, 400);
    tree.setColumnHidden(3, true);

    Gui_Helper::widenColumnsToContents(&tree);
    tree.show();
    // The widening is requested before the tree is visible, and the widths are read only once the
    // window is up.
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QHeaderView* header = tree.header();
    const QFontMetrics values(tree.font());
    // Lower bounds and not exact widths, since fonts and styles differ between machines.
    QVERIFY(tree.columnWidth(0) >= header->sectionSizeHint(0));
    QVERIFY(tree.columnWidth(1) >= header->sectionSizeHint(1));
    // The child row's value, indented under its container, fits too.
    QVERIFY(tree.columnWidth(1) >= values.horizontalAdvance(QStringLiteral("1188.123")));
    QCOMPARE(tree.columnWidth(2), 400);
    QVERIFY(tree.isColumnHidden(3));
}

void tst_Gui_Helper_Widgets::setObjectNameAndDock()
{
    QDockWidget dock;
    auto* page = new ColonySettingsGui;
    dock.setWidget(page);
    // An empty name falls back to the class name, and the dock around the page receives the same
    // name.
    QVERIFY(Gui_Helper::setObjectName(page, QString()));
    QCOMPARE(page->objectName(), QStringLiteral("ColonySettingsGui"));
    QCOMPARE(dock.objectName(), QStringLiteral("ColonySettingsGui"));
    QVERIFY(Gui_Helper::setObjectName(page, QStringLiteral("Colonies")));
    // A later call with a given name overwrites the one the dock got before.
    QCOMPARE(dock.objectName(), QStringLiteral("Colonies"));

    QWidget plainParent;
    auto* child = new QLineEdit(&plainParent);
    QVERIFY(Gui_Helper::setObjectName(child, QStringLiteral("Edit")));
    // Only a dock takes on the name of its content; any other parent is left alone.
    QVERIFY(plainParent.objectName().isEmpty());
    QVERIFY(!Gui_Helper::setObjectName(nullptr, QStringLiteral("x")));
}

// Three setups that must be refused and one that works. The text in the first column tells the
// test which widgets to build.
void tst_Gui_Helper_Widgets::fillParentWidget_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("expected");
    QTest::newRow("null") << "null" << false;
    QTest::newRow("no parent") << "orphan" << false;
    QTest::newRow("parent with layout") << "parent layout" << false;
    QTest::newRow("placeholder") << "placeholder" << true;
}

void tst_Gui_Helper_Widgets::fillParentWidget()
{
    QFETCH(QString, setup);
    QFETCH(bool, expected);
    QWidget placeholder;
    placeholder.setMinimumSize(50, 40);
    QWidget orphan;
    QWidget* widget = nullptr;
    if (setup == QLatin1String("orphan")) {
        // The orphan lives on the stack and has no parent, so there is nothing it could fill.
        widget = &orphan;
    } else if (setup != QLatin1String("null")) {
        widget = new QWidget(&placeholder);
        widget->setMinimumSize(30, 30);
        auto* inner = new QVBoxLayout(widget);
        // Margins and minimum sizes start above zero, so that the zeros expected at the end prove
        // a change.
        inner->setContentsMargins(9, 9, 9, 9);
        // A widget can have only one layout, so a parent that already has one cannot be given the
        // grid.
        if (setup == QLatin1String("parent layout"))
            new QVBoxLayout(&placeholder);
    }
    QCOMPARE(Gui_Helper::fillParentWidget(widget, true, true), expected);
    if (!expected) {
        // Only this row is asked for its size: in the null row there is no widget to ask.
        if (setup == QLatin1String("parent layout"))
            QCOMPARE(widget->minimumSize(), QSize(30, 30)); // untouched on failure
        return;
    }
    // On success the parent has gained a grid layout without margins, with the widget in its first
    // cell.
    auto* grid = qobject_cast<QGridLayout*>(placeholder.layout());
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), widget);
    QCOMPARE(widget->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    // Both minimum sizes, 50 by 40 on the parent and 30 by 30 on the widget, must be lifted.
    QCOMPARE(placeholder.minimumSize(), QSize(0, 0));
    QCOMPARE(widget->minimumSize(), QSize(0, 0));
}

void tst_Gui_Helper_Widgets::stackedWidgetMargins()
{
    QStackedWidget stack;
    auto* first = new QWidget;
    (new QVBoxLayout(first))->setContentsMargins(7, 7, 7, 7);
    // The middle page has no layout, so there are no margins to clear on it.
    auto* second = new QWidget;
    auto* third = new QWidget;
    (new QVBoxLayout(third))->setContentsMargins(7, 7, 7, 7);
    stack.addWidget(first);
    stack.addWidget(second);
    stack.addWidget(third);
    // The call stops at the page without a layout: the first page is already at 0, the third still
    // has its 7.
    QVERIFY(!Gui_Helper::clearStackedWidgetMargins(&stack));
    QCOMPARE(first->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(third->layout()->contentsMargins(), QMargins(7, 7, 7, 7));
    QStackedWidget empty;
    // With no pages nothing can fail, so an empty stack counts as success.
    QVERIFY(Gui_Helper::clearStackedWidgetMargins(&empty));
}

void tst_Gui_Helper_Widgets::applyWidgetStyles()
{
    QWidget root;
    auto* flat = new QGroupBox(&root);
    // Flat and raised boxes start with the same margins of 1, so any difference afterwards comes
    // from the flat setting alone.
    flat->setFlat(true);
    (new QVBoxLayout(flat))->setContentsMargins(1, 1, 1, 1);
    auto* raised = new QGroupBox(&root);
    (new QVBoxLayout(raised))->setContentsMargins(1, 1, 1, 1);
    auto* stack = new QStackedWidget(&root);
    auto* page = new QWidget;
    (new QVBoxLayout(page))->setContentsMargins(5, 5, 5, 5);
    stack->addWidget(page);
    // A QTabWidget keeps its pages in a QStackedWidget of its own, which a search for stacks below
    // the root also finds and has to leave out.
    auto* tabs = new QTabWidget(&root);
    auto* tabPage = new QWidget;
    (new QVBoxLayout(tabPage))->setContentsMargins(5, 5, 5, 5);
    tabs->addTab(tabPage, QStringLiteral("tab"));
    auto* splitter = new QSplitter(&root);

    QVERIFY(Gui_Helper::applyWidgetStyles(&root, true, true, true));
    // Only the flat box gets the new margins; the raised one below keeps its 1 on every side.
    QCOMPARE(flat->layout()->contentsMargins(), QMargins(6, 6, 6, 3));
    QCOMPARE(raised->layout()->contentsMargins(), QMargins(1, 1, 1, 1));
    QCOMPARE(page->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(tabPage->layout()->contentsMargins(), QMargins(5, 5, 5, 5)); // a tab widget's own stack
    QCOMPARE(splitter->handleWidth(), 20);

    // A failing step makes the result false, and the walk goes on.
    auto* badStack = new QStackedWidget(&root);
    // A page without a layout makes the clearing of this stack fail.
    badStack->addWidget(new QWidget);
    // Put back to 1, so that the 6, 6, 6, 3 checked next can come only from the second call.
    flat->layout()->setContentsMargins(1, 1, 1, 1);
    QVERIFY(!Gui_Helper::applyWidgetStyles(&root, true, false, true));
    QCOMPARE(flat->layout()->contentsMargins(), QMargins(6, 6, 6, 3));
    QVERIFY(!Gui_Helper::applyWidgetStyles(nullptr, true, true, true));
}

void tst_Gui_Helper_Widgets::waitProcessingEvents()
{
    bool delivered = false;
    // A timer of 0 ms fires as soon as events are processed, so even a wait of 0 has to process
    // them once.
    QTimer::singleShot(0, this, [&] { delivered = true; });
    Gui_Helper::waitProcessingEvents(0);
    QVERIFY(delivered);

    QElapsedTimer timer;
    timer.start();
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(1);
    Gui_Helper::waitProcessingEvents(25);
    // Only the lower limit is checked, as a busy machine may take longer. For the same reason one
    // tick is enough, although 25 ms would have room for many.
    QVERIFY(timer.elapsed() >= 25);
    QVERIFY(ticks > 0); // the event loop ran during the wait
}

void tst_Gui_Helper_Widgets::signalBlocker()
{
    QWidget root;
    auto* free = new QCheckBox(&root);
    auto* alreadyBlocked = new QCheckBox(&root);
    auto* doomed = new QCheckBox(&root);
    // Blocked before any blocker exists, so this state is not the blocker's to undo.
    alreadyBlocked->blockSignals(true);
    QSignalSpy spy(free, &QCheckBox::toggled);
    {
        Gui_Helper_SignalBlocker blocker(&root, true);
        // The box changes its state but the spy sees nothing, and the signal is not sent later
        // either.
        free->setChecked(true);
        QCOMPARE(spy.count(), 0);
        QVERIFY(doomed->signalsBlocked());
        // Deleted while the blocker is active: when the blocker ends at the closing brace it must
        // pass over this box and not touch freed memory.
        delete doomed;
        // A widget added later was not blocked by this blocker and is not touched.
        auto* late = new QCheckBox(&root);
        late->blockSignals(true);
        late->setObjectName(QStringLiteral("late"));
    }
    // The end of the block gave back only what the blocker had taken: this box sends again, while
    // the one blocked earlier and the late one stay blocked.
    QVERIFY(!free->signalsBlocked());
    QVERIFY(alreadyBlocked->signalsBlocked());
    QVERIFY(root.findChild<QCheckBox*>(QStringLiteral("late"))->signalsBlocked());
    // The box was left checked above, so this is a real change and sends toggled. A count of 1
    // shows that the blocked change was not counted.
    free->setChecked(false);
    QCOMPARE(spy.count(), 1);

    // A widget moved away from the root while blocked stays as it is.
    QWidget elsewhere;
    // Created with false, so nothing is blocked until setBlocked is called.
    Gui_Helper_SignalBlocker blocker(&root, false);
    blocker.setBlocked(true);
    QVERIFY(free->signalsBlocked());
    free->setParent(&elsewhere);
    blocker.setBlocked(false);
    // Unblocking covers only widgets still under the root, so a box moved out meanwhile keeps its
    // blocked state.
    QVERIFY(free->signalsBlocked());

    // A root that is gone is no harm.
    auto* shortLived = new QWidget;
    new QCheckBox(shortLived);
    Gui_Helper_SignalBlocker orphaned(shortLived, true);
    // Takes the child box with it, so root and child are both gone when setBlocked runs, and again
    // when the blocker itself is destroyed.
    delete shortLived;
    orphaned.setBlocked(false);
}

// Widgets need a QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(tst_Gui_Helper_Widgets)
#include "tst_Gui_Helper_Widgets.moc"
