#pragma once

#include "Camera_Control.h"
#include "Camera_Settings_Data.h"
#include "Errors.h"

#include <Hobject.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class Automation_Call;
class Camera_Settings;

// The one camera of the system: a thread that opens the device and warms it up, grabs
// continuously in live mode, takes the single pictures asked for and pushes changed settings
// into the open camera, plus the roads the GUI thread asks it by (open, close, take a
// picture: none of them waits, Camera_Roads.cpp), the last picture and, inherited, the
// device control of Camera_Control.
//
// Thread use: the GUI thread asks for opens, closes and pictures and changes the record; the
// camera thread opens the device, warms up, grabs and pushes settings. The record is read only
// in the GUI thread; the camera thread works on snapshots. Lock order: picture lock before
// grabber lock; the camera thread holds the picture lock only to replace the picture.
class Camera : public QThread, public Camera_Control {
    Q_OBJECT
public:
    enum Enum_State { State_Idle = 0, State_Start = 1, State_WarmUp = 2, State_Running = 3, State_Stopping = 4,
                      State_Stopped = 5 };

    // Averaging more grabs than this would hold that many pictures at once; a record
    // asking for more is refused with 3 at the grab.
    static constexpr int MaximumMultiples = 20;

    // Starts the thread at once; the record must outlive the camera.
    Camera(Camera_Settings* settings, QThread::Priority priority, QObject* parent = nullptr);
    ~Camera() override;

    // What the camera's roads give their caller: the code, in the camera object's thread from
    // its event loop, never inside the call that asked. No road waits: each step runs from the
    // event loop once the camera thread has done its part.
    using Done = std::function<void(Errors::Type_Error code)>;

    // Open once the device is open; not while the camera thread still opens it.
    bool IsOpen() const { return m_state != State_Idle && m_openResult != kOpening; }
    int GetState() const { return m_state; }
    Errors::Type_Error SetLiveMode(bool on);
    bool IsLiveMode() const { return m_liveMode; }
    Camera_Settings* GetSettings() const { return m_settings; }
    // The values the open camera runs with.
    Camera_Settings_Data GetSettingsCopy() const;
    void CopySettings(const Camera_Settings_Data& from);

    // Closes, then lets the thread open the camera of the record and warm it up: done gets 0
    // once the camera is open (its warm-up begun), or the first failing code (the camera is
    // closed then). One open or close at a time: another one asked for meanwhile is answered
    // 20 and changes nothing. A close ends a picture of GrabPicture, which then answers 17.
    void Open(Done done);
    void Close(Done done);
    // One picture into the last picture: the camera thread takes it once its warm-up is over,
    // and done gets the code once the picture is in. After a hard failure the camera is closed,
    // reopened after a pause and asked once more (16 when it could not open the camera again);
    // settings that the camera refuses (3, 23) are not retried: a reopen would not mend them.
    // 13 for a closed camera, 19 when byTrigger is set without an external trigger, 20 while
    // another picture, an open or a close is under way.
    void GrabPicture(bool byTrigger, Done done);
    // Ends the picture of GrabPicture under way without waiting: it is answered 17 and leaves
    // no picture, whatever frames are in already, so that an answer 0 means a picture taken
    // wholly with the values the camera had before.
    void EndPicture();
    // Changed settings on their way into the camera: a change notice not yet pushed, a push
    // or an open, close or reopen under way.
    bool IsTakingSettings() const;
    // The code of the reopen the last device change in the record caused, 0 while one is
    // under way or when it opened the camera.
    Errors::Type_Error GetSettingsReopenResult() const { return Errors::Type_Error(m_settingsReopenResult.load()); }
    // One finished picture: grab with retries, average, mirror and turn.
    Errors::Type_Error GrabImage(bool byTrigger, Halcon::Hobject& picture);
    Errors::Type_Error AveragePictures(const Halcon::Hobject& pictures, Halcon::Hobject& result);
    // Ends a grab in progress (forcing a waiting trigger) and waits until it has ended;
    // 17 when the trigger could not be forced. With a call the wait is part of it
    // (Automation_Call) and the answer Pending until then.
    Errors::Type_Error AbortGrab(Automation_Call* call = nullptr);

    // 15 when there is no picture. Pictures are immutable handles: no pixel is copied.
    Errors::Type_Error GetPicture(Halcon::Hobject& picture);
    Errors::Type_Error SetPicture(const Halcon::Hobject& picture);

