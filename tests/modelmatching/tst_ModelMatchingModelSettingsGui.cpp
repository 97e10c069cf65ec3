/*
 * Checks the model settings editor against the settings record in both directions. Edits made
 * through the widgets must reach the record and be announced, while UpdateWidget must show the
 * record without writing to it or signalling. Tests find the widgets by object name, change them
 * as a user would, and then compare the record, the spied signals and the viewer's overlays. Most
 * of them put regions or values into the record through the facade first and refresh before
 * attaching their spies, so that only the step under test is counted. The last cases cover modes,
 * and editors that have no record or no facade.
 */
#include "ModelMatchingEditors.h"

#include <ModelMatchingErrors.h>
#include <ModelMatching_ModelSettings_Gui_MouseDraw_Model_Roi.h>
#include <Halcon.h>
#include <ThreadChecker.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

using Edit = std::function<void(ModelMatching_ModelSettings_Gui&)>;

// Fills the region by position, so the order of the values must match the fields of
// ModelMatchingRoi. Type 1 is listed as a rectangle, 2 as an ellipse and 5 as unknown.
ModelMatchingRoi roi(int type, double x, double y, double width, double height, double angle = 0.0)
{
    return {type, x, y, width, height, angle};
}

// Writes the regions past the editor and then refreshes it, since the list shows them only after
// UpdateWidget. The refresh is silent and selects nothing, so a test has to choose the current
// item itself.
void setRois(ModelMatchingEditors& editors, const QList<ModelMatchingRoi>& rois)
{
    editors.setup.facade->EditSettings([&rois](ModelMatchingSettings& s) { s.Model.ROI = rois; });
    editors.modelGui->UpdateWidget();
}

// Number of contours in the overlay of that exact name; -1 when there is none.
int overlayContours(Hobject_View_Gui& viewer, const QString& name)
{
    Halcon::Hobject object;
    bool visible = false;
    bool selected = false;
    if (!viewer.getObject(name, object, visible, selected))
        return -1;
    // Cast to int so that QCOMPARE gets the same type as the expected counts.
    return int(object.CountObj());
}

} // namespace

// Test columns are stored by meta-type, so both function types are declared here. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(RecordChange)

class tst_ModelMatchingModelSettingsGui : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyFieldReachesTheRecord_data();
    void everyFieldReachesTheRecord();
    void contrastsStayInOrder_data();
    void contrastsStayInOrder();
    void refreshShowsTheRecordAndWritesNothing();
    void filterGroupsFollowTheDrawSettings();
    void selectionDrawsTheRegions();
    void removingRegionsRedrawsTheViewer_data();
    void removingRegionsRedrawsTheViewer();
    void removeWithoutSelectionDoesNothing();
    void analyseModeClearsSelectionAndEndsTools();
    void unknownModeChangesNothing();
    void withoutRecordNothingIsWritten();
};

void tst_ModelMatchingModelSettingsGui::initTestCase()
{
    runOperatorsSeriallyUnderThreadChecker();
}

