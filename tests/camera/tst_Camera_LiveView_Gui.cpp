// The live view as the operator and the control software use it: attached to the camera
// while visible, pictures and picture errors, the aids opened by button and by the
// automation interface, their getters, settings edits and their file, saving the shown
// picture, the automation-server mode and the dock.

#include "Automation_Call.h"
#include "Camera_LiveView_Gui.h"
#include "Camera_LiveView_Settings.h"
#include "CameraTestSupport.h"
#include "LiveViewTestSupport.h"

#include <Hobject_View_Gui.h>

#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace CameraTestSupport;
using namespace LiveViewTestSupport;
using Halcon::Hobject;

namespace {

// Keeps each reported visibility in order, so a test can check the sequence as well as the last
// state.
class RecordingCallbacks : public Camera_LiveView_Gui::CallbackFunctions {
public:
    void visibilityChanged(bool visible) override { calls.append(visible); }
    QList<bool> calls;
};

// Squares of 10 pixels, 40 and 200, on 160 x 120: strong edges, mean 120.
Hobject checkerboard()
{
    // The block numbers of row and column are added: pixel (0, 0) gives 0 and is 40, pixel (0, 10)
    // gives 1 and is 200, pixel (10, 10) gives 2 and is 40 again.
    return HalconTestPictures::grayImage(160, 120, [](int r, int c) { return (r / 10 + c / 10) % 2 ? 200 : 40; });
}

// One gray value everywhere: no edges, so the focus value is 0, and a mean equal to the value
// wherever the area lies.
Hobject flat(int value)
{
    return HalconTestPictures::grayImage(160, 120, [value](int, int) { return value; });
}

// Searches all levels below the widget by object name and type; a wrong type gives null just like
// a wrong name. Callers that use the result at once rely on the warning to tell which name was not
// found.
template <typename T>
T* child(QWidget& widget, const char* name)
{
    T* found = widget.findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

QString text(QWidget& widget, const char* label)
{
    return child<QLabel>(widget, label)->text();
}

bool showsState(Camera_LiveView_Gui& live, const char* picture)
{
    const QImage shown = child<QLabel>(live, "m_QLabel_LiveViewState")->pixmap().toImage();
    // The first test is needed because a label without a pixmap and a picture file that cannot be
    // loaded both give a null image, and two null images compare equal.
    return !shown.isNull() && shown == QPixmap(QStringLiteral("pictures:/CameraLiveView/") + picture).toImage();
}

QString savedFile()
{
    QFile file(Camera_LiveView_Settings::defaultFilePath());
    // A missing file reads as an empty string, so comparing with QString() is how the tests say
    // that nothing was saved.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What a live view needs around it: a working folder for its file, a camera (closed) and
// the view itself, made and destroyed in that order.
struct LiveView {
    // The view is given the addresses of callbacks and camera, which are declared before it and
    // therefore exist by now.
    LiveView()
        : live(std::make_unique<Camera_LiveView_Gui>(&callbacks, &camera.camera))
    {
    }
    // The view goes first, while the camera and callbacks it was given still exist.
    ~LiveView() { live.reset(); }
    // Shown and attached to the camera; pictures then come through SetPicture.
    bool show()
    {
        live->show();
        // Live mode is switched on by the view becoming visible and does not need an open camera,
        // so this holds with the closed camera of the fixture.
        return QTest::qWaitForWindowExposed(live.get()) && camera.camera.IsLiveMode();
    }
    // Goes in through the camera rather than the view, so the picture takes the connection that
    // showing and hiding control.
    void deliver(const Hobject& picture) { camera.camera.SetPicture(picture); }

    // Members are made in this order and destroyed in reverse. The folder comes first because the
    // view looks for its settings file when it is constructed.
    WorkingFolder folder;
    RecordingCallbacks callbacks;
    CameraFixture camera;
    std::unique_ptr<Camera_LiveView_Gui> live;
};

} // namespace

// Each test builds its own view. What they share is the running library, the camera simulation and
// the wait time; init sets the last two back before each test and each data row.
class tst_Camera_LiveView_Gui : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void loadsItsSettingsFile();
    void visibilityAttachesTheCamera();
    void picturesAndPictureErrors();
    void cameraOpenAndClose();
    void closedCameraIsSaidSo();
    void focusAidByAutomation();
    void apertureAidByAutomation();
    void homogeneityAidByAutomation();
    void getterWaitsForTheFirstLivePicture();
    void getterWithoutResultTimesOut();
    void getterForACallEndsWithItsOwnWait();
    void showRefusesNonsense_data();
    void showRefusesNonsense();
    void invalidFilterModeStopsTheHomogeneityAid();
    void panelButtonsOpenAndClose();
    void aidAreaFollowsTheRecord();
    void editsAreSaved();
    void clearedFilterListChangesNothing();
    void savePicture_data();
    void savePicture();
    void savePictureRefusesSizes_data();
    void savePictureRefusesSizes();
    void dockableButton();
    void asAutomationServer();
};

void tst_Camera_LiveView_Gui::initTestCase()
{
    prepareCameraTests();
    startLibrary(this);
}

void tst_Camera_LiveView_Gui::cleanupTestCase()
{
    QuendralLibrary::Stop();
    Sim::reset();
}

void tst_Camera_LiveView_Gui::init()
{
    resetSimulation();
    // Several tests shorten the wait to see a timeout; this keeps that from reaching the next
    // test.
    setWaitTimeout(kLongWait);
}

// The file is written before the view exists, since the constructor is what reads it. The view is
// made here without callbacks and without a camera.
void tst_Camera_LiveView_Gui::loadsItsSettingsFile()
{
    WorkingFolder folder;
    Camera_LiveView_Settings written;
    written.CameraFocus.Labware.SizeX = 33.5;
    written.CameraHomogeneous.Homogeneous.FilterMeanMode = 9;
    QVERIFY(written.SaveToFile(Camera_LiveView_Settings::defaultFilePath()));
    {
        // This view lives in a block of its own, so it is gone before its file is overwritten
        // below.
        Camera_LiveView_Gui live(nullptr, nullptr);
        QCOMPARE(live.settings()->CameraFocus.Labware.SizeX, 33.5);
        QCOMPARE(child<QDoubleSpinBox>(live, "m_QDoubleSpinBox_CameraFocus_Labware_SizeX")->value(), 33.5);
        // The list counts from 0 and the filter modes from 1, so mode 9 is entry 8.
        QCOMPARE(child<QComboBox>(live, "m_QComboBox_CameraHomogeneous_Homogeneous_FilterMeanMode")->currentIndex(), 8);
        QCOMPARE(live.objectName(), QStringLiteral("Camera_LiveView_Gui"));
        QVERIFY(child<QGroupBox>(live, "m_QGroupBox_CameraFocus")->isHidden());
    }
    // A damaged file leaves the defaults and is not touched.
    QFile damaged(Camera_LiveView_Settings::defaultFilePath());
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("<CameraSettings><CameraFocus>");
    // Closed first, so that the broken text is on disk when the next view reads it.
    damaged.close();
    Camera_LiveView_Gui live(nullptr, nullptr);
    QCOMPARE(live.settings()->data(), Camera_LiveView_Settings_Data());
    QCOMPARE(savedFile(), QStringLiteral("<CameraSettings><CameraFocus>"));
}

// Showing the view puts the camera into live mode and hiding it ends that; the callbacks hear of
// each change once.
void tst_Camera_LiveView_Gui::visibilityAttachesTheCamera()
{
    LiveView v;
    QVERIFY(!v.camera.camera.IsLiveMode());
    QVERIFY(v.show());
    QCOMPARE(v.callbacks.calls, (QList<bool>{true}));
    v.live->hide();
    QVERIFY(!v.camera.camera.IsLiveMode());
    QCOMPARE(v.callbacks.calls, (QList<bool>{true, false}));
    // A hidden view ignores pictures, even one already on its way.
    v.camera.camera.SetLiveMode(true);
    v.deliver(checkerboard());
    int width = 0, height = 0;
    v.live->view()->getPictureSize(width, height);
    // A width of 0 means that the view holds no picture.
    QCOMPARE(width, 0);
    // Shown again it asks for live pictures, although the camera is closed.
    QVERIFY(v.show());
    QVERIFY(!v.camera.camera.IsOpen());
}

void tst_Camera_LiveView_Gui::picturesAndPictureErrors()
{
    LiveView v;
    QVERIFY(v.show());
    QVERIFY(showsState(*v.live, "StateOff.png"));
    // The signal is emitted directly to bring an error without a picture. Both error numbers, 14
    // and 18, raise the same counter.
    emit v.camera.camera.signal_picture(14, Hobject());
    emit v.camera.camera.signal_picture(18, Hobject());
    QCOMPARE(text(*v.live, "m_QLabel_ErrorCounter"), QStringLiteral("2"));
    QVERIFY(showsState(*v.live, "StateError.png"));
    int width = 0, height = 0;
    v.live->view()->getPictureSize(width, height);
    QCOMPARE(width, 0);

    v.deliver(checkerboard());
    v.live->view()->getPictureSize(width, height);
    QCOMPARE(QSize(width, height), QSize(160, 120));
    QVERIFY(showsState(*v.live, "StateGrabbed.png"));
    // The grabbed sign gives way after its moment.
    QTRY_VERIFY_WITH_TIMEOUT(showsState(*v.live, "StateOn.png"), 10000);
    // A good picture changes the sign but does not reset the count of errors.
    QCOMPARE(text(*v.live, "m_QLabel_ErrorCounter"), QStringLiteral("2"));
}

// First fills everything that closing and opening should reset: a picture, a cross, an error count
// and a focus result with a maximum. Then the two camera signals are emitted by hand, without a
// real connection.
void tst_Camera_LiveView_Gui::cameraOpenAndClose()
{
    LiveView v;
    QVERIFY(v.show());
    v.deliver(checkerboard());
    QCOMPARE(v.live->Draw_Cross("A", 10, 10, 5, 0, "red", 1), 0);
    emit v.camera.camera.signal_picture(14, Hobject());
    QCOMPARE(v.live->CameraFocus_Show(10, 10, 60, 40, 0, 13, 30), 0);
    v.deliver(checkerboard());
    double current = 0, maximum = 0, lower = 0;
    bool inTolerance = false;
    QCOMPARE(v.live->CameraFocus_GetCurrentValue(current, maximum, lower, inTolerance), 0);
    QVERIFY(maximum > 0);

    // Closing ends live mode although the view is still visible, and empties the picture and the
    // value displays.
    emit v.camera.camera.signal_close();
    QVERIFY(!v.camera.camera.IsLiveMode());
    QVERIFY(showsState(*v.live, "StateOff.png"));
    QCOMPARE(v.live->view()->getPictureCount(), 0);
    QCOMPARE(text(*v.live, "m_QLabel_CameraFocus_Value"), QString());
    QCOMPARE(child<QSlider>(*v.live, "m_QSlider_CameraFocus")->value(), 0);

    emit v.camera.camera.signal_open();
    // The view is still visible, so opening attaches it again without another show. The error
    // count starts over as well.
    QVERIFY(v.camera.camera.IsLiveMode());
    QVERIFY(showsState(*v.live, "StateOn.png"));
    QCOMPARE(text(*v.live, "m_QLabel_ErrorCounter"), QStringLiteral("none"));
    int images = 0, contours = 0, polygons = 0, regions = 0, texts = 0, lines = 0, crosses = 0;
    v.live->view()->getObjectStatistics(images, contours, polygons, regions, texts, lines, crosses);
    QCOMPARE(crosses, 0);
    // The aid stays open and keeps its maximum; it has no fresh result until a picture.
    setWaitTimeout(kShortWait);
    QCOMPARE(v.live->CameraFocus_GetCurrentValue(current, maximum, lower, inTolerance), 15);
    // An even picture has no edges and measures 0, so a maximum above 0 can only be the one from
    // before the camera was closed.
    v.deliver(flat(90));
    QCOMPARE(v.live->CameraFocus_GetCurrentValue(current, maximum, lower, inTolerance), 0);
    QCOMPARE(current, 0.0);
    QVERIFY(maximum > 0);
}

// Opened without a connected camera the view is black: a hint over it says why, and goes
// while the camera is open.
void tst_Camera_LiveView_Gui::closedCameraIsSaidSo()
{
    // The camera of the fixture is closed, so the hint must be there from the first showing,
    // although the view has already asked for live pictures.
    LiveView v;
    QVERIFY(v.show());
    auto* hint = child<QLabel>(*v.live, "m_QLabel_NoCamera");
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().contains(QStringLiteral("not connected")));
    // Over the view, where the picture would be.
    QVERIFY(v.live->view()->geometry().contains(hint->geometry().center()));
    // The hint goes with the opening itself and does not wait for the first picture.
    emit v.camera.camera.signal_open();
    QVERIFY(hint->isHidden());
    v.deliver(checkerboard());
    QCOMPARE(v.live->view()->getPictureCount(), 1);
    // It comes back although a picture had been shown in between.
    emit v.camera.camera.signal_close();
    QVERIFY(hint->isVisible());
}

