/*
 * Drives the live view, the camera settings editor and the settings dialogs through the main
 * window's GUI_, Camera_ and Settings_ operations, and compares return codes and visible state.
 * One server window and one folder are made before the first test and serve all the tests, so the
 * camera, the dock and the drawn marks carry over from row to row. Tests therefore set their own
 * starting state: openLive opens the camera when it is closed and waits for a picture, and the
 * drawing tests clear the marks first. After each row cleanup puts back the timing and the
 * prepared dialog answers.
 */
#include "Camera.h"
#include "Camera_LiveView_Gui.h"
#include "Camera_LiveView_Timing.h"
#include "Camera_Settings.h"
#include "ColonySettings.h"
#include "Hobject_View_Gui.h"
#include "ImageStitcherSettings.h"
#include "MainWindowFixture.h"
#include "ui_MainWindowGui.h"

#include <QDockWidget>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

namespace {

// The values travel through the data table as int. settingsSelection names the first two in its
// switch and takes the stitcher as the default case.
enum Kind { CameraKind, ColonyKind, StitcherKind };

// Start of a mark's name in the view. The mark's own name, its shape and a closing dot follow: the
// rectangle of A is "LiveImage.Draw.A.Rectangle.".
const QString Marks = QStringLiteral("LiveImage.Draw.");

// Tests compare differences between two of these, not the bare numbers, so that anything else in
// the view does not count as a mark.
struct MarkCounts {
    int crosses = 0;
    int lines = 0;
    int texts = 0;
};

MarkCounts markCounts(MainWindowGui& window)
{
    MarkCounts counts;
    int images = 0, contours = 0, polygons = 0, regions = 0;
    // The view fills seven counts by reference, and here the order is texts, lines, crosses, the
    // reverse of the struct's. All are int, so a swap would compile and give wrong counts.
    window.liveViewGui()->view()->getObjectStatistics(images, contours, polygons, regions, counts.texts, counts.lines,
                                                      counts.crosses);
    return counts;
}

// Needs the full name with prefix, shape and closing dot. The answer is the return value of the
// lookup; the object and its two flags are fetched because the call demands them and are then
// dropped.
bool hasMark(MainWindowGui& window, const QString& name)
{
    Halcon::Hobject object;
    bool visible = false;
    bool selected = false;
    return window.liveViewGui()->view()->getObject(name, object, visible, selected);
}

} // namespace

// The live view, the camera settings editor and the settings choice as the control software
// reaches them through the window's operations, with the program as automation server and
// the simulated camera.
class tst_MainWindowLiveView : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once before the tests, cleanup after each row, and cleanupTestCase
    // once at the end. A slot ending in _data supplies the rows of the test of the same name.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void liveViewShow_data();
    void liveViewShow();
    void nothingToDrawOnWithoutAPicture();
    void drawClear_data();
    void drawClear();
    void drawArguments_data();
    void drawArguments();
    void aids_data();
    void aids();
    void savePicture_data();
    void savePicture();
    void settingsSelection_data();
    void settingsSelection();

private:
    // The camera open and its pictures shown in the live view.
    bool openLive();

    // Given to the window under test at its construction but filled in later by the tests.
    // Declared before m_test, so it outlives it.
    Answers m_answers;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<WindowUnderTest> m_test;
    // Not owned: it points to the window m_test made, and stays null when initTestCase stops
    // before that.
    MainWindowGui* m_window = nullptr;
};

void tst_MainWindowLiveView::initTestCase()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
    // A second camera settings file beside the default one, so that the selection rows can tell a
    // name they asked for from the fallback. QFile::copy fails when the target exists, so the
    // folder must not hold a "bench" yet.
    QVERIFY(QFile::copy(Camera_Settings::defaultFilePath(),
                        Camera_Settings::settingsFolder() + QStringLiteral("/bench") + Camera_Settings::fileExtension()));
    // A bare root element is enough here, as the selection test compares the listed name and not
    // the content.
    QVERIFY(writeFile(ImageStitcherSettings::settingsFolder() + QStringLiteral("/Q") + ImageStitcherSettings::fileExtension(),
                      "<x/>"));
    // True makes the window that of an automation server. The settings files are written before
    // this, so they are there from the window's start.
    m_test = std::make_unique<WindowUnderTest>(true, m_answers);
    m_window = &m_test->make();
}

void tst_MainWindowLiveView::cleanupTestCase()
{
    // The camera is closed through the window, so this comes before the window goes. The folder is
    // released last, after the window that worked in it.
    if (m_window)
        MainWindowFixture::answerOf([&] { return int(m_window->Camera_Close()); });
    m_window = nullptr;
    m_test.reset();
    m_folder.reset();
}