// Each row pairs an edit of one widget with the change it should make to the record. The strength
// combos start at index 0 while the stored modes start at 1, so index 0 is stored as 1 and index 8
// as 9.
void tst_ModelMatchingModelSettingsGui::everyFieldReachesTheRecord_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<RecordChange>("expect");
    // The typed parameters turn each lambda into the std::function its column was declared with.
    // Streamed directly, a lambda would have its own type and would not match the column.
    auto row = [](const char* name, Edit edit, RecordChange expect) { QTest::newRow(name) << edit << expect; };
    row("median used", [](auto& g) { child<QGroupBox>(g, "m_QGroupBox_Filter_Median_Used")->setChecked(true); },
        [](auto& s) { s.Filter.Median.Used = true; });
    row("median first strength", [](auto& g) {
        child<QComboBox>(g, "m_QComboBox_Filter_Median_Mode")->setCurrentIndex(0);
    }, [](auto& s) { s.Filter.Median.Mode = 1; });
    row("shock used", [](auto& g) { child<QGroupBox>(g, "m_QGroupBox_Filter_Shock_Used")->setChecked(true); },
        [](auto& s) { s.Filter.Shock.Used = true; });
    row("shock last strength", [](auto& g) {
        child<QComboBox>(g, "m_QComboBox_Filter_Shock_Mode")->setCurrentIndex(8);
    }, [](auto& s) { s.Filter.Shock.Mode = 9; });
    row("emphasize used", [](auto& g) {
        child<QGroupBox>(g, "m_QGroupBox_Filter_Emphasize_Used")->setChecked(true);
    }, [](auto& s) { s.Filter.Emphasize.Used = true; });
    row("emphasize strength", [](auto& g) {
        child<QComboBox>(g, "m_QComboBox_Filter_Emphasize_Mode")->setCurrentIndex(4);
    }, [](auto& s) { s.Filter.Emphasize.Mode = 5; });
    row("picture contrast", [](auto& g) {
        child<QSpinBox>(g, "m_QSpinBox_Picture_MinContrast")->setValue(25);
    }, [](auto& s) { s.Picture.MinContrast = 25; });
    // The spin box cuts 400 down to its maximum before it reports the change, so 100 is what gets
    // stored.
    row("picture contrast above its range", [](auto& g) {
        child<QSpinBox>(g, "m_QSpinBox_Picture_MinContrast")->setValue(400);
    }, [](auto& s) { s.Picture.MinContrast = 100; });
    row("minimum element size", [](auto& g) {
        child<QSpinBox>(g, "m_QSpinBox_Model_MinElementSize")->setValue(35);
    }, [](auto& s) { s.Model.MinElementSize = 35; });
    row("first match metric", [](auto& g) {
        child<QComboBox>(g, "m_QComboBox_Model_MatchMetric")->setCurrentIndex(0);
    }, [](auto& s) { s.Model.MatchMetric = ModelMatchingSettings::MatchMetric_UsePolarity; });
    // An emptied combo box reports index -1: nothing is stored then.
    row("emptied strength combo", [](auto& g) { child<QComboBox>(g, "m_QComboBox_Filter_Median_Mode")->clear(); },
        [](auto&) {});
}

// Builds the expected record by applying the row's change to a copy of the current one, then
// compares the complete settings. An edit that also touched another field would fail too.
void tst_ModelMatchingModelSettingsGui::everyFieldReachesTheRecord()
{
    QFETCH(Edit, edit);
    QFETCH(RecordChange, expect);
    ModelMatchingEditors editors;
    editors.setup.facade->SetModelPictureMode(ModelMatching::Mode_DefineModel);
    editors.modelGui->UpdateWidget();
    ModelMatchingSettings expected = editors.settings();
    expect(expected);
    // Listens at the facade and not at the editor, so the announcement has to travel the whole way
    // from the widget.
    QSignalSpy changed(editors.setup.facade.get(), &ModelMatching::signal_SettingChanged);

    edit(*editors.modelGui);

    QCOMPARE(editors.settings(), expected);
    // A row whose expected record equals default settings, such as the emptied combo, expects no
    // signal. The others expect exactly one.
    QCOMPARE(changed.size(), expected == ModelMatchingSettings() ? 0 : 1);
}

void tst_ModelMatchingModelSettingsGui::contrastsStayInOrder_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("announced");
    // The record starts at low 30, high 40.
    QTest::newRow("low above high raises high") << "m_QSpinBox_Model_ContrastLow" << 60 << 60 << 60 << 2;
    QTest::newRow("high below low lowers low") << "m_QSpinBox_Model_ContrastHigh" << 20 << 20 << 20 << 2;
    QTest::newRow("low within order") << "m_QSpinBox_Model_ContrastLow" << 35 << 35 << 40 << 1;
    QTest::newRow("high within order") << "m_QSpinBox_Model_ContrastHigh" << 90 << 30 << 90 << 1;
}

// The contrast being edited keeps its new value and the other one gives way, in the record as well
// as in its spin box.
void tst_ModelMatchingModelSettingsGui::contrastsStayInOrder()
{
    QFETCH(QString, edited);
    QFETCH(int, value);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(int, announced);
    ModelMatchingEditors editors;
    editors.setup.facade->EditSettings([](ModelMatchingSettings& s) {
        s.Model.ContrastLow = 30;
        s.Model.ContrastHigh = 40;
    });
    // The spin boxes must show 30 and 40 before the edit, and the spy is attached only afterwards
    // so that it counts the edit alone.
    editors.modelGui->UpdateWidget();
    QSignalSpy changed(editors.modelGui.get(), &ModelMatching_ModelSettings_Gui::signal_SettingChanged);

    child<QSpinBox>(*editors.modelGui, qPrintable(edited))->setValue(value);

    QCOMPARE(editors.settings().Model.ContrastLow, low);
    QCOMPARE(editors.settings().Model.ContrastHigh, high);
    QCOMPARE(child<QSpinBox>(*editors.modelGui, "m_QSpinBox_Model_ContrastLow")->value(), low);
    QCOMPARE(child<QSpinBox>(*editors.modelGui, "m_QSpinBox_Model_ContrastHigh")->value(), high);
    QCOMPARE(changed.size(), announced);
}