// Follows one focus aid through a sharp picture, an even one and a second Show. The numbers given
// to Show are x, y, width, height, angle, threshold and sensibility.
void tst_Camera_LiveView_Gui::focusAidByAutomation()
{
    LiveView v;
    QVERIFY(v.show());
    QCOMPARE(v.live->CameraFocus_Show(5, 5, 80, 60, 10, 13, 30), 0);
    QCOMPARE(v.live->settings()->CameraFocus.Labware.Angle, 10.0);
    QCOMPARE(child<QDoubleSpinBox>(*v.live, "m_QDoubleSpinBox_CameraFocus_Labware_SizeX")->value(), 80.0);
    QVERIFY(child<QGroupBox>(*v.live, "m_QGroupBox_CameraFocus")->isVisible());
    // Neither saved nor announced.
    QCOMPARE(savedFile(), QString());

    v.deliver(checkerboard());
    double current = 0, maximum = 0, lower = 0;
    bool inTolerance = false;
    QCOMPARE(v.live->CameraFocus_GetCurrentValue(current, maximum, lower, inTolerance), 0);
    QVERIFY(current > 13.0);
    // After a single picture the maximum can only be the value just measured.
    QCOMPARE(maximum, current);
    // The lower limit for threshold 13 and sensibility 30. The getter returns it in full, while
    // the label shows one decimal, 11.6.
    QVERIFY(std::abs(lower - 11.64) < 1e-9);
    QVERIFY(inTolerance);
    QCOMPARE(text(*v.live, "m_QLabel_CameraFocus_LowerLimitValue"), QStringLiteral("(11.6)"));
    QCOMPARE(text(*v.live, "m_QLabel_CameraFocus_Value"), QString::number(current, 'f', 1));
    // The slider is at its full 255 because the current value is also the maximum; it does not
    // show the measured value as such.
    QCOMPARE(child<QSlider>(*v.live, "m_QSlider_CameraFocus")->value(), 255);
    QVERIFY(child<QSlider>(*v.live, "m_QSlider_CameraFocus")->styleSheet().contains("background: #0f0;"));
    Hobject outline;
    bool visible = false, selected = false;
    QVERIFY(v.live->view()->getObject("LiveImage.CameraFocus.Area.", outline, visible, selected));
    QVERIFY(visible);

    // A blurred picture: the maximum stays, the current value falls below the limit.
    v.deliver(flat(120));
    QCOMPARE(v.live->CameraFocus_GetCurrentValue(current, maximum, lower, inTolerance), 0);
    QCOMPARE(current, 0.0);
    QVERIFY(maximum > 13.0);
    QVERIFY(!inTolerance);
    QCOMPARE(child<QSlider>(*v.live, "m_QSlider_CameraFocus")->value(), 0);
    // The second slider belongs to the maximum and stays at the end while the current value drops
    // to 0. The colour turns from green to red with the tolerance.
    QCOMPARE(child<QSlider>(*v.live, "m_QSlider_CameraFocusMaximum")->value(), 255);
    QVERIFY(child<QSlider>(*v.live, "m_QSlider_CameraFocus")->styleSheet().contains("background: #f00;"));

    // Shown again, the maximum starts anew.
    QCOMPARE(v.live->CameraFocus_Show(5, 5, 80, 60, 10, 13, 30), 0);
    // The label is empty, not 0, until the first picture after Show has been measured.
    QCOMPARE(text(*v.live, "m_QLabel_CameraFocus_ValueMaximum"), QString());
    v.deliver(flat(120));
    QCOMPARE(v.live->CameraFocus_GetCurrentValue(current, maximum, lower, inTolerance), 0);
    QCOMPARE(maximum, 0.0);
}