void tst_MainWindowLiveView::cleanup()
{
    // Runs after a failed row too, so the short wait of nothingToDrawOnWithoutAPicture cannot
    // reach the next test.
    Camera_LiveView_Timing::set(Camera_LiveView_Timing());
    // The handler set by settingsSelection refers to that function's local variables, which are
    // gone by now; it must not be called again.
    m_answers.dialog = {};
    m_answers.boxes.clear();
}

// Opens the camera only if it is closed, so rows after the first reuse it. False means that
// opening, showing or waiting for the picture failed; the steps after a failed one are skipped.
bool tst_MainWindowLiveView::openLive()
{
    bool open = false;
    m_window->Camera_IsOpen(open);
    if (!open && MainWindowFixture::answerOf([&] { return int(m_window->Camera_Open(QString())); }) != 0)
        return false;
    return m_window->GUI_LiveView_Show(1) == 0 && m_window->liveViewGui()->WaitForPicture() == 0;
}

void tst_MainWindowLiveView::liveViewShow_data()
{
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("floating");
    // Without its window a server's live view floats, so it can be seen at all.
    QTest::newRow("hidden window") << false << 1 << 0 << true << true;
    QTest::newRow("shown window") << true << 1 << 0 << true << false;
    // A refused mode must leave the dock as the test prepared it, hidden and docked, hence false
    // in both last columns.
    QTest::newRow("mode 2") << false << 2 << 104 << false << false;
    QTest::newRow("mode 0") << true << 0 << 104 << false << false;
}

void tst_MainWindowLiveView::liveViewShow()
{
    QFETCH(bool, windowShown);
    QFETCH(int, mode);
    QFETCH(int, result);
    QFETCH(bool, visible);
    QFETCH(bool, floating);
    QCOMPARE(windowShown ? m_window->GUI_Show(1) : m_window->GUI_Hide(), Errors::Type_Error(0));
    QDockWidget* dock = m_window->liveViewDock();
    // The dock is shared by all rows. Docked and hidden is the known start, so a floating dock
    // afterwards comes from GUI_LiveView_Show.
    dock->setFloating(false);
    dock->hide();
    QAction* action = m_window->form()->m_QAction_Menubar_View_LiveView;

    QCOMPARE(int(m_window->GUI_LiveView_Show(mode)), result);
    // Starts as the opposite of the expected value, so a call that returns 0 without setting it
    // fails the comparison.
    bool isVisible = !visible;
    QCOMPARE(m_window->GUI_LiveView_IsVisible(isVisible), Errors::Type_Error(0));
    QCOMPARE(isVisible, visible);
    QCOMPARE(dock->isFloating(), floating);
    // The menu's check mark may follow the dock with a delay, so it is polled, while the
    // visibility above must be right at once.
    QTRY_COMPARE(action->isChecked(), visible);

    // Also run after a refused mode: hiding a live view that is not shown still has to return 0.
    QCOMPARE(m_window->GUI_LiveView_Hide(), Errors::Type_Error(0));
    QCOMPARE(m_window->GUI_LiveView_IsVisible(isVisible), Errors::Type_Error(0));
    QVERIFY(!isVisible);
    QTRY_VERIFY(!action->isChecked());
    QCOMPARE(m_window->GUI_Hide(), Errors::Type_Error(0));
}