// Fills the record with values that can be told apart, refreshes once, and checks that each widget
// shows its value while the record stays the same.
void tst_ModelMatchingModelSettingsGui::refreshShowsTheRecordAndWritesNothing()
{
    ModelMatchingEditors editors;
    editors.setup.facade->EditSettings([](ModelMatchingSettings& s) {
        s.Filter.Median = {true, 7};
        s.Filter.Shock = {false, 2};
        s.Picture.MinContrast = 12;
        // Out of order, as a file may hold them.
        s.Model.ContrastLow = 60;
        s.Model.ContrastHigh = 40;
        s.Model.MinElementSize = 15;
        s.Model.MatchMetric = ModelMatchingSettings::MatchMetric_IgnoreLocalPolarity;
        // One region of each kind that the list can name, including a type it does not know.
        s.Model.ROI = {roi(1, 1.5, 2.25, 10, 20, 5.125), roi(2, 30, 40, 5, 6), roi(5, 0, 0, 1, 1)};
    });
    const ModelMatchingSettings before = editors.settings();
    ModelMatching_ModelSettings_Gui& gui = *editors.modelGui;
    QTreeWidget* tree = child<QTreeWidget>(gui, "m_QTreeWidget_Model_ROI");
    // Both spies are in place before the refresh. If filling the widgets ran the edit handlers,
    // the contrasts 60 and 40 would be put in order and the record would be changed by merely
    // showing it.
    QSignalSpy changed(&gui, &ModelMatching_ModelSettings_Gui::signal_SettingChanged);
    QSignalSpy current(tree, &QTreeWidget::currentItemChanged);

    QCOMPARE(gui.UpdateWidget(), ModelMatchingErrors::NoError);

    QCOMPARE(editors.settings(), before);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(current.size(), 0);
    QVERIFY(child<QGroupBox>(gui, "m_QGroupBox_Filter_Median_Used")->isChecked());
    // The stored mode is one more than the combo index, so mode 7 must select the seventh entry.
    QCOMPARE(child<QComboBox>(gui, "m_QComboBox_Filter_Median_Mode")->currentText(), QStringLiteral("(7) Extreme"));
    QVERIFY(!child<QGroupBox>(gui, "m_QGroupBox_Filter_Shock_Used")->isChecked());
    // A filter that is off shows only its title.
    QCOMPARE(child<QGroupBox>(gui, "m_QGroupBox_Filter_Shock_Used")->maximumHeight(), 15);
    QCOMPARE(child<QComboBox>(gui, "m_QComboBox_Filter_Shock_Mode")->currentText(), QStringLiteral("(2) Soft"));
    QCOMPARE(child<QSpinBox>(gui, "m_QSpinBox_Picture_MinContrast")->value(), 12);
    // The pair is shown as stored, out of order; a refresh does not correct it.
    QCOMPARE(child<QSpinBox>(gui, "m_QSpinBox_Model_ContrastLow")->value(), 60);
    QCOMPARE(child<QSpinBox>(gui, "m_QSpinBox_Model_ContrastHigh")->value(), 40);
    QCOMPARE(child<QSpinBox>(gui, "m_QSpinBox_Model_MinElementSize")->value(), 15);
    QCOMPARE(child<QComboBox>(gui, "m_QComboBox_Model_MatchMetric")->currentText(),
             QStringLiteral("Ignore local polarity"));

    QCOMPARE(tree->topLevelItemCount(), 3);
    // Values are shown with two decimals. 5.125 lies exactly half-way between two of them, and the
    // expected text fixes that it is rounded up to 5.13.
    const QStringList first{"1", "1.50", "2.25", "10.00", "20.00", "5.13", "Rectangle"};
    for (int column = 0; column < first.size(); ++column)
        QCOMPARE(tree->topLevelItem(0)->text(column), first.at(column));
    // The first column numbers the regions from 1, while GetSelectedRoi counts from 0.
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("2"));
    QCOMPARE(tree->topLevelItem(1)->text(6), QStringLiteral("Ellipse"));
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("3"));
    QCOMPARE(tree->topLevelItem(2)->text(6), QStringLiteral("Unknown"));
    // The list only displays the regions; their values cannot be typed over in place.
    QVERIFY(!(tree->topLevelItem(0)->flags() & Qt::ItemIsEditable));

    // A tree whose signals someone else blocked stays blocked.
    tree->blockSignals(true);
    gui.UpdateWidget();
    QVERIFY(tree->signalsBlocked());
    tree->blockSignals(false);

    // The next edit of either contrast puts the pair in order.
    child<QSpinBox>(gui, "m_QSpinBox_Model_ContrastHigh")->setValue(45);
    QCOMPARE(editors.settings().Model.ContrastLow, 45);
    QCOMPARE(editors.settings().Model.ContrastHigh, 45);
}