// Unlike the other two aids this one has a limit on both sides and no maximum: target 127 and
// sensibility 10 allow 125.9 to 128.1.
void tst_Camera_LiveView_Gui::apertureAidByAutomation()
{
    LiveView v;
    QVERIFY(v.show());
    QCOMPARE(v.live->CameraAperture_Show(10, 10, 50, 40, 0, 127, 10), 0);
    v.deliver(flat(127));
    double current = 0, lower = 0, upper = 0;
    bool inTolerance = false;
    QCOMPARE(v.live->CameraAperture_GetCurrentValue(current, lower, upper, inTolerance), 0);
    QCOMPARE(current, 127.0);
    QVERIFY(inTolerance);
    QCOMPARE(text(*v.live, "m_QLabel_CameraAperture_LowerLimitValue"), QStringLiteral("(125.9)"));
    QCOMPARE(text(*v.live, "m_QLabel_CameraAperture_UpperLimitValue"), QStringLiteral("(128.1)"));
    QCOMPARE(child<QSlider>(*v.live, "m_QSlider_CameraAperture")->value(), 127);
    v.deliver(flat(140));
    QCOMPARE(v.live->CameraAperture_GetCurrentValue(current, lower, upper, inTolerance), 0);
    QCOMPARE(current, 140.0);
    QVERIFY(!inTolerance);
    // The mean is 140 but the slider stands at 255, so it does not carry the plain gray value. At
    // the target of 127 it stands at 127.
    QCOMPARE(child<QSlider>(*v.live, "m_QSlider_CameraAperture")->value(), 255);
}