    // Test seam: called in the camera thread as it takes up an open (State_Start) and a stop
    // (State_Stopping), before it acts on them.
    void setStateHook(std::function<void(int state)> hook);

signals:
    void signal_picture(Errors::Type_Error error, Halcon::Hobject HobjectPicture);
    // After every picture of GrabPicture, in the camera thread.
    void signal_picture_AsynchronousFinished(Errors::Type_Error error);
    void signal_open();
    void signal_close();
    void signal_error(Errors::Type_Error error);
    void signal_settingsChanged();
    void signal_eepromChanged(QString userString);
    // The camera refused a value of one of its parameters (an open fails then; a settings
    // push keeps the value the camera has). An open's in the thread that asked for it, before
    // the open's outcome; a push's in the camera thread.
    void signal_refused(Errors::Type_Error error, QString parameter, QString value);

public slots:
    void slot_camera_settings_changed();

protected:
    void run() override;
    void eepromChanged(const QString& userText) override;
    void parameterRefused(Errors::Type_Error error, const QString& parameter, const QString& value) override;

private:
    // Roads of the GUI thread: each step runs from the event loop.
    using GrabDone = std::function<void(Errors::Type_Error code, bool hardFailure)>;
    // One open or close at a time.
    bool beginExclusive();
    void endExclusive();
    // The steps of a close and an open, with the exclusive turn held: the close asks the
    // thread to stop and ends its grab, and can finish once the thread is idle and both locks
    // are free (it then holds them); the open hands the record's values to the thread, which
    // opens the device and begins the warm-up, and ends once the thread left State_Start.
    void beginClose();
    bool closeCanFinish();
    void finishClose();
    void beginOpen();
    Errors::Type_Error openOutcome();
    // Runs then from the event loop once ready() holds, looked at every wait step.
    void whenReady(std::function<bool()> ready, std::function<void()> then);
    void closeThen(std::function<void()> then);
    // A close, then an open.
    void openThen(Done done);
    void post(const Done& done, Errors::Type_Error code);
    // GUI thread: asks the camera thread for one picture; done gets its code.
    void requestGrab(bool byTrigger, GrabDone done);
    void grabRequestFinished(Errors::Type_Error error, bool hardFailure);
    // Camera thread: takes the picture asked for, or ends the request with code.
    void serveGrabRequest();
    void endGrabRequest(Errors::Type_Error error, bool hardFailure = false);
    bool grabRequested();
    // The open's device work in the camera thread, then the warm-up.
    void openDevice();
    // One grab_image. A grab that may wait for a trigger edge says so first and does not
    // start after an abort: an abort either sees it waiting and forces the trigger, or the
    // grab sees the abort.
    Halcon::Herror grabFrame(Halcon::Hobject& image, bool triggered);
    // Forces the trigger of a grab that waits for an edge, so that a stop need not wait for
    // one that may never come.
    void releaseEdgeWait();
    void callStateHook(int state);
    void warmUp();
    void runLive();
    // Camera thread: hands a live picture to the camera's own thread (see m_liveMail).
    void postLivePicture(Errors::Type_Error error, const Halcon::Hobject& picture);
    // Camera's own thread: emits what the mailbox holds.
    void deliverLivePictures();
    void pushSettings();
    // Camera thread: sleeps up to the time unless woken.
    void threadSleep(int milliseconds);
    void wakeThread();
    void discardPendingSettings();

    // m_openResult while the camera thread opens the device.
    static constexpr int kOpening = -1;

    std::atomic<int> m_state{State_Idle};
    std::atomic<bool> m_stopRequest{false};
    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_settingsChanged{false};
    std::atomic<bool> m_liveMode{false};
    std::atomic<bool> m_abort{false};
    // A grab waits for an edge on the trigger input right now.
    std::atomic<bool> m_waitingForTrigger{false};
    std::atomic<bool> m_exclusive{false};
    // A device change came while an open or close was under way; looked at once it ends.
    std::atomic<bool> m_recheckSettings{false};
    // The outcome of the camera thread's device open, kOpening until it has one.
    std::atomic<int> m_openResult{0};
    std::atomic<bool> m_pushing{false};
    std::atomic<int> m_settingsReopenResult{0};
    // From GrabPicture until its done.
    std::atomic<bool> m_takeUnderWay{false};

    // Refused values of the open under way, told with its outcome.
    struct Refusal {
        Errors::Type_Error error = 0;
        QString parameter;
        QString value;
    };
    std::mutex m_openRefusalsMutex;
    QList<Refusal> m_openRefusals;

    std::mutex m_grabRequestMutex;
    bool m_grabRequested = false;
    bool m_grabRequestByTrigger = false;
    // The camera thread grabs for the request right now; EndPicture ended the request.
    bool m_grabRequestServed = false;
    bool m_grabRequestEnded = false;
    // GUI thread only.
    GrabDone m_grabRequestDone;

    mutable std::mutex m_copyMutex;
    Camera_Settings_Data m_copy;
    mutable std::mutex m_pendingMutex;
    Camera_Settings_Data m_pending;
    bool m_hasPending = false;
    // The pushed values the camera refused, by field, under the grabber lock: each refusal
    // is reported once, not again at every later push that tries it anew.
    QHash<QString, QString> m_refusedPushes;

    std::mutex m_hookMutex;
    std::function<void(int)> m_stateHook;

    // Held while the last picture is replaced or read.
    std::mutex m_pictureMutex;
    Halcon::Hobject m_lastPicture;

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_woken = false;

    // Live pictures not yet emitted. A receiver slower than the camera would otherwise let
    // queued pictures pile up without bound and hold its thread's other events back behind
    // them: a good picture replaces a good one still waiting, so it sees the newest. Failures
    // are kept, each of them is counted.
    struct LiveMail {
        Errors::Type_Error error = 0;
        Halcon::Hobject picture;
    };
    std::mutex m_liveMailMutex;
    QList<LiveMail> m_liveMail;
    bool m_liveMailPosted = false;
};