// With the camera closed the live view never shows a picture: every call that needs one
// gives up after the wait with 15, while clearing needs none.
void tst_MainWindowLiveView::nothingToDrawOnWithoutAPicture()
{
    Camera_LiveView_Timing timing;
    // The three calls below that expect 15 each wait this long before giving up; the other timings
    // keep their defaults.
    timing.waitTimeout = 300;
    Camera_LiveView_Timing::set(timing);
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(m_window->Camera_Close()); }), 0);
    // A picture left from an earlier test would let the calls below succeed, so the view is
    // emptied once the camera can send no more.
    m_window->liveViewGui()->view()->clear(true);
    QCOMPARE(m_window->GUI_LiveView_Show(1), Errors::Type_Error(0));

    QCOMPARE(m_window->GUI_LiveView_Draw_Cross(QStringLiteral("A"), 50, 50, 10, 0, QStringLiteral("red"), 1),
             Errors::Type_Error(15));
    QCOMPARE(m_window->GUI_LiveView_SavePicture(m_folder->filePath(QStringLiteral("live.png")), QStringLiteral("png"),
                                                100),
             Errors::Type_Error(15));
    // Showing the aid needs no picture and returns 0; asking for its value does and returns 15.
    QCOMPARE(m_window->GUI_LiveView_CameraFocus_Show(45, 30, 10, 10, 0, 50, 10), Errors::Type_Error(0));
    // Start values unlike the expected ones: the checks for 0.0 and false then prove that the
    // failed call resets its outputs.
    double current = 1.0, maximum = 1.0, lower = 1.0;
    bool inTolerance = true;
    QCOMPARE(m_window->GUI_LiveView_CameraFocus_GetCurrentValue(current, maximum, lower, inTolerance),
             Errors::Type_Error(15));
    QCOMPARE(current, 0.0);
    QVERIFY(!inTolerance);
    QCOMPARE(m_window->GUI_LiveView_Draw_ClearAll(), Errors::Type_Error(0));
    QCOMPARE(m_window->GUI_LiveView_Draw_Clear(QStringLiteral("A")), Errors::Type_Error(0));
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("live.png"))));
    QCOMPARE(m_window->GUI_LiveView_Hide(), Errors::Type_Error(0));
}

void tst_MainWindowLiveView::drawClear_data()
{
    // The crosses and lines columns count what is left after the clear, out of two crosses and one
    // line drawn. Clearing A removes one cross and leaves 2 - 1 = 1; an unknown name removes
    // nothing and is still no error.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("crosses");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("rectangle");
    // Drawn: A a cross and a rectangle, AB a cross, B a line.
    QTest::newRow("A takes its marks, not AB's") << "A" << 0 << 1 << 1 << false;
    QTest::newRow("AB") << "AB" << 0 << 1 << 1 << true;
    QTest::newRow("unknown name") << "C" << 0 << 2 << 1 << true;
    QTest::newRow("a name with a dot") << "A.Cross" << 3 << 2 << 1 << true;
    QTest::newRow("all") << QString() << 0 << 0 << 0 << false;
}

void tst_MainWindowLiveView::drawClear()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(int, crosses);
    QFETCH(int, lines);
    QFETCH(bool, rectangle);
    QVERIFY(openLive());
    QCOMPARE(m_window->GUI_LiveView_Draw_ClearAll(), Errors::Type_Error(0));
    // Taken after clearing, before drawing, so the later differences count just this row's marks.
    const MarkCounts before = markCounts(*m_window);
    QCOMPARE(m_window->GUI_LiveView_Draw_Cross(QStringLiteral("A"), 50, 50, 10, 45, QStringLiteral("red"), 2),
             Errors::Type_Error(0));
    QCOMPARE(m_window->GUI_LiveView_Draw_Rectangle(QStringLiteral("A"), 10, 10, 20, 10, 30, QStringLiteral("green"), 1,
                                                   QStringLiteral("margin")),
             Errors::Type_Error(0));
    // AB begins with A, so this mark shows whether a clear compares whole names or just their
    // beginning.
    QCOMPARE(m_window->GUI_LiveView_Draw_Cross(QStringLiteral("AB"), 20, 20, 5, 0, QStringLiteral("blue"), 1),
             Errors::Type_Error(0));
    QCOMPARE(m_window->GUI_LiveView_Draw_Line(QStringLiteral("B"), 0, 0, 40, 30, QStringLiteral("yellow"), 3),
             Errors::Type_Error(0));

    // A null name stands for the row that clears all. An empty but non-null one would go to
    // GUI_LiveView_Draw_Clear.
    const Errors::Type_Error code =
        name.isNull() ? m_window->GUI_LiveView_Draw_ClearAll() : m_window->GUI_LiveView_Draw_Clear(name);
    QCOMPARE(int(code), result);
    const MarkCounts after = markCounts(*m_window);
    QCOMPARE(after.crosses - before.crosses, crosses);
    QCOMPARE(after.lines - before.lines, lines);
    // Rectangles are not among the counts kept in MarkCounts, so this one is looked up by its full
    // name.
    QCOMPARE(hasMark(*m_window, Marks + QStringLiteral("A.Rectangle.")), rectangle);
    // The live picture itself is no mark.
    int width = 0;
    int height = 0;
    m_window->liveViewGui()->view()->getPictureSize(width, height);
    QVERIFY(width > 0 && height > 0);
}

void tst_MainWindowLiveView::drawArguments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("result");
    QTest::newRow("a listed colour") << "M" << "light blue" << 0;
    QTest::newRow("colour names are exact") << "M" << "Red" << 3;
    QTest::newRow("no colour") << "M" << "" << 3;
    QTest::newRow("a name with a dot") << "M.N" << "red" << 3;
}