// The filter mode stands between the angle and the threshold in this Show, which the other two
// aids do not have.
void tst_Camera_LiveView_Gui::homogeneityAidByAutomation()
{
    LiveView v;
    QVERIFY(v.show());
    QCOMPARE(v.live->CameraHomogeneous_Show(10, 10, 50, 40, 0, 1, 13, 10), 0);
    QCOMPARE(child<QComboBox>(*v.live, "m_QComboBox_CameraHomogeneous_Homogeneous_FilterMeanMode")->currentIndex(), 0);
    v.deliver(flat(100));
    double current = 0, maximum = 0, lower = 0;
    bool inTolerance = false;
    QCOMPARE(v.live->CameraHomogeneous_GetCurrentValue(current, maximum, lower, inTolerance), 0);
    // An even picture counts as 100 percent homogeneous, whatever its gray value.
    QCOMPARE(current, 100.0);
    QVERIFY(inTolerance);
    QCOMPARE(text(*v.live, "m_QLabel_CameraHomogeneous_LowerLimitValue"), QStringLiteral("(8.9)"));
    // Half the area dark: its part is filled black, the outline drawn on top.
    v.deliver(HalconTestPictures::grayImage(160, 120, [](int, int c) { return c < 80 ? 20 : 100; }));
    QCOMPARE(v.live->CameraHomogeneous_GetCurrentValue(current, maximum, lower, inTolerance), 0);
    // The area spans columns 16 to 95, that is 10 and 50 percent of 160 pixels, and columns 16 to
    // 79 of it are dark. The maximum keeps the 100 of the even picture.
    QVERIFY(current < 60.0);
    QCOMPARE(maximum, 100.0);
    Hobject dark;
    bool visible = false, selected = false;
    QVERIFY(v.live->view()->getObject("LiveImage.CameraHomogeneous.Threshold.Lower.", dark, visible, selected));
    QVERIFY(v.live->view()->getObject("LiveImage.CameraHomogeneous.Area.", dark, visible, selected));
}

// The one test here that opens the simulated camera and lets it run, so the picture comes from
// live grabbing and not from deliver. The getter has to wait for it.
void tst_Camera_LiveView_Gui::getterWaitsForTheFirstLivePicture()
{
    LiveView v;
    QVERIFY(openAndRun(v.camera));
    QVERIFY(v.show());
    QCOMPARE(v.live->CameraAperture_Show(10, 10, 50, 40, 0, 127, 10), 0);
    // Starts at -1, which no mean can be, so a value left untouched would show.
    double current = -1, lower = 0, upper = 0;
    bool inTolerance = false;
    // The simulated camera's generated plate picture is not black.
    QCOMPARE(v.live->CameraAperture_GetCurrentValue(current, lower, upper, inTolerance), 0);
    QVERIFY(current > 0.0);
    // Either sign is right: it depends on whether a picture has come within the last moment.
    QVERIFY(showsState(*v.live, "StateOn.png") || showsState(*v.live, "StateGrabbed.png"));
    v.live->hide();
    QCOMPARE(closeNow(v.camera.camera), 0);
}