void tst_ModelMatchingModelSettingsGui::filterGroupsFollowTheDrawSettings()
{
    ModelRoiDrawSettings draw = ModelMatchingEditors::stitcherRoiDrawing();
    ModelMatchingEditors stitcher(draw);
    ModelMatching_ModelSettings_Gui& gui = *stitcher.modelGui;
    // isHidden reports an explicit hide even when the window is not on screen. isVisible would
    // then be false for every group and tell nothing.
    QVERIFY(!child<QGroupBox>(gui, "m_QGroupBox_Filter_Median_Used")->isHidden());
    QVERIFY(!child<QGroupBox>(gui, "m_QGroupBox_Filter_Shock_Used")->isHidden());
    QVERIFY(child<QGroupBox>(gui, "m_QGroupBox_Filter_Emphasize_Used")->isHidden());
    QVERIFY(!child<QToolButton>(gui, "m_QToolButton_MouseSelect_Model_Move")->isEnabled());
    QCOMPARE(gui.objectName(), QStringLiteral("ModelMatching_ModelSettings_Gui"));
}

// Selecting an item must draw all regions that have a contour, and highlight the one whose list
// index was chosen.
void tst_ModelMatchingModelSettingsGui::selectionDrawsTheRegions()
{
    ModelMatchingEditors editors;
    QCOMPARE(editors.setup.facade->SetModelPictureMode(ModelMatching::Mode_DefineModel), ModelMatchingErrors::NoError);
    // The unknown region makes no contour: the highlight must still be the selected one.
    setRois(editors, {roi(5, 0, 0, 1, 1), roi(1, 10, 10, 20, 20), roi(2, 50, 40, 10, 10)});
    QTreeWidget* tree = child<QTreeWidget>(*editors.modelGui, "m_QTreeWidget_Model_ROI");
    QToolButton* move = child<QToolButton>(*editors.modelGui, "m_QToolButton_MouseSelect_Model_Move");
    const QString prefix = QString::fromLatin1(ModelMatchingEditors::kRoiPrefix);

    tree->setCurrentItem(tree->topLevelItem(2));

    QCOMPARE(editors.modelGui->GetSelectedRoi(), 2);
    QVERIFY(move->isEnabled());
    // Three regions but two contours, so list index 2 belongs to the second contour. The highlight
    // is therefore checked by its place in the picture and not by a number.
    QCOMPARE(overlayContours(editors.viewer(), prefix + "Area."), 2);
    Halcon::Hobject highlighted;
    bool visible = false;
    bool selected = false;
    QVERIFY(editors.viewer().getObject(prefix + "Area.Selected.", highlighted, visible, selected));
    Halcon::HTuple row1, column1, row2, column2;
    // The bounding box identifies the region: position (50, 40) and size 10 by 10 percent, times
    // 4, give columns 200 to 240 and rows 160 to 200. One pixel of tolerance is left for the
    // contour's points.
    QCOMPARE(Halcon::smallest_rectangle1_xld(highlighted, &row1, &column1, &row2, &column2), Halcon::kSuccess);
    // The ellipse: 40 x 40 pixels from (160, 200).
    QVERIFY(std::abs(column1.D() - 200.0) < 1.0 && std::abs(column2.D() - 240.0) < 1.0);
    QVERIFY(std::abs(row1.D() - 160.0) < 1.0 && std::abs(row2.D() - 200.0) < 1.0);

    // A null current item means no selection, which the editor reports as -1, and the move tool
    // goes off with it.
    tree->setCurrentItem(nullptr);
    QCOMPARE(editors.modelGui->GetSelectedRoi(), -1);
    QVERIFY(!move->isEnabled());
}