void tst_MainWindowLiveView::drawArguments()
{
    QFETCH(QString, name);
    QFETCH(QString, color);
    QFETCH(int, result);
    QVERIFY(openLive());
    QCOMPARE(m_window->GUI_LiveView_Draw_ClearAll(), Errors::Type_Error(0));
    // The baseline for the text: an accepted call adds exactly one, a refused one must add none.
    const int texts = markCounts(*m_window).texts;
    QCOMPARE(int(m_window->GUI_LiveView_Draw_Text(name, 5, 5, QStringLiteral("Plate 1"), color, QStringLiteral("Arial"),
                                                  12)),
             result);
    QCOMPARE(markCounts(*m_window).texts - texts, result == 0 ? 1 : 0);
    // The same name and colour go through a second shape, so both calls must judge them alike.
    // Ellipses are not counted in MarkCounts, hence the lookup by name.
    QCOMPARE(int(m_window->GUI_LiveView_Draw_Ellipse(name, 30, 30, 20, 10, 0, color, 1, QStringLiteral("fill"))),
             result);
    QCOMPARE(hasMark(*m_window, Marks + name + QStringLiteral(".Ellipse.")), result == 0);
}

void tst_MainWindowLiveView::aids_data()
{
    QTest::addColumn<int>("aid"); // 0 focus, 1 aperture, 2 homogeneity
    QTest::addColumn<int>("filterMode");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("value"); // -1: not asked
    QTest::newRow("focus") << 0 << 0 << 0 << 0;
    QTest::newRow("aperture") << 1 << 0 << 0 << 0;
    QTest::newRow("homogeneity") << 2 << 1 << 0 << 0;
    // The homogeneity rows test both ends of the range: 1 and 13 are accepted, 0 and 14 refused
    // with 3. Focus and aperture take no filter, so their 0 is a filler.
    QTest::newRow("homogeneity, last filter") << 2 << 13 << 0 << 0;
    QTest::newRow("homogeneity, filter 0") << 2 << 0 << 3 << -1;
    QTest::newRow("homogeneity, filter 14") << 2 << 14 << 3 << -1;
}

void tst_MainWindowLiveView::aids()
{
    QFETCH(int, aid);
    QFETCH(int, filterMode);
    QFETCH(int, shown);
    QFETCH(int, value);
    QVERIFY(openLive());
    // Negative start values make the later check for at least 0 fail if the call leaves them
    // untouched.
    double current = -1.0, second = -1.0, third = -1.0;
    bool inTolerance = false;
    Errors::Type_Error showResult = 0;
    Errors::Type_Error valueResult = 0;
    switch (aid) {
    case 0:
        showResult = m_window->GUI_LiveView_CameraFocus_Show(45, 30, 10, 10, 0, 1, 1);
        valueResult = m_window->GUI_LiveView_CameraFocus_GetCurrentValue(current, second, third, inTolerance);
        break;
    case 1:
        showResult = m_window->GUI_LiveView_CameraAperture_Show(45, 30, 10, 10, 0, 128, 100);
        valueResult = m_window->GUI_LiveView_CameraAperture_GetCurrentValue(current, second, third, inTolerance);
        break;
    default:
        showResult = m_window->GUI_LiveView_CameraHomogeneous_Show(45, 30, 10, 10, 0, filterMode, 1, 1);
        // After a refused filter the row ends at the result of the show call, so no value is asked
        // for.
        if (value >= 0)
            valueResult =
                m_window->GUI_LiveView_CameraHomogeneous_GetCurrentValue(current, second, third, inTolerance);
        break;
    }
    QCOMPARE(int(showResult), shown);
    if (value < 0)
        return;
    QCOMPARE(int(valueResult), value);
    // Excludes NaN and infinity as well as the start value; the exact reading depends on the
    // picture and is not compared.
    QVERIFY(qIsFinite(current) && current >= 0.0);
    // The aperture's limits lie around the centre the client gave.
    if (aid == 1) {
        QVERIFY(second < third);
        // The client gave 128 as the centre, so the two limits must add up to 256, whatever their
        // distance.
        QCOMPARE((second + third) / 2.0, 128.0);
    }
}

void tst_MainWindowLiveView::savePicture_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("scale");
    QTest::newRow("0 percent: full size") << 0 << 0 << 1.0;
    QTest::newRow("100 percent") << 100 << 0 << 1.0;
    QTest::newRow("50 percent") << 50 << 0 << 0.5;
    // The scale of 0.0 is never used, as the test returns before measuring when the save is
    // refused.
    QTest::newRow("beyond the largest size") << 401 << 3 << 0.0;
}