// The outputs start at 5 and true to show that a getter which times out sets them to 0 and false
// instead of leaving them alone. Three waits run out one after the other, hence the short time.
void tst_Camera_LiveView_Gui::getterWithoutResultTimesOut()
{
    setWaitTimeout(kShortWait);
    LiveView v;
    QVERIFY(v.show());
    v.deliver(checkerboard());
    double a = 5, b = 5, c = 5;
    bool inTolerance = true;
    // Never shown: pictures come, but the aid makes no result.
    QCOMPARE(v.live->CameraFocus_GetCurrentValue(a, b, c, inTolerance), 15);
    QCOMPARE(QList<double>({a, b, c}), QList<double>({0.0, 0.0, 0.0}));
    QVERIFY(!inTolerance);
    QCOMPARE(v.live->CameraAperture_GetCurrentValue(a, b, c, inTolerance), 15);
    QCOMPARE(v.live->CameraHomogeneous_GetCurrentValue(a, b, c, inTolerance), 15);
}

// With an Automation_Call the getter returns Pending at once and the answer follows through the
// finished function. The outputs are filled at that later moment, so the variables passed by
// reference must live until the call has ended.
void tst_Camera_LiveView_Gui::getterForACallEndsWithItsOwnWait()
{
    setWaitTimeout(kLongWait);
    LiveView v;
    QVERIFY(v.show());
    QCOMPARE(v.live->CameraFocus_Show(5, 5, 80, 60, 10, 13, 30), 0);
    const int owner = 0;
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(&owner);
    int finished = Automation_Call::Pending;
    call->setFinished([&finished](int code) { finished = code; });
    double current = -1, maximum = -1, lower = -1;
    bool inTolerance = true;
    // No picture yet: the call waits, the outputs at their presets until it ends.
    QCOMPARE(int(v.live->CameraFocus_GetCurrentValue(current, maximum, lower, inTolerance, call.get())),
             Automation_Call::Pending);
    // The start values were -1 and true, so 0 and false here were set by the getter before it
    // returned.
    QCOMPARE(current, 0.0);
    QVERIFY(!inTolerance);
    v.deliver(checkerboard());
    // The call may end a turn of the event loop after the picture, so its code is polled. It
    // started as Pending, which cannot be taken for 0.
    QTRY_COMPARE(finished, 0);
    QVERIFY(current > 13.0);
    QCOMPARE(maximum, current);
    QVERIFY(inTolerance);

    // The aperture aid never shown gets no result: its own (short) wait ends the call.
    setWaitTimeout(kShortWait);
    const std::shared_ptr<Automation_Call> unanswered = Automation_Call::create(&owner);
    finished = Automation_Call::Pending;
    unanswered->setFinished([&finished](int code) { finished = code; });
    double a = 5, b = 5, c = 5;
    QCOMPARE(int(v.live->CameraAperture_GetCurrentValue(a, b, c, inTolerance, unanswered.get())),
             Automation_Call::Pending);
    QTRY_COMPARE(finished, 15);
    // On a timeout the presets stay, and 15 is passed to the finished function.
    QCOMPARE(QList<double>({a, b, c}), QList<double>({0.0, 0.0, 0.0}));
}

// One argument is wrong in each row. The mode matters to the homogeneity aid alone, so the 4 in
// the other rows is only there to fill the column. Its valid range is 1 to 13, and the rows with 0
// and 14 lie just outside.
void tst_Camera_LiveView_Gui::showRefusesNonsense_data()
{
    QTest::addColumn<QString>("aid");
    QTest::addColumn<QList<double>>("area"); // x, y, width, height, angle
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("sensibility");
    QTest::addColumn<int>("mode");
    const QList<double> good{10, 10, 50, 40, 0};
    QTest::newRow("focus sensibility 0") << "focus" << good << 13.0 << 0.0 << 4;
    QTest::newRow("focus width 0") << "focus" << QList<double>{10, 10, 0, 40, 0} << 13.0 << 30.0 << 4;
    QTest::newRow("focus threshold not a number") << "focus" << good << std::nan("") << 30.0 << 4;
    QTest::newRow("aperture negative sensibility") << "aperture" << good << 127.0 << -1.0 << 4;
    QTest::newRow("aperture height 0") << "aperture" << QList<double>{10, 10, 50, 0, 0} << 127.0 << 10.0 << 4;
    QTest::newRow("homogeneity filter 0") << "homogeneity" << good << 13.0 << 10.0 << 0;
    QTest::newRow("homogeneity filter 14") << "homogeneity" << good << 13.0 << 10.0 << 14;
    QTest::newRow("homogeneity sensibility 0") << "homogeneity" << good << 13.0 << 0.0 << 4;
    QTest::newRow("homogeneity infinite angle") << "homogeneity" << QList<double>{10, 10, 50, 40, INFINITY} << 13.0
                                                << 10.0 << 4;
}