void tst_ModelMatchingModelSettingsGui::removingRegionsRedrawsTheViewer_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("regionsLeft");
    QTest::newRow("remove selected") << "m_QPushButton_Model_Remove" << 1;
    QTest::newRow("remove all") << "m_QPushButton_Model_RemoveAll" << 0;
}

// Both buttons run through the same checks: the record, the list, the selection and the viewer
// must agree after the click.
void tst_ModelMatchingModelSettingsGui::removingRegionsRedrawsTheViewer()
{
    QFETCH(QString, button);
    QFETCH(int, regionsLeft);
    ModelMatchingEditors editors;
    editors.setup.facade->SetModelPictureMode(ModelMatching::Mode_DefineModel);
    setRois(editors, {roi(1, 10, 10, 20, 20), roi(2, 50, 40, 10, 10)});
    QTreeWidget* tree = child<QTreeWidget>(*editors.modelGui, "m_QTreeWidget_Model_ROI");
    tree->setCurrentItem(tree->topLevelItem(0));
    const QString prefix = QString::fromLatin1(ModelMatchingEditors::kRoiPrefix);
    QCOMPARE(overlayContours(editors.viewer(), prefix + "Area."), 2);
    // Attached after the selection, so the single expected signal belongs to the click.
    QSignalSpy changed(editors.modelGui.get(), &ModelMatching_ModelSettings_Gui::signal_SettingChanged);

    child<QPushButton>(*editors.modelGui, qPrintable(button))->click();

    QCOMPARE(editors.settings().Model.ROI.size(), regionsLeft);
    // The rectangle was the selected region, so the ellipse must be the one that is left.
    if (regionsLeft == 1)
        QCOMPARE(editors.settings().Model.ROI.first().Type, int(ModelMatchingRoi::Type_Ellipse));
    QCOMPARE(tree->topLevelItemCount(), regionsLeft);
    // The selection is cleared even when a region is left; it does not pass on to the neighbour
    // that takes over index 0.
    QCOMPARE(editors.modelGui->GetSelectedRoi(), -1);
    QVERIFY(!child<QToolButton>(*editors.modelGui, "m_QToolButton_MouseSelect_Model_Move")->isEnabled());
    QCOMPARE(changed.size(), 1);
    // What is gone is no longer shown, and nothing stays highlighted.
    QCOMPARE(overlayContours(editors.viewer(), prefix + "Area."), regionsLeft == 0 ? -1 : regionsLeft);
    QCOMPARE(overlayContours(editors.viewer(), prefix + "Area.Selected."), -1);
}

void tst_ModelMatchingModelSettingsGui::removeWithoutSelectionDoesNothing()
{
    ModelMatchingEditors editors;
    editors.setup.facade->SetModelPictureMode(ModelMatching::Mode_DefineModel);
    setRois(editors, {roi(1, 10, 10, 20, 20)});
    QSignalSpy changed(editors.modelGui.get(), &ModelMatching_ModelSettings_Gui::signal_SettingChanged);
    // The list has a region but no current item, so the button finds nothing to remove and stays
    // silent.
    child<QPushButton>(*editors.modelGui, "m_QPushButton_Model_Remove")->click();
    QCOMPARE(editors.settings().Model.ROI.size(), 1);
    QCOMPARE(changed.size(), 0);
    // Emptying an empty list is still announced.
    setRois(editors, {});
    child<QPushButton>(*editors.modelGui, "m_QPushButton_Model_RemoveAll")->click();
    // The refresh in setRois does not signal, so the one announcement comes from the click.
    QCOMPARE(changed.size(), 1);
}