void tst_MainWindowLiveView::savePicture()
{
    QFETCH(int, percent);
    QFETCH(int, result);
    QFETCH(double, scale);
    QVERIFY(openLive());
    // The percentage in the file name keeps the rows apart, so a file saved by one cannot pass for
    // another's.
    const QString path = m_folder->filePath(QStringLiteral("live_%1.png").arg(percent));
    QCOMPARE(int(m_window->GUI_LiveView_SavePicture(path, QStringLiteral("png"), percent)), result);
    if (result != 0) {
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    int width = 0;
    int height = 0;
    m_window->liveViewGui()->view()->getPictureSize(width, height);
    // A missing or unreadable file gives a null image of width 0, which fails the comparison with
    // the view's picture size.
    const QImage saved(path);
    // Half pixels round up: a width of 101 at 50 percent gives 50.5 and expects 51.
    QCOMPARE(saved.width(), qRound(width * scale));
    QCOMPARE(saved.height(), qRound(height * scale));
}

void tst_MainWindowLiveView::settingsSelection_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("camera, default name") << int(CameraKind) << "bench" << true << "Select camera settings" << "bench"
                                          << "bench";
    QTest::newRow("camera, the editor's file") << int(CameraKind) << "" << true << "Select camera settings"
                                               << "default" << "default";
    QTest::newRow("camera, cancelled") << int(CameraKind) << "bench" << false << "Select camera settings" << "bench"
                                       << "";
    QTest::newRow("colony, the current file") << int(ColonyKind) << "" << true << "Select colony settings" << "default"
                                              << "default";
    // With no such file nothing is preselected, and the expected answer is empty although the row
    // wants to accept.
    QTest::newRow("colony, no such file") << int(ColonyKind) << "absent" << true << "Select colony settings" << ""
                                          << "";
    QTest::newRow("stitcher, default name") << int(StitcherKind) << "Q" << true << "Select imagestitcher settings"
                                            << "Q" << "Q";
}

// The choice is someone's at the screen, also under a server: the dialog is shown, the
// name comes back without folder and extension, and a cancel is told by an empty name.
void tst_MainWindowLiveView::settingsSelection()
{
    QFETCH(int, kind);
    QFETCH(QString, defaultName);
    QFETCH(bool, accept);
    QFETCH(QString, title);
    QFETCH(QString, preselected);
    QFETCH(QString, chosen);
    // Fixes the current camera settings at "default", which the row without a name expects to find
    // preselected.
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(m_window->Camera_Open(QStringLiteral("default"))); }), 0);
    QString seenTitle;
    // A text no row expects: if the dialog is never shown, even the row that expects no
    // preselection fails.
    QString seenCurrent = QStringLiteral("(none)");
    // Called while the selection call below is still waiting on its dialog; it notes what the
    // operator would see, then presses a button.
    m_answers.dialog = [&](QDialog* dialog) {
        seenTitle = dialog->windowTitle();
        auto* list = dialog->findChild<QListWidget*>();
        seenCurrent = list && list->currentItem() ? list->currentItem()->text() : QString();
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("m_QPushButton_Ok"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("m_QPushButton_Cancel"));
        // A disabled Ok falls through to Cancel, so the dialog is closed also where there is
        // nothing to accept.
        if (accept && ok && ok->isEnabled())
            ok->click();
        else if (cancel)
            cancel->click();
        return dialog->result();
    };
    // Filled beforehand so that a cancel has to empty it; an untouched answer would show as
    // "before".
    QString answer = QStringLiteral("before");
    Errors::Type_Error result = -1;
    switch (kind) {
    case CameraKind:
        result = m_window->Settings_SelectCameraSettings(defaultName, answer);
        break;
    case ColonyKind:
        result = m_window->Settings_SelectColonySettings(defaultName, answer);
        break;
    default:
        result = m_window->Settings_SelectImageStitcherSettings(defaultName, answer);
        break;
    }
    // A cancel is no error: the code is 0 in all rows, and just the empty name tells it from a
    // choice.
    QCOMPARE(result, Errors::Type_Error(0));
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenCurrent, preselected);
    QCOMPARE(answer, chosen);
    QVERIFY(m_answers.boxes.isEmpty());
}

// The Q_OBJECT class is declared in this source file and not in a header, so its moc code has to
// be included after it.
QTEST_MAIN(tst_MainWindowLiveView)
#include "tst_MainWindowLiveView.moc"