void tst_Camera_LiveView_Gui::showRefusesNonsense()
{
    QFETCH(QString, aid);
    QFETCH(QList<double>, area);
    QFETCH(double, value);
    QFETCH(double, sensibility);
    QFETCH(int, mode);
    setWaitTimeout(kShortWait);
    LiveView v;
    QVERIFY(v.show());
    // A copy taken before the call, so that any setting changed by a refused Show is noticed, not
    // just the bad one.
    const Camera_LiveView_Settings_Data before = v.live->settings()->data();
    double a = 0, b = 0, c = 0;
    bool inTolerance = false;
    Errors::Type_Error shown = 0, read = 0;
    v.deliver(checkerboard());
    if (aid == "focus") {
        shown = v.live->CameraFocus_Show(area[0], area[1], area[2], area[3], area[4], value, sensibility);
        // A picture is also sent after the refused Show. Had the aid been opened all the same,
        // this picture would give it a result and the getter would not return 15.
        v.deliver(checkerboard());
        read = v.live->CameraFocus_GetCurrentValue(a, b, c, inTolerance);
    } else if (aid == "aperture") {
        shown = v.live->CameraAperture_Show(area[0], area[1], area[2], area[3], area[4], value, sensibility);
        v.deliver(checkerboard());
        read = v.live->CameraAperture_GetCurrentValue(a, b, c, inTolerance);
    } else {
        shown = v.live->CameraHomogeneous_Show(area[0], area[1], area[2], area[3], area[4], mode, value, sensibility);
        v.deliver(checkerboard());
        read = v.live->CameraHomogeneous_GetCurrentValue(a, b, c, inTolerance);
    }
    QCOMPARE(shown, 3);
    QCOMPARE(v.live->settings()->data(), before);
    QCOMPARE(read, 15);
}

// A refused Show on an aid that is already open does two things: it leaves the settings of the
// earlier Show in place and stops further measuring.
void tst_Camera_LiveView_Gui::invalidFilterModeStopsTheHomogeneityAid()
{
    LiveView v;
    QVERIFY(v.show());
    QCOMPARE(v.live->CameraHomogeneous_Show(10, 10, 50, 40, 0, 2, 13, 10), 0);
    v.deliver(flat(100));
    double current = 0, maximum = 0, lower = 0;
    bool inTolerance = false;
    QCOMPARE(v.live->CameraHomogeneous_GetCurrentValue(current, maximum, lower, inTolerance), 0);
    QCOMPARE(current, 100.0);
    // Position, size, threshold and sensibility are new and valid here, only the mode is not. None
    // of them may be taken over, as the two lines below check for mode and position.
    QCOMPARE(v.live->CameraHomogeneous_Show(20, 20, 30, 30, 0, 14, 50, 1), 3);
    QCOMPARE(v.live->settings()->CameraHomogeneous.Homogeneous.FilterMeanMode, 2);
    QCOMPARE(v.live->settings()->CameraHomogeneous.Labware.PositionX, 10.0);
    // No further picture is evaluated: the last result stands.
    v.deliver(HalconTestPictures::grayImage(160, 120, [](int, int c) { return c < 80 ? 20 : 100; }));
    QCOMPARE(v.live->CameraHomogeneous_GetCurrentValue(current, maximum, lower, inTolerance), 0);
    // Measured anew, this picture would be well below 100. The getter returns the old result
    // without an error, unlike for an aid that never had one.
    QCOMPARE(current, 100.0);
}

void tst_Camera_LiveView_Gui::panelButtonsOpenAndClose()
{
    LiveView v;
    QVERIFY(v.show());
    QToolButton* button = child<QToolButton>(*v.live, "m_QToolButton_AdjustCameraFocus");
    QGroupBox* panel = child<QGroupBox>(*v.live, "m_QGroupBox_CameraFocus");
    // One button both opens and closes its panel, so each click depends on the state the last one
    // left.
    button->click();
    QVERIFY(panel->isVisible());
    QVERIFY(child<QGroupBox>(*v.live, "m_QGroupBox_CameraFocus_Labware")->isVisible());
    QVERIFY(child<QGroupBox>(*v.live, "m_QGroupBox_CameraFocus_GradientValue")->isVisible());
    // White stands for no result yet; green and red come with the first measured picture.
    QVERIFY(child<QSlider>(*v.live, "m_QSlider_CameraFocus")->styleSheet().contains("background: white;"));
    v.deliver(checkerboard());
    const QString sharpMaximum = text(*v.live, "m_QLabel_CameraFocus_ValueMaximum");
    QVERIFY(sharpMaximum.toDouble() > 13.0);
    v.deliver(flat(10));
    QCOMPARE(text(*v.live, "m_QLabel_CameraFocus_ValueMaximum"), sharpMaximum);

    button->click();
    QVERIFY(panel->isHidden());
    Hobject outline;
    bool visible = false, selected = false;
    // Closing removes the outline from the view, and the picture sent next must not bring it back.
    QVERIFY(!v.live->view()->getObject("LiveImage.CameraFocus.Area.", outline, visible, selected));
    v.deliver(checkerboard());
    QVERIFY(!v.live->view()->getObject("LiveImage.CameraFocus.Area.", outline, visible, selected));

    // Reopened, the maximum starts again from 0.
    button->click();
    QCOMPARE(text(*v.live, "m_QLabel_CameraFocus_ValueMaximum"), QString());
    v.deliver(flat(10));
    // An even picture gives 0.0, which would be hidden by the old maximum if reopening had kept
    // it.
    QCOMPARE(text(*v.live, "m_QLabel_CameraFocus_ValueMaximum"), QStringLiteral("0.0"));

    // Hiding the view closes every aid.
    child<QToolButton>(*v.live, "m_QToolButton_AdjustCameraAperture")->click();
    v.live->hide();
    QVERIFY(panel->isHidden());
    // The aperture panel was still open when the view was hidden, while the focus panel shows that
    // one opened earlier is closed too.
    QVERIFY(child<QGroupBox>(*v.live, "m_QGroupBox_CameraAperture")->isHidden());
}