void tst_ModelMatchingModelSettingsGui::analyseModeClearsSelectionAndEndsTools()
{
    ModelMatchingEditors editors;
    editors.setup.facade->SetModelPictureMode(ModelMatching::Mode_DefineModel);
    setRois(editors, {roi(1, 10, 10, 20, 20)});
    ModelMatching_ModelSettings_Gui& gui = *editors.modelGui;
    QTreeWidget* tree = child<QTreeWidget>(gui, "m_QTreeWidget_Model_ROI");
    QToolButton* move = child<QToolButton>(gui, "m_QToolButton_MouseSelect_Model_Move");
    tree->setCurrentItem(tree->topLevelItem(0));
    // Needs the selection made just before; without one the move tool would switch itself off at
    // once and there would be nothing to end.
    move->setChecked(true);
    QVERIFY(gui.GetMouseDraw()->moveTool()->isActive());

    // Set on the editor directly and not through the facade, so what follows is the editor's own
    // doing.
    QCOMPARE(gui.SetMode(ModelMatching::Mode_Analyse), ModelMatchingErrors::NoError);

    QCOMPARE(gui.GetSelectedRoi(), -1);
    QVERIFY(!tree->currentItem());
    QVERIFY(!move->isEnabled() && !move->isChecked());
    QVERIFY(!gui.GetMouseDraw()->moveTool()->isActive());
    QVERIFY(!child<QWidget>(gui, "m_QWidget_ModelSettings")->isEnabled());

    // Going back enables the panel again but restores neither the selection nor the tool, so the
    // user has to pick a region anew.
    QCOMPARE(gui.SetMode(ModelMatching::Mode_DefineModel), ModelMatchingErrors::NoError);
    QVERIFY(child<QWidget>(gui, "m_QWidget_ModelSettings")->isEnabled());
    // The selection is not given back.
    QCOMPARE(gui.GetSelectedRoi(), -1);
    QVERIFY(!move->isEnabled());
}

void tst_ModelMatchingModelSettingsGui::unknownModeChangesNothing()
{
    ModelMatchingEditors editors;
    ModelMatching_ModelSettings_Gui& gui = *editors.modelGui;
    QVERIFY(!child<QWidget>(gui, "m_QWidget_ModelSettings")->isEnabled());
    // 0 and 3 are not modes the editor knows. Each is answered with GeneralError, and the panel,
    // disabled from the start, must not become enabled by it.
    QCOMPARE(gui.SetMode(0), ModelMatchingErrors::GeneralError);
    QCOMPARE(gui.SetMode(3), ModelMatchingErrors::GeneralError);
    QVERIFY(!child<QWidget>(gui, "m_QWidget_ModelSettings")->isEnabled());
}

void tst_ModelMatchingModelSettingsGui::withoutRecordNothingIsWritten()
{
    Hobject_View_Gui viewer;
    // A facade without a record behind it. It and the viewer are declared before the editor that
    // is given their addresses, so they outlive it.
    ModelMatching facade(QStringLiteral("CrossModel"), nullptr);
    ModelMatching_ModelSettings_Gui gui(&facade, ModelRoiDrawSettings(), &viewer);
    QSignalSpy changed(&gui, &ModelMatching_ModelSettings_Gui::signal_SettingChanged);
    // Having nothing to show is no error.
    QCOMPARE(gui.UpdateWidget(), ModelMatchingErrors::NoError);
    child<QSpinBox>(gui, "m_QSpinBox_Model_ContrastLow")->setValue(50);
    child<QComboBox>(gui, "m_QComboBox_Model_MatchMetric")->setCurrentIndex(1);
    // With a record, removing all regions is announced even when the list is empty. Without one,
    // this click must stay silent like the two edits before it.
    child<QPushButton>(gui, "m_QPushButton_Model_RemoveAll")->click();
    QCOMPARE(changed.size(), 0);

    // Here even the facade is missing. Nothing is compared after the last edit: the test passes if
    // the refresh reports no error and the edit returns normally.
    ModelMatching_ModelSettings_Gui alone(nullptr, ModelRoiDrawSettings(), &viewer);
    QCOMPARE(alone.UpdateWidget(), ModelMatchingErrors::NoError);
    child<QGroupBox>(alone, "m_QGroupBox_Filter_Median_Used")->setChecked(true);
}

QTEST_MAIN(tst_ModelMatchingModelSettingsGui)
#include "tst_ModelMatchingModelSettingsGui.moc"