// One percent is 1.6 pixels here. The area first covers columns 0 to 71 and so lies wholly in the
// dark half, which ends at column 79.
void tst_Camera_LiveView_Gui::aidAreaFollowsTheRecord()
{
    LiveView v;
    QVERIFY(v.show());
    QCOMPARE(v.live->CameraAperture_Show(0, 0, 45, 70, 0, 127, 10), 0);
    // Left half 20, right half 220: the area over the left half sees 20 only.
    v.deliver(HalconTestPictures::grayImage(160, 120, [](int, int c) { return c < 80 ? 20 : 220; }));
    double current = 0, lower = 0, upper = 0;
    bool inTolerance = false;
    QCOMPARE(v.live->CameraAperture_GetCurrentValue(current, lower, upper, inTolerance), 0);
    QCOMPARE(current, 20.0);
    // Moved by the form to the right half.
    child<QDoubleSpinBox>(*v.live, "m_QDoubleSpinBox_CameraAperture_Labware_PositionX")->setValue(52.0);
    child<QDoubleSpinBox>(*v.live, "m_QDoubleSpinBox_CameraAperture_Labware_SizeX")->setValue(45.0);
    v.deliver(HalconTestPictures::grayImage(160, 120, [](int, int c) { return c < 80 ? 20 : 220; }));
    QCOMPARE(v.live->CameraAperture_GetCurrentValue(current, lower, upper, inTolerance), 0);
    QCOMPARE(current, 220.0);
}

// The view is never shown here, so saving does not depend on its being visible. The spies are
// connected before the first edit, since a spy misses what was emitted earlier.
void tst_Camera_LiveView_Gui::editsAreSaved()
{
    LiveView v;
    QSignalSpy custom(v.live->settings(), &Camera_LiveView_Settings::signal_custom);
    QSignalSpy changed(v.live->settings(), &Settings_Change_Helper::signal_changed);
    child<QDoubleSpinBox>(*v.live, "m_QDoubleSpinBox_CameraFocus_GradientValue_Sensibility")->setValue(12.5);
    QCOMPARE(v.live->settings()->CameraFocus.GradientValue.Sensibility, 12.5);
    QVERIFY(savedFile().contains("<Sensibility>12.5</Sensibility>"));
    QCOMPARE(custom.count(), 1);
    QCOMPARE(custom.first().at(0).toInt(), 3);
    // wait() counts only what is emitted from now on, so this signal has to come later through the
    // event loop, after the file has been written.
    QVERIFY(changed.wait(5000));

    // The last entry: index 12 is mode 13, the highest one.
    child<QComboBox>(*v.live, "m_QComboBox_CameraHomogeneous_Homogeneous_FilterMeanMode")->setCurrentIndex(12);
    QCOMPARE(v.live->settings()->CameraHomogeneous.Homogeneous.FilterMeanMode, 13);
    QVERIFY(savedFile().contains("<FilterMeanMode>13</FilterMeanMode>"));

    // What the measuring-area tool stores reaches the form; its end saves the file.
    v.live->settings()->CameraHomogeneous.Labware.SizeY = 22.5;
    // The flag tells whether the change is final. With false the form is refreshed and the file
    // left alone, with true the file is written as well.
    v.live->settings()->SetCustom(Camera_LiveView_Settings::CustomSignal_Refresh, false);
    QCOMPARE(child<QDoubleSpinBox>(*v.live, "m_QDoubleSpinBox_CameraHomogeneous_Labware_SizeY")->value(), 22.5);
    QVERIFY(!savedFile().contains("<SizeY>22.5</SizeY>"));
    v.live->settings()->SetCustom(Camera_LiveView_Settings::CustomSignal_Refresh, true);
    QVERIFY(savedFile().contains("<SizeY>22.5</SizeY>"));
}

void tst_Camera_LiveView_Gui::clearedFilterListChangesNothing()
{
    LiveView v;
    QComboBox* filter = child<QComboBox>(*v.live, "m_QComboBox_CameraHomogeneous_Homogeneous_FilterMeanMode");
    // Index -1 means no selection. Counted like the other entries it would become mode 0, which is
    // outside the valid range, so the default of 4 has to stay and nothing may be saved.
    filter->setCurrentIndex(-1);
    QCOMPARE(v.live->settings()->CameraHomogeneous.Homogeneous.FilterMeanMode, 4);
    QCOMPARE(savedFile(), QString());
}

// The percentage scales both sides: 50 makes 80 x 60 of 160 x 120, 400 makes 640 x 480. 0 is not
// an error but means the same as 100.
void tst_Camera_LiveView_Gui::savePicture_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QSize>("size");
    QTest::newRow("0: as shown") << 0 << QSize(160, 120);
    QTest::newRow("100: as shown") << 100 << QSize(160, 120);
    QTest::newRow("50: half") << 50 << QSize(80, 60);
    QTest::newRow("400: fourfold") << 400 << QSize(640, 480);
}

void tst_Camera_LiveView_Gui::savePicture()
{
    QFETCH(int, percent);
    QFETCH(QSize, size);
    LiveView v;
    QVERIFY(v.show());
    v.deliver(flat(0));
    // The marks are part of the saved picture.
    QCOMPARE(v.live->Draw_Rectangle("A", 25, 25, 50, 25, 0, "yellow", 1, "fill"), 0);
    const QString path = v.folder.filePath("live.png");
    QCOMPARE(v.live->SavePicture(path, "png", percent), 0);
    Hobject saved;
    QCOMPARE(Halcon_Helper::LoadImageFile(path, saved), 0);
    int width = 0, height = 0;
    QCOMPARE(Halcon_Helper::GetImageSize(saved, width, height), 0);
    QCOMPARE(QSize(width, height), size);
    const int row = height / 2;
    const int column = width / 2;
    // Much red and little blue is yellow on a black picture. The pixel near the corner must still
    // be black, so the fill did not spread over everything.
    QVERIFY(HalconTestPictures::pixel(saved, row, column, 0) > 200);
    QVERIFY(HalconTestPictures::pixel(saved, row, column, 2) < 60);
    QCOMPARE(HalconTestPictures::pixel(saved, 2, 2, 0), 0);
}

void tst_Camera_LiveView_Gui::savePictureRefusesSizes_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("error");
    // 401 is one above the largest size that savePicture saves successfully.
    QTest::newRow("401 percent") << 401 << true << 3;
    QTest::newRow("-50 percent") << -50 << true << 3;
    QTest::newRow("huge") << 1000000 << true << 3;
    // The size is valid here, so the call gets past that check and ends with the timeout error
    // instead of 3.
    QTest::newRow("no picture") << 50 << false << 15;
}

void tst_Camera_LiveView_Gui::savePictureRefusesSizes()
{
    QFETCH(int, percent);
    QFETCH(bool, picture);
    QFETCH(int, error);
    // Needed for the row without a picture, which waits until its time is up.
    setWaitTimeout(kShortWait);
    LiveView v;
    QVERIFY(v.show());
    if (picture)
        v.deliver(flat(0));
    const QString path = v.folder.filePath("live.png");
    QCOMPARE(int(v.live->SavePicture(path, "png", percent)), error);
    // A refused or timed out call must not leave a file behind, not even an empty one.
    QVERIFY(!QFile::exists(path));
}

// The button locks and unlocks a floating window against docking. The window owns the dock and the
// dock owns the view, so nothing is deleted by hand.
void tst_Camera_LiveView_Gui::dockableButton()
{
    WorkingFolder folder;
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Camera live view"), &window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // Made floating before the view exists, so the view has to find this state by itself when it
    // is put into the dock.
    dock->setFloating(true);
    auto* live = new Camera_LiveView_Gui(nullptr, nullptr, dock);
    dock->setWidget(live);
    QToolButton* dockable = child<QToolButton>(*live, "m_QToolButton_Dockable");
    QVERIFY(!dockable->isHidden());
    // It starts locked: with no allowed area the window cannot be dragged into the main window.
    QCOMPARE(dock->allowedAreas(), Qt::NoDockWidgetArea);
    QCOMPARE(dock->objectName(), QStringLiteral("Camera_LiveView_Gui"));
    // Locked, a double click on the title bar cannot dock it.
    QEvent doubleClick(QEvent::NonClientAreaMouseButtonDblClick);
    QVERIFY(QCoreApplication::sendEvent(dock, &doubleClick));

    // Unlocks, and the next click locks again.
    dockable->click();
    QCOMPARE(dock->allowedAreas(), Qt::AllDockWidgetAreas);
    dockable->click();
    QCOMPARE(dock->allowedAreas(), Qt::NoDockWidgetArea);
    dockable->click();
    // Docking hides the button, as it has no use there. Floating again brings it back unchecked
    // and locked, although it was unlocked before.
    dock->setFloating(false);
    QVERIFY(dockable->isHidden());
    dock->setFloating(true);
    QVERIFY(!dockable->isHidden());
    QVERIFY(!dockable->isChecked());
    QCOMPARE(dock->allowedAreas(), Qt::NoDockWidgetArea);
}

void tst_Camera_LiveView_Gui::asAutomationServer()
{
    // Starts the library again in automation-server mode. The view below is built after that, and
    // its block ends before the mode is switched back.
    startLibrary(this, true);
    {
        LiveView v;
        // isHidden also answers for a view not yet shown, so the buttons are known to be hidden
        // from the start.
        QVERIFY(child<QToolButton>(*v.live, "m_QToolButton_AdjustCameraFocus")->isHidden());
        QVERIFY(child<QToolButton>(*v.live, "m_QToolButton_AdjustCameraHomogeneous")->isHidden());
        QVERIFY(v.show());
        QCOMPARE(v.live->CameraFocus_Show(10, 10, 50, 40, 0, 13, 30), 0);
        // The panel opens to show the values, but the groups with the settings inside it stay
        // hidden, unlike when the button opens it in normal mode.
        QVERIFY(child<QGroupBox>(*v.live, "m_QGroupBox_CameraFocus")->isVisible());
        QVERIFY(child<QGroupBox>(*v.live, "m_QGroupBox_CameraFocus_Labware")->isHidden());
        QVERIFY(child<QGroupBox>(*v.live, "m_QGroupBox_CameraFocus_GradientValue")->isHidden());
        // Edits are kept in memory only.
        child<QDoubleSpinBox>(*v.live, "m_QDoubleSpinBox_CameraFocus_Labware_PositionY")->setValue(20.0);
        QCOMPARE(v.live->settings()->CameraFocus.Labware.PositionY, 20.0);
        // The same kind of edit writes the file at once in normal mode.
        QVERIFY(!QFile::exists(Camera_LiveView_Settings::defaultFilePath()));
    }
    startLibrary(this, false);
}

QTEST_MAIN(tst_Camera_LiveView_Gui)
#include "tst_Camera_LiveView_Gui.moc"
