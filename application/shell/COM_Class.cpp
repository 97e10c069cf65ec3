/*
 * Takes the calls of automation clients and carries them to the main window, whose result code
 * comes back as the int of each method. A few questions (version, error text, running state, start
 * error, settings names) are answered here without a window. The other methods pick a helper:
 * forward for an operation that is done when it returns, the remaining ones for an operation whose
 * answer may follow later over D-Bus. Those end in forwardCall, which works on its own copies of
 * inputs and outputs, because the caller's references do not outlive the method. The constructor
 * and destructor keep the count of live objects, on which the end of a started server depends.
 */
#include "COM_Class.h"

#include "AppErrors.h"
#include "ApplicationConstants.h"
#include "AutomationState.h"
#include "Automation_Call.h"
#include "Automation_PendingReply.h"
#include "Automation_Server.h"
#include "Camera_Settings.h"
#include "ClientRecordOutputs.h"
#include "ClientTextBounds.h"
#include "ColonyPickList.h"
#include "ColonySettings.h"
#include "DatabaseQueries.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"
#include "Errors.h"
#include "IAutomationOperations.h"
#include "LibraryFunctions.h"
#include "MessageBox_Helper.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// "General application error": the answer of every forwarded method while there is no window.
constexpr int c_generalApplicationError = 3;

// A client's text that stands for something with a bound of its own: forward refuses it beyond
// that bound before the operation, which gets it as the plain text.
template <bool (*Fits)(const QString&)>
struct BoundedText {
    QString text;
    // Lets invoke hand the wrapper to an operation that takes a const QString&, so the bound is a
    // matter of this class and the operations need not know the wrapper types.
    operator const QString&() const { return text; }
};
using PathText = BoundedText<&ClientTextBounds::fitsPath>;
using NameText = BoundedText<&ClientTextBounds::fitsName>;
using DrawnText = BoundedText<&ClientTextBounds::fitsDrawnText>;

// A picture's path and its format, bounded together: the writer may lengthen the name.
struct PicturePathText {
    QString text;
    // Serves the length check alone; the operation gets the format as a parameter of its own, so
    // callers pass it a second time.
    QString format;
    operator const QString&() const { return text; }
};

// The fallback for values without a bound: numbers, flags, lists and plain QString texts pass. The
// two overloads below are better matches for the wrappers, so a text is measured here just when
// its method wraps it.
template <typename Value>
bool fits(const Value&)
{
    return true;
}

// Being no template, this overload wins over the general one for a picture path. Path and format
// are judged in one step because a path that fits alone may no longer fit once the name has grown.
bool fits(const PicturePathText& value)
{
    return ClientTextBounds::fitsPicturePath(value.text, value.format);
}

// Calls the check that the wrapper's type carries, so PathText, NameText and DrawnText share this
// one overload although their limits are separate functions.
template <bool (*Fits)(const QString&)>
bool fits(const BoundedText<Fits>& value)
{
    return Fits(value.text);
}

// The names of the settings files of one kind: files whose names end with the extension
// (in any case), ordered by name character by character, each without the extension when
// it ends with it exactly.
QVariantList settingsNames(const QString& folder, const QString& extension)
{
    // A folder that does not exist gives an empty list here, so the client then gets no names and
    // still the code 0.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    QStringList fileNames;
    for (const QFileInfo& file : files) {
        // A file whose extension is written in another case is listed too, but keeps its extension
        // in the result, since the removal below asks for an exact match.
        if (file.fileName().endsWith(extension, Qt::CaseInsensitive))
            fileNames << file.fileName();
    }
    // QDir's own order ignores case, this one does not: "B" (66) comes before "a" (97). It also
    // sorts with the extension still on: "A-1.x" comes before "A.x" because "-" (45) is less than
    // "." (46), although the bare name "A" would come before "A-1".
    std::sort(fileNames.begin(), fileNames.end());
    QVariantList names;
    names.reserve(fileNames.size());
    for (const QString& fileName : std::as_const(fileNames))
        names << getFileNameWithoutSuffix(fileName, extension);
    return names;
}

// The answer of a call answered later: its code, then its outputs in order.
template <typename... Outputs>
QVariantList answerOf(int code, const std::tuple<Outputs...>& values)
{
    // The braces make a list with the code as its one element; parentheses would make a list of
    // that length instead. The outputs follow from left to right, so code 0 with 12.5 and true
    // gives [0, 12.5, true]. fromValue wraps an output that is itself a list into one element;
    // appended directly, its items would be spread over the answer and shift what follows.
    QVariantList answer{code};
    std::apply([&answer](const auto&... value) { (answer.append(QVariant::fromValue(value)), ...); }, values);
    return answer;
}

} // namespace

// Counting the object is what holds a started server: while the count is above zero no end goes
// through, and one already under way is called off by the new object.
COM_Class::COM_Class(QObject* parent)
    : QObject(parent)
{
    automationObjectCreated();
}

COM_Class::~COM_Class()
{
    // Nobody is left to answer them; a call of this object may still wait in one.
    MessageBox_Helper::rejectDialogsOf(this);
    // Comes last because the release of the last object may begin the program's end, which waits
    // for the calls still open. The dialogs rejected above no longer keep such a call waiting for
    // an operator.
    automationObjectReleased();
}

// Asks the server about the caller of the current D-Bus call, with this object as both the target
// and the source of the call's context. A true result makes the calling method return 0 at once,
// before the window is looked up or an operation runs.
bool COM_Class::refusesCaller()
{
    return Automation_Server::refusesCaller(this, *this);
}

// Runs one operation of the window with the two marks it needs: that an automation method is in
// progress, and whose dialogs it opens. The owner is a bare address used as a key and is not
// dereferenced here, so a later run works even after the object was deleted. Operation parameters
// and arguments are deduced separately, which leaves room for conversions between them.
template <typename... Parameters, typename... Arguments>
int COM_Class::invoke(const void* owner, IAutomationOperations* window,
                      Errors::Type_Error (IAutomationOperations::*operation)(Parameters...), Arguments&&... arguments)
{
    const AutomationCallScope inCall;
    // The object may be gone when the operation returns: nothing of it is used after.
    const MessageBox_Helper::DialogOwnerScope dialogs(owner);
    // The bounded wrappers turn into plain QString references at this call. The result code is
    // widened to int, the type that clients receive.
    return int((window->*operation)(std::forward<Arguments>(arguments)...));
}

// The direct way, for operations that have finished when they return: outputs are the caller's own
// references and are written in place. No Automation_Call is made, so an operation that may answer
// Pending must go through forwardLater or forwardDatabase instead. The order of the checks decides
// the code: without a window even an overlong text gives 3, not ParameterIncorrect.
template <typename... Parameters, typename... Arguments>
int COM_Class::forward(Errors::Type_Error (IAutomationOperations::*operation)(Parameters...), Arguments&&... arguments)
{
    if (refusesCaller())
        return 0;
    IAutomationOperations* window = automationMainWindow();
    if (!window)
        return c_generalApplicationError;
    // The fold stops at the first argument that does not fit; with no arguments at all, as in
    // GUI_Hide, it is true.
    if (!(fits(arguments) && ...))
        return AppErrors::ParameterIncorrect;
    return invoke(this, window, operation, std::forward<Arguments>(arguments)...);
}

// For operations that may wait for something other than the database, such as a dialog or the
// camera. Inputs come as a tuple of values and outputs as a tuple of references, because two
// parameter packs could not be told apart in one argument list.
template <typename... Parameters, typename... Inputs, typename... Outputs>
int COM_Class::forwardLater(Errors::Type_Error (IAutomationOperations::*operation)(Parameters...),
                            std::tuple<Inputs...> inputs, std::tuple<Outputs&...> outputs)
{
    return forwardCall(false, operation, std::move(inputs), outputs, &answerOf<Outputs...>);
}

// Like forwardLater, but the window gets the operation as a function and may run it again once the
// database is free. An operation sent this way must therefore bear being started afresh with the
// same inputs.
template <typename... Parameters, typename... Inputs, typename... Outputs>
int COM_Class::forwardDatabase(Errors::Type_Error (IAutomationOperations::*operation)(Parameters...),
                               std::tuple<Inputs...> inputs, std::tuple<Outputs&...> outputs)
{
    return forwardCall(true, operation, std::move(inputs), outputs, &answerOf<Outputs...>);
}

// For operations that fill one record where the client expects single values. The operation writes
// the record, and shape then spreads its fields over the outputs, either at once below or later
// inside the answer. The order of the outputs tuple must match the parameters of shape: many
// neighbours have the same type, so a swap would compile and deliver values under the wrong names.
template <typename... Parameters, typename... Inputs, typename Record, typename Shape, typename... Outputs>
int COM_Class::forwardRecord(Errors::Type_Error (IAutomationOperations::*operation)(Parameters...),
                             std::tuple<Inputs...> inputs, Record record, Shape shape, std::tuple<Outputs&...> outputs)
{
    // Copies of the values, not of the references: an answer given later cannot write to the
    // caller's variables any more and needs storage of its own.
    const std::tuple<Outputs...> presets = outputs;
    // Works on a fresh copy of the presets at each use, because it may be used twice for a pending
    // call: once for the answer kept in case the call is dropped, once for the real one.
    const auto answer = [presets, shape](int code, const std::tuple<Record>& kept) {
        std::tuple<Outputs...> values = presets;
        std::apply([&](auto&... value) { shape(std::get<0>(kept), value...); }, values);
        return answerOf(code, values);
    };
    const int result = forwardCall(true, operation, std::move(inputs), std::tie(record), answer);
    // Runs for error codes as well. If the operation was not reached, the record is still the one
    // passed in, so its initial values become the outputs. While the call is pending the local
    // record says nothing yet; the operation's copy lives in forwardCall.
    if (result != Automation_Call::Pending)
        std::apply([&](auto&... output) { shape(record, output...); }, outputs);
    return result;
}

// A hand-out starts from the values the outputs came with instead of from an empty record:
// handOutFrom gathers them before the operation runs, and handOut spreads the result over the same
// outputs. Fields the operation leaves alone thus go back as they came.
template <typename... Parameters, typename... Inputs, typename... Outputs>
int COM_Class::forwardHandOut(Errors::Type_Error (IAutomationOperations::*operation)(Parameters...),
                              std::tuple<Inputs...> inputs, std::tuple<Outputs&...> outputs)
{
    const ColonyPickList::HandOut from = std::apply(&ClientRecordOutputs::handOutFrom, outputs);
    return forwardRecord(operation, std::move(inputs), from, &ClientRecordOutputs::handOut, outputs);
}

// The common path of the helpers that may answer later. It runs the operation on shared copies,
// then either copies the results back and returns the code, or, on Pending, ties a delayed D-Bus
// reply to the call. The answer function turns a code and the kept outputs into the reply list,
// which is how forwardRecord puts its own shape on it.
template <typename... Parameters, typename... Inputs, typename... Outputs, typename Answer>
int COM_Class::forwardCall(bool database, Errors::Type_Error (IAutomationOperations::*operation)(Parameters...),
                           std::tuple<Inputs...> inputs, std::tuple<Outputs&...> outputs, Answer answer)
{
    if (refusesCaller())
        return 0;
    IAutomationOperations* window = automationMainWindow();
    if (!window)
        return c_generalApplicationError;
    // A text of megabytes would hold every client while it is looked up, drawn or encoded.
    if (!std::apply([](const auto&... input) { return (fits(input) && ...); }, inputs))
        return AppErrors::ParameterIncorrect;
    // The operation may write its outputs after this method returned, and one that waits for
    // the database runs again later: the call keeps both.
    const auto taken = std::make_shared<std::tuple<Inputs...>>(std::move(inputs));
    // Starts with the presets and is the one place the operation writes to. If the operation runs
    // a second time, it finds here what the first run left.
    const auto kept = std::make_shared<std::tuple<Outputs...>>(outputs);
    // Captures the object's address as a plain key and otherwise shared data, so the function
    // stays usable when this object has been deleted before it runs.
    const std::function<int()> operate = [owner = static_cast<const void*>(this), operation, taken, kept]() -> int {
        // The window is looked up anew for each run, since the tear-down clears the pointer before
        // it deletes the window. A run after that gives 3 instead of reaching a dead object.
        IAutomationOperations* now = automationMainWindow();
        if (!now)
            return c_generalApplicationError;
        // Inputs and outputs are passed on as lvalues. Moving the inputs would leave empty texts
        // for a second run.
        return std::apply(
            [&](auto&... input) {
                return std::apply([&](auto&... output) { return invoke(owner, now, operation, input..., output...); },
                                  *kept);
            },
            *taken);
    };
    const auto reach = [window, database, &operate] { return database ? window->waitingForDatabase(operate) : operate(); };
    // Callers in this process wait in place.
    if (!calledFromDBus()) {
        // The copy back happens whatever the code is, so an output that the operation wrote before
        // it failed reaches the caller too.
        const int result = reach();
        // Assigning to a tuple of references writes through them into the caller's variables, one
        // by one.
        outputs = *kept;
        return result;
    }

    // From here on the caller is a D-Bus client, which must not block the event loop while an
    // operation waits; the call object stands for it until the result is there.
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(this);
    // Parts of the call that run later come from the event loop, when the mark set by invoke is
    // long gone. The frame sets it again, so isInAutomationCall is true there as well and a part
    // shows no box that would wait for an operator.
    call->setFrame([](const std::function<void()>& part) {
        const AutomationCallScope inCall;
        part();
    });
    int result = 0;
    {
        // The block limits the scope to this first run: it must be over before the result is
        // judged and before other calls are handled.
        const Automation_Call::Scope current(call.get());
        result = reach();
    }
    // Finished within the method: the references are still valid, so the results go back through
    // them and the ordinary return forms the reply.
    if (result != Automation_Call::Pending) {
        outputs = *kept;
        return result;
    }
    // Has to be built before this method returns, because the D-Bus context tells about the call
    // only while it is being carried out.
    const auto reply = std::make_shared<Automation_PendingReply>(this, static_cast<QDBusContext&>(*this));
    // A call the program's end cuts short is still answered with a code, its outputs preset.
    reply->setDroppedAnswer(answer(c_generalApplicationError, std::tuple<Outputs...>(outputs)));
    // Holds the reply and the kept outputs through shared pointers and does not touch this object.
    // The outputs are read when the call finishes, not now, so the client gets what the last run
    // wrote.
    call->setFinished([reply, kept, answer](int code) { reply->answer(answer(code, *kept)); });
    return result;
}

// Needs no window, so a client can ask for the version during start-up and tear-down too.
int COM_Class::Application_GetVersion(QString& oVersionString)
{
    if (refusesCaller())
        return 0;
    oVersionString = ApplicationConstants::version();
    return 0;
}

// Gives the text through the output and returns 0 even for a number nobody knows. Example of the
// range check: 65539 cut to 16 bits would be 3 and would bring the text of the general application
// error, so it gets the text for unknown numbers with 65539 in it.
int COM_Class::Application_GetErrorText(int iErrorNumber, QString& oErrorText)
{
    if (refusesCaller())
        return 0;
    // A code that does not fit the 16 bits of a result code is nobody's code; narrowing it
    // would give the text of another one.
    if (iErrorNumber < std::numeric_limits<Errors::Type_Error>::min()
        || iErrorNumber > std::numeric_limits<Errors::Type_Error>::max())
        oErrorText = Errors::tr("Unknow error %1").arg(iErrorNumber);
    else
        oErrorText = Errors::getErrorText(Errors::Type_Error(iErrorNumber));
    return 0;
}

// True just between the start and the end of the event loop, as applicationMain sets it. It works
// without a window, so a client may ask while the program is still starting.
int COM_Class::Application_IsRunning(bool& oIsRunning)
{
    if (refusesCaller())
        return 0;
    oIsRunning = isApplicationRunning();
    return 0;
}

// The start error is an output, not the return code: the call itself succeeds with 0 even when the
// start failed.
int COM_Class::Application_GetStartError(int& oErrorNumber)
{
    if (refusesCaller())
        return 0;
    oErrorNumber = startError();
    return 0;
}

// Reads the folder afresh on each call, so settings files added or removed while the program runs
// are seen. The previous content of the list is replaced.
int COM_Class::Settings_GetCameraSettingsNamesList(QVariantList& o_arrstrCameraSettingsNames)
{
    if (refusesCaller())
        return 0;
    // The folder Camera_Open finds its settings in.
    o_arrstrCameraSettingsNames = settingsNames(Camera_Settings::settingsFolder(), Camera_Settings::fileExtension());
    return 0;
}

// The folder is relative and so depends on the current directory, which applicationMain sets to
// the program's folder at the start. Changing that directory later would make this list come back
// empty or wrong.
int COM_Class::Settings_GetImageStitcherSettingsNamesList(QVariantList& o_arrstrStitcherSettingsNames)
{
    if (refusesCaller())
        return 0;
    o_arrstrStitcherSettingsNames
        = settingsNames(QStringLiteral("settings/ImageStitcher"), QStringLiteral(".ImageStitcherSettings"));
    return 0;
}

// Folder and extension come from ColonySettings instead of being spelled out here, so the list
// follows if they are changed there.
int COM_Class::Settings_GetColonySettingsNamesList(QVariantList& o_arrstrColonySettingsNames)
{
    if (refusesCaller())
        return 0;
    o_arrstrColonySettingsNames = settingsNames(ColonySettings::settingsFolder(), ColonySettings::fileExtension());
    return 0;
}

// The text is emptied before the checks in forward, so a client that gets an error code does not
// mistake an old value for the path.
int COM_Class::Application_Get_ProgrammPath(QString& oProgrammPath)
{
    oProgrammPath.clear();
    return forward(&IAutomationOperations::Application_Get_ProgrammPath, oProgrammPath);
}

int COM_Class::ApplicationSettings_Get_DatabasePicturePath(QString& oDatabasePicturePath)
{
    oDatabasePicturePath.clear();
    return forward(&IAutomationOperations::ApplicationSettings_Get_DatabasePicturePath, oDatabasePicturePath);
}

int COM_Class::GUI_Show(int iMode)
{
    return forward(&IAutomationOperations::GUI_Show, iMode);
}

int COM_Class::GUI_Hide()
{
    return forward(&IAutomationOperations::GUI_Hide);
}

// The preset is also the right answer without a window: the code is then 3 and nothing is visible.
int COM_Class::GUI_IsVisible(bool& oIsVisible)
{
    oIsVisible = false;
    return forward(&IAutomationOperations::GUI_IsVisible, oIsVisible);
}

int COM_Class::GUI_LiveView_Show(int iMode)
{
    return forward(&IAutomationOperations::GUI_LiveView_Show, iMode);
}

int COM_Class::GUI_LiveView_Hide()
{
    return forward(&IAutomationOperations::GUI_LiveView_Hide);
}

int COM_Class::GUI_LiveView_IsVisible(bool& oIsVisible)
{
    oIsVisible = false;
    return forward(&IAutomationOperations::GUI_LiveView_IsVisible, oIsVisible);
}

// The format appears twice: inside the path wrapper for the length check, and alone as the
// operation's second parameter. With the empty output tuple a late answer consists of the code
// alone.
int COM_Class::GUI_LiveView_SavePicture(const QString& ipicturePath, const QString& iPictureFormat,
                                        int iPictureSizePercent)
{
    return forwardLater(&IAutomationOperations::GUI_LiveView_SavePicture,
                        std::make_tuple(PicturePathText{ipicturePath, iPictureFormat}, iPictureFormat,
                                        iPictureSizePercent),
                        std::tuple<>());
}

// The seven numbers are passed on unchecked and in the operation's order. They are all doubles, so
// the compiler would not notice two of them changing places.
int COM_Class::GUI_LiveView_CameraFocus_Show(double iPositionX, double iPositionY, double iSizeX, double iSizeY,
                                             double iAngle, double iGradientValueThreshold,
                                             double iGradientValueSensibility)
{
    return forward(&IAutomationOperations::GUI_LiveView_CameraFocus_Show, iPositionX, iPositionY, iSizeX, iSizeY,
                   iAngle, iGradientValueThreshold, iGradientValueSensibility);
}

// The presets matter beyond a missing window: if the program ends while the call waits, the client
// gets code 3 with 0.0, 0.0, 0.0 and false, hence never "in tolerance" by accident.
int COM_Class::GUI_LiveView_CameraFocus_GetCurrentValue(double& oCurrentGradientValueThreshold,
                                                        double& oMaximumGradientValueThreshold,
                                                        double& oLowerLimitGradientValueThreshold,
                                                        bool& oValueInTollerance)
{
    oCurrentGradientValueThreshold = 0.0;
    oMaximumGradientValueThreshold = 0.0;
    oLowerLimitGradientValueThreshold = 0.0;
    oValueInTollerance = false;
    return forwardLater(&IAutomationOperations::GUI_LiveView_CameraFocus_GetCurrentValue, std::tuple<>(),
                        std::tie(oCurrentGradientValueThreshold, oMaximumGradientValueThreshold,
                                 oLowerLimitGradientValueThreshold, oValueInTollerance));
}

int COM_Class::GUI_LiveView_CameraAperture_Show(double iPositionX, double iPositionY, double iSizeX, double iSizeY,
                                                double iAngle, double iGrayValueCenter, double iGrayValueSensibility)
{
    return forward(&IAutomationOperations::GUI_LiveView_CameraAperture_Show, iPositionX, iPositionY, iSizeX, iSizeY,
                   iAngle, iGrayValueCenter, iGrayValueSensibility);
}

// The limits here are lower and then upper, while the focus and homogeneity methods give maximum
// and then lower limit. The tie has to follow the operation called, so it cannot be copied from
// one of the others.
int COM_Class::GUI_LiveView_CameraAperture_GetCurrentValue(double& oCurrentGrayValueCenter,
                                                           double& oLowerLimitGrayValueCenter,
                                                           double& oUpperLimitGrayValueCenter, bool& oValueInTollerance)
{
    oCurrentGrayValueCenter = 0.0;
    oLowerLimitGrayValueCenter = 0.0;
    oUpperLimitGrayValueCenter = 0.0;
    oValueInTollerance = false;
    return forwardLater(&IAutomationOperations::GUI_LiveView_CameraAperture_GetCurrentValue, std::tuple<>(),
                        std::tie(oCurrentGrayValueCenter, oLowerLimitGrayValueCenter, oUpperLimitGrayValueCenter,
                                 oValueInTollerance));
}

// Differs from the other two Show methods by the integer filter mode in sixth place. An int and a
// double convert into each other silently, so a wrong position would change the values without an
// error.
int COM_Class::GUI_LiveView_CameraHomogeneous_Show(double iPositionX, double iPositionY, double iSizeX, double iSizeY,
                                                   double iAngle, int iFilterMode, double iHomogeneousValueThreshold,
                                                   double iHomogeneousValueSensibility)
{
    return forward(&IAutomationOperations::GUI_LiveView_CameraHomogeneous_Show, iPositionX, iPositionY, iSizeX, iSizeY,
                   iAngle, iFilterMode, iHomogeneousValueThreshold, iHomogeneousValueSensibility);
}

// Like the focus method in form: current value, maximum, lower limit, then the flag, with presets
// that stand for no measurement.
int COM_Class::GUI_LiveView_CameraHomogeneous_GetCurrentValue(double& oCurrentHomogeneousValue,
                                                              double& oMaximumHomogeneousValue,
                                                              double& oLowerLimitHomogeneousValue,
                                                              bool& oValueInTollerance)
{
    oCurrentHomogeneousValue = 0.0;
    oMaximumHomogeneousValue = 0.0;
    oLowerLimitHomogeneousValue = 0.0;
    oValueInTollerance = false;
    return forwardLater(&IAutomationOperations::GUI_LiveView_CameraHomogeneous_GetCurrentValue, std::tuple<>(),
                        std::tie(oCurrentHomogeneousValue, oMaximumHomogeneousValue, oLowerLimitHomogeneousValue,
                                 oValueInTollerance));
}

int COM_Class::GUI_LiveView_Draw_ClearAll()
{
    return forward(&IAutomationOperations::GUI_LiveView_Draw_ClearAll);
}

// The name is bounded as in the drawing methods, so a name that they refuse is refused here as
// well. Unlike them, this one is answered at once.
int COM_Class::GUI_LiveView_Draw_Clear(const QString& iObjectName)
{
    return forward(&IAutomationOperations::GUI_LiveView_Draw_Clear, NameText{iObjectName});
}

// Name and colour share the bound for names, and an overlong one gives ParameterIncorrect before
// anything is drawn. Positions, size, angle and line size go on unchecked.
int COM_Class::GUI_LiveView_Draw_Cross(const QString& iObjectName, double iPositionX, double iPositionY, double iSize,
                                       double iAngle, const QString& iColor, int iLineSize)
{
    return forwardLater(&IAutomationOperations::GUI_LiveView_Draw_Cross,
                        std::make_tuple(NameText{iObjectName}, iPositionX, iPositionY, iSize, iAngle, NameText{iColor},
                                        iLineSize),
                        std::tuple<>());
}

// The draw mode is a text from the client as well and is therefore bounded like the name and the
// colour.
int COM_Class::GUI_LiveView_Draw_Ellipse(const QString& iObjectName, double iPositionX, double iPositionY,
                                         double iSizeX, double iSizeY, double iAngle, const QString& iColor,
                                         int iLineSize, const QString& iDrawMode)
{
    return forwardLater(&IAutomationOperations::GUI_LiveView_Draw_Ellipse,
                        std::make_tuple(NameText{iObjectName}, iPositionX, iPositionY, iSizeX, iSizeY, iAngle,
                                        NameText{iColor}, iLineSize, NameText{iDrawMode}),
                        std::tuple<>());
}

// Takes the same parameters in the same order as the ellipse, so just the operation called tells
// the two apart.
int COM_Class::GUI_LiveView_Draw_Rectangle(const QString& iObjectName, double iPositionX, double iPositionY,
                                           double iSizeX, double iSizeY, double iAngle, const QString& iColor,
                                           int iLineSize, const QString& iDrawMode)
{
    return forwardLater(&IAutomationOperations::GUI_LiveView_Draw_Rectangle,
                        std::make_tuple(NameText{iObjectName}, iPositionX, iPositionY, iSizeX, iSizeY, iAngle,
                                        NameText{iColor}, iLineSize, NameText{iDrawMode}),
                        std::tuple<>());
}

int COM_Class::GUI_LiveView_Draw_Line(const QString& iObjectName, double iPosition1X, double iPosition1Y,
                                      double iPosition2X, double iPosition2Y, const QString& iColor, int iLineSize)
{
    return forwardLater(&IAutomationOperations::GUI_LiveView_Draw_Line,
                        std::make_tuple(NameText{iObjectName}, iPosition1X, iPosition1Y, iPosition2X, iPosition2Y,
                                        NameText{iColor}, iLineSize),
                        std::tuple<>());
}

// The drawn text has a bound of its own, apart from that of the object, colour and font names: it
// stands for content to be rendered and not for a key to be looked up.
int COM_Class::GUI_LiveView_Draw_Text(const QString& iObjectName, double iPositionX, double iPositionY,
                                      const QString& iText, const QString& iColor, const QString& iFontName,
                                      int iTextSize)
{
    return forwardLater(&IAutomationOperations::GUI_LiveView_Draw_Text,
                        std::make_tuple(NameText{iObjectName}, iPositionX, iPositionY, DrawnText{iText}, NameText{iColor},
                                        NameText{iFontName}, iTextSize),
                        std::tuple<>());
}

int COM_Class::GUI_PictureView_Clear()
{
    return forward(&IAutomationOperations::GUI_PictureView_Clear);
}

int COM_Class::GUI_PictureView_DisplayColony(int iColonyID)
{
    return forward(&IAutomationOperations::GUI_PictureView_DisplayColony, iColonyID);
}

// The settings name has no bounded wrapper, so it reaches the operation as it came. The names to
// use are those of Settings_GetCameraSettingsNamesList, without the extension.
int COM_Class::Camera_Open(const QString& iCameraSettings)
{
    return forwardLater(&IAutomationOperations::Camera_Open, std::make_tuple(iCameraSettings), std::tuple<>());
}

int COM_Class::Camera_Close()
{
    return forwardLater(&IAutomationOperations::Camera_Close, std::tuple<>(), std::tuple<>());
}

// Answered directly, unlike opening, closing and taking a picture, which may be answered later. A
// client can therefore ask for the state while another client's call is still waiting.
int COM_Class::Camera_IsOpen(bool& oIsOpen)
{
    oIsOpen = false;
    return forward(&IAutomationOperations::Camera_IsOpen, oIsOpen);
}

int COM_Class::Camera_TakePicture()
{
    return forwardLater(&IAutomationOperations::Camera_TakePicture, std::tuple<>(), std::tuple<>());
}

int COM_Class::Camera_SavePicture(const QString& iPicturePath, const QString& iPictureFormat, int iPictureSizePercent)
{
    return forwardLater(&IAutomationOperations::Camera_SavePicture,
                        std::make_tuple(PicturePathText{iPicturePath, iPictureFormat}, iPictureFormat,
                                        iPictureSizePercent),
                        std::tuple<>());
}

// Bounded as a plain path: reading adds nothing to the name, so the format that the saving methods
// check along with it has no part here.
int COM_Class::Camera_LoadPicture(const QString& iPicturePath)
{
    return forwardLater(&IAutomationOperations::Camera_LoadPicture, std::make_tuple(PathText{iPicturePath}),
                        std::tuple<>());
}

// The result is emptied first, and the default is an input apart from it. If the call is dropped
// by the program's end, the client gets code 3 and an empty text, not the default it proposed.
int COM_Class::Settings_SelectCameraSettings(const QString& iDefaultCameraSettings, QString& oCameraSettings)
{
    oCameraSettings.clear();
    return forwardLater(&IAutomationOperations::Settings_SelectCameraSettings, std::make_tuple(iDefaultCameraSettings),
                        std::tie(oCameraSettings));
}

int COM_Class::Settings_SelectColonySettings(const QString& iDefaultColonySettings, QString& oColonySettings)
{
    oColonySettings.clear();
    return forwardLater(&IAutomationOperations::Settings_SelectColonySettings, std::make_tuple(iDefaultColonySettings),
                        std::tie(oColonySettings));
}

// Works like the other two Select methods but reaches the stitcher's operation, although its
// parameters are named after colony settings.
int COM_Class::Settings_SelectImageStitcherSettings(const QString& iDefaultColonySettings, QString& oColonySettings)
{
    oColonySettings.clear();
    return forwardLater(&IAutomationOperations::Settings_SelectImageStitcherSettings,
                        std::make_tuple(iDefaultColonySettings), std::tie(oColonySettings));
}

int COM_Class::AnalyseColonies_Start(const QString& iColonySettings)
{
    return forwardLater(&IAutomationOperations::AnalyseColonies_Start, std::make_tuple(iColonySettings),
                        std::tuple<>());
}

int COM_Class::AnalyseColonies_Stop()
{
    return forwardLater(&IAutomationOperations::AnalyseColonies_Stop, std::tuple<>(), std::tuple<>());
}

int COM_Class::AnalyseColonies_Reset()
{
    return forwardLater(&IAutomationOperations::AnalyseColonies_Reset, std::tuple<>(), std::tuple<>());
}

// False also when the operation is not reached, so a client that waits for the end of a run does
// not wait for ever; it has to look at the code to tell the cases apart.
int COM_Class::AnalyseColonies_CheckRunning(bool& oRunning)
{
    oRunning = false;
    return forward(&IAutomationOperations::AnalyseColonies_CheckRunning, oRunning);
}

// The two positions are not preset. If the caller is refused or there is no window, they stay as
// they came, so they mean something only with a code that reports success.
int COM_Class::AnalyseColonies_GetLLDPosition(bool i_blnSelectByOperator, int i_intChannelNumber,
                                              double& o_fltPositionX_mm, double& o_fltPositionY_mm)
{
    return forward(&IAutomationOperations::AnalyseColonies_GetLLDPosition, i_blnSelectByOperator, i_intChannelNumber,
                   o_fltPositionX_mm, o_fltPositionY_mm);
}

int COM_Class::AnalyseColonies_SetAgarHeight(double i_fltAgarHeightRelativeToReferencePlane_mm)
{
    return forward(&IAutomationOperations::AnalyseColonies_SetAgarHeight, i_fltAgarHeightRelativeToReferencePlane_mm);
}

// The client's answer may wait until the operator is done; should the client go away first, the
// destructor rejects the dialogs that belong to this object.
int COM_Class::AnalyseColonies_UserEditColonies()
{
    return forwardLater(&IAutomationOperations::AnalyseColonies_UserEditColonies, std::tuple<>(), std::tuple<>());
}

// The rack number starts as -1, which a client gets whenever the operation does not supply one. It
// is an output of the call itself, so it comes with the answer even if the pictures are to be
// saved asynchronously.
int COM_Class::AnalyseColonies_SaveResult(bool iAsynchronPictureSave, const QString& iRackBarcode,
                                          const QString& iDescription, int& oRackID)
{
    oRackID = -1;
    return forwardLater(&IAutomationOperations::AnalyseColonies_SaveResult,
                        std::make_tuple(iAsynchronPictureSave, iRackBarcode, iDescription), std::tie(oRackID));
}

int COM_Class::AnalyseColonies_SaveResultWithImageStitcher(bool iAsynchronPictureSave, const QString& iRackBarcode,
                                                           const QString& iDescription, int iImageStitcherID,
                                                           int& oRackID)
{
    oRackID = -1;
    return forwardLater(&IAutomationOperations::AnalyseColonies_SaveResultWithImageStitcher,
                        std::make_tuple(iAsynchronPictureSave, iRackBarcode, iDescription, iImageStitcherID),
                        std::tie(oRackID));
}

// The preset is true, the opposite of the CheckRunning methods, and means the same: nothing is
// under way. A client that polls until true thus stops when the window is gone, and code 3 tells
// it why.
int COM_Class::AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(bool& oFinish)
{
    oFinish = true;
    return forward(&IAutomationOperations::AnalyseColonies_SaveResult_CheckAsynchronSaveFinish, oFinish);
}

// Goes through the wait for the database, so the export may begin later than the call. The path is
// checked with its format before that wait, which means a refusal comes at once.
int COM_Class::AnalyseColonies_ExportRackPicture(int iRackID, bool iAsynchronPictureSave, const QString& ipicturePath,
                                                 const QString& iPictureFormat, bool iPictureCropped,
                                                 int iPictureSizePercent, bool iAnalyserDrawings)
{
    return forwardDatabase(&IAutomationOperations::AnalyseColonies_ExportRackPicture,
                           std::make_tuple(iRackID, iAsynchronPictureSave, PicturePathText{ipicturePath, iPictureFormat},
                                           iPictureFormat, iPictureCropped, iPictureSizePercent, iAnalyserDrawings),
                           std::tuple<>());
}

// Here path and format are bounded separately, as a path and as a name, unlike the picture
// exports, which measure the path together with the format.
int COM_Class::AnalyseColonies_ExportColonyResults(int i_intRackID, const QString& i_strReportPathName,
                                                   const QString& i_strReportFormat)
{
    return forwardDatabase(&IAutomationOperations::AnalyseColonies_ExportColonyResults,
                           std::make_tuple(i_intRackID, PathText{i_strReportPathName}, NameText{i_strReportFormat}),
                           std::tuple<>());
}

// The rack numbers travel as a list of variants and are not looked at here; just the archive's
// path is bounded. The list is copied into the call, so it is still there if the work goes on
// after the method returned.
int COM_Class::AnalyseColonies_ExportToZipArchive(const QVariantList& i_arrintRackIDs, const QString& i_strFilename,
                                                  bool i_blnAppend)
{
    return forwardLater(&IAutomationOperations::AnalyseColonies_ExportToZipArchive,
                        std::make_tuple(i_arrintRackIDs, PathText{i_strFilename}, i_blnAppend), std::tuple<>());
}

int COM_Class::ImageStitcher_AssignPicturePosition(int pictureIndex)
{
    return forward(&IAutomationOperations::ImageStitcher_AssignPicturePosition, pictureIndex);
}

int COM_Class::ImageStitcher_Start(const QString& iImageStitcherSettings)
{
    return forwardLater(&IAutomationOperations::ImageStitcher_Start, std::make_tuple(iImageStitcherSettings),
                        std::tuple<>());
}

// Start with an agar height in addition. It calls an operation of its own instead of filling in a
// default for ImageStitcher_Start, so the two can be changed independently.
int COM_Class::ImageStitcher_Start2(const QString& iImageStitcherSettings,
                                    double i_fltAgarHeightBasedOnReferecePoints_mm)
{
    return forwardLater(&IAutomationOperations::ImageStitcher_Start2,
                        std::make_tuple(iImageStitcherSettings, i_fltAgarHeightBasedOnReferecePoints_mm),
                        std::tuple<>());
}

int COM_Class::ImageStitcher_Stop()
{
    return forwardLater(&IAutomationOperations::ImageStitcher_Stop, std::tuple<>(), std::tuple<>());
}

int COM_Class::ImageStitcher_Reset()
{
    return forwardLater(&IAutomationOperations::ImageStitcher_Reset, std::tuple<>(), std::tuple<>());
}

int COM_Class::ImageStitcher_CheckRunning(bool& oRunning)
{
    oRunning = false;
    return forward(&IAutomationOperations::ImageStitcher_CheckRunning, oRunning);
}

// As with the analysis, -1 stands for no stored result. The two flags for input and output
// pictures are neighbours of one type, so their order must stay that of the operation.
int COM_Class::ImageStitcher_SaveResult(bool iAsynchronPictureSave, const QString& iRackBarcode,
                                        const QString& iDescription, bool iSaveInputPictures, bool iSaveOutputPicture,
                                        int& oImageStitcherID)
{
    oImageStitcherID = -1;
    return forwardLater(&IAutomationOperations::ImageStitcher_SaveResult,
                        std::make_tuple(iAsynchronPictureSave, iRackBarcode, iDescription, iSaveInputPictures,
                                        iSaveOutputPicture),
                        std::tie(oImageStitcherID));
}

// Preset to true for the same reason as the check for the analysis: with no window there is no
// save to wait for.
int COM_Class::ImageStitcher_SaveResult_CheckAsynchronSaveFinish(bool& oFinish)
{
    oFinish = true;
    return forward(&IAutomationOperations::ImageStitcher_SaveResult_CheckAsynchronSaveFinish, oFinish);
}

// Runs directly, not through the database wait as the analysis export does, so its result code is
// final on return. The path wrapper is a temporary that lives until forward has returned.
int COM_Class::ImageStitcher_ExportRackPicture(int iRackID, bool iAsynchronPictureSave, const QString& ipicturePath,
                                               const QString& iPictureFormat, bool iPictureCropped,
                                               int iPictureSizePercent)
{
    return forward(&IAutomationOperations::ImageStitcher_ExportRackPicture, iRackID, iAsynchronPictureSave,
                   PicturePathText{ipicturePath, iPictureFormat}, iPictureFormat, iPictureCropped, iPictureSizePercent);
}

// oErrorCode is a field of the rack's record and not the outcome of the call, which is the return
// value. If the rack cannot be read, the outputs show the values of the empty record.
int COM_Class::Database_GetZelvorinRack(int iRackID, QString& oRackBarcode, QString& oPictureFilePath,
                                        int& oContainerGridColumnsCount, int& oContainerGridRowsCount, int& oErrorCode,
                                        QString& oDescription)
{
    // An empty record holds the presets.
    return forwardRecord(&IAutomationOperations::Database_GetZelvorinRack, std::make_tuple(iRackID),
                         DatabaseQueries::Rack(), &ClientRecordOutputs::rack,
                         std::tie(oRackBarcode, oPictureFilePath, oContainerGridColumnsCount, oContainerGridRowsCount,
                                  oErrorCode, oDescription));
}

int COM_Class::Database_SetZelvorinRack_Field_Description(int iRackID, const QString& iDescription)
{
    return forwardDatabase(&IAutomationOperations::Database_SetZelvorinRack_Field_Description,
                           std::make_tuple(iRackID, iDescription), std::tuple<>());
}

// Cleared first, so the list holds nothing when the call fails. An empty list alone does not tell
// whether no rack has the barcode or the search failed; the code does.
int COM_Class::Database_GetZelvorinRackID_By_RackBarcode(const QString& iRackBarcode, QVariantList& o_arrintRackID)
{
    o_arrintRackID.clear();
    return forwardDatabase(&IAutomationOperations::Database_GetZelvorinRackID_By_RackBarcode,
                           std::make_tuple(iRackBarcode), std::tie(o_arrintRackID));
}

int COM_Class::Database_SetZelvorinRack_Field_ImageStitcherID(int iRackID, int iImageStitcherID)
{
    return forwardDatabase(&IAutomationOperations::Database_SetZelvorinRack_Field_ImageStitcherID,
                           std::make_tuple(iRackID, iImageStitcherID), std::tuple<>());
}

// The number is not preset: the operation's copy begins with the value that came in, and a call
// that is dropped gives that value back together with code 3.
int COM_Class::Database_SelectZelvorinRack(int& o_intRackID)
{
    return forwardLater(&IAutomationOperations::Database_SelectZelvorinRack, std::tuple<>(), std::tie(o_intRackID));
}

// -1 marks that no container was found or that the search did not take place, depending on the
// code.
int COM_Class::Database_GetZelvorinContainerID_By_ContainerNumber(int iRackID, int iContainerNumber, int& oContainerID)
{
    oContainerID = -1;
    return forwardDatabase(&IAutomationOperations::Database_GetZelvorinContainerID_By_ContainerNumber,
                           std::make_tuple(iRackID, iContainerNumber), std::tie(oContainerID));
}

// The variant without the pick order: same record type as the second one, but a shape that leaves
// this field out, so the client's interface stays at four outputs.
int COM_Class::Database_GetZelvorinContainer(int iContainerID, int& oContainerNumber, QString& oContainerName,
                                             int& oErrorCode, QString& oDescription)
{
    return forwardRecord(&IAutomationOperations::Database_GetZelvorinContainer, std::make_tuple(iContainerID),
                         DatabaseTableZelvorinContainer::Dataset(), &ClientRecordOutputs::containerWithoutPickOrder,
                         std::tie(oContainerNumber, oContainerName, oErrorCode, oDescription));
}

// Adds the pick order between name and error code. It calls its own operation, so a change to the
// reading of containers has to be made for both variants.
int COM_Class::Database_GetZelvorinContainer2(int iContainerID, int& oContainerNumber, QString& oContainerName,
                                              int& oPickOrder, int& oErrorCode, QString& oDescription)
{
    return forwardRecord(&IAutomationOperations::Database_GetZelvorinContainer2, std::make_tuple(iContainerID),
                         DatabaseTableZelvorinContainer::Dataset(), &ClientRecordOutputs::container,
                         std::tie(oContainerNumber, oContainerName, oPickOrder, oErrorCode, oDescription));
}

int COM_Class::Database_SetZelvorinContainer_Field_Description(int iContainerID, const QString& iDescription)
{
    return forwardDatabase(&IAutomationOperations::Database_SetZelvorinContainer_Field_Description,
                           std::make_tuple(iContainerID, iDescription), std::tuple<>());
}

int COM_Class::Database_GetZelvorinContainerID_By_ContainerName(int iRackID, const QString& iContainerName,
                                                                int& oContainerID)
{
    oContainerID = -1;
    return forwardDatabase(&IAutomationOperations::Database_GetZelvorinContainerID_By_ContainerName,
                           std::make_tuple(iRackID, iContainerName), std::tie(oContainerID));
}

// Zero is both the preset and a possible count, so a client must look at the code before it takes
// a container for empty.
int COM_Class::Database_GetZelvorinColonyCount(int i_intRackID, int i_intContainerNumber, int& o_intColonyCount)
{
    o_intColonyCount = 0;
    return forwardDatabase(&IAutomationOperations::Database_GetZelvorinColonyCount,
                           std::make_tuple(i_intRackID, i_intContainerNumber), std::tie(o_intColonyCount));
}

// Makes the first two checks of forwardDatabase itself, since the presets must come after them;
// the helper then repeats them. Once a window exists, a failed or dropped call gives -1 and three
// zeros.
int COM_Class::Database_GetZelvorinColonyPosition_By_ColonyNumber(int iRackID, int iChannelNumber, int iContainerNumber,
                                                                  int iColonyNumber, int& oColonyID,
                                                                  double& oPositionX_mm, double& oPositionY_mm,
                                                                  double& oLoadingTotal_pct)
{
    if (refusesCaller())
        return 0;
    // Presets only with a window: without one the outputs stay as they came.
    if (!automationMainWindow())
        return c_generalApplicationError;
    oColonyID = -1;
    oPositionX_mm = 0.0;
    oPositionY_mm = 0.0;
    oLoadingTotal_pct = 0.0;
    return forwardDatabase(&IAutomationOperations::Database_GetZelvorinColonyPosition_By_ColonyNumber,
                           std::make_tuple(iRackID, iChannelNumber, iContainerNumber, iColonyNumber),
                           std::tie(oColonyID, oPositionX_mm, oPositionY_mm, oLoadingTotal_pct));
}

// The list is not cleared here: the operation gets a copy of what came in, and that content goes
// back if it is not reached.
int COM_Class::Database_GetZelvorinContainerIDs(int i_intRackID, QVariantList& o_arrintContainerIDs)
{
    return forwardDatabase(&IAutomationOperations::Database_GetZelvorinContainerIDs, std::make_tuple(i_intRackID),
                           std::tie(o_arrintContainerIDs));
}

// Handles its list like the container numbers above: no preset, and the operation decides what
// replaces the content it came with.
int COM_Class::Database_GetZelvorinColonyIDs_IsGoodColony(int i_intContainerID, QVariantList& o_arrintColonyIDs)
{
    return forwardDatabase(&IAutomationOperations::Database_GetZelvorinColonyIDs_IsGoodColony,
                           std::make_tuple(i_intContainerID), std::tie(o_arrintColonyIDs));
}

int COM_Class::Database_GetZelvorinColonyIDs_IsExcludedColony(int i_intContainerID, QVariantList& o_arrintColonyIDs)
{
    return forwardDatabase(&IAutomationOperations::Database_GetZelvorinColonyIDs_IsExcludedColony,
                           std::make_tuple(i_intContainerID), std::tie(o_arrintColonyIDs));
}

// The seven outputs are also the starting values of the hand-out, so no preset may be put before
// this call. Their order counts twice: for handOutFrom, which reads them, and for handOut, which
// writes them. The three inputs are copied, since the operation may run again after a wait.
int COM_Class::Database_RetrieveColonyPositions(int i_intRackID,
                                                const QVariantList& i_arrintContainerToMaximumColoniesToPipette,
                                                const QString& i_strChannelPattern, QString& o_strUsedChannelPattern,
                                                int& o_intUsedNumberOfColonies, int& o_intTotalNumberOfColonies,
                                                QVariantList& o_arrintColonyID,
                                                QVariantList& o_arrintChannelToContainer,
                                                QVariantList& o_arrfltPositionX_mm, QVariantList& o_arrfltPositionY_mm)
{
    return forwardHandOut(&IAutomationOperations::Database_RetrieveColonyPositions,
                          std::make_tuple(i_intRackID, i_arrintContainerToMaximumColoniesToPipette, i_strChannelPattern),
                          std::tie(o_strUsedChannelPattern, o_intUsedNumberOfColonies, o_intTotalNumberOfColonies,
                                   o_arrintColonyID, o_arrintChannelToContainer, o_arrfltPositionX_mm,
                                   o_arrfltPositionY_mm));
}

// The same hand-out with a sort mode between the container list and the channel pattern. The
// outputs must stay in step with the first variant, because both use the same two functions to
// read and write them.
int COM_Class::Database_RetrieveColonyPositions2(int i_intRackID,
                                                 const QVariantList& i_arrintContainerToMaximumColoniesToPipette,
                                                 int i_intSortMode, const QString& i_strChannelPattern,
                                                 QString& o_strUsedChannelPattern, int& o_intUsedNumberOfColonies,
                                                 int& o_intTotalNumberOfColonies, QVariantList& o_arrintColonyID,
                                                 QVariantList& o_arrintChannelToContainer,
                                                 QVariantList& o_arrfltPositionX_mm, QVariantList& o_arrfltPositionY_mm)
{
    return forwardHandOut(&IAutomationOperations::Database_RetrieveColonyPositions2,
                          std::make_tuple(i_intRackID, i_arrintContainerToMaximumColoniesToPipette, i_intSortMode,
                                          i_strChannelPattern),
                          std::tie(o_strUsedChannelPattern, o_intUsedNumberOfColonies, o_intTotalNumberOfColonies,
                                   o_arrintColonyID, o_arrintChannelToContainer, o_arrfltPositionX_mm,
                                   o_arrfltPositionY_mm));
}

// Reads one colony record and gives 19 of its values. A late answer therefore has 20 elements, the
// code first. For an unknown colony or a missing window the outputs carry the values of a fresh
// Dataset unless the operation changed the record.
int COM_Class::Database_GetZelvorinColonyProperties(
    int i_intColonyID, double& o_fltPositionX_mm, double& o_fltpositionY_mm, double& o_fltArea_mm2,
    double& o_fltCircularity, double& o_fltClearanceNeightbor_mm, double& o_fltClearanceMargin_mm,
    double& o_fltLoadingArea_pct, double& o_fltLoadingCircularity_pct, double& o_fltLoadingClearanceNeighbor_pct,
    double& o_fltLoadingClearanceBorder_pct, double& o_fltLoadingTotal_pct, double& o_fltColorHue,
    double& o_fltColorSaturation, double& o_fltColorIntensity, int& o_intPickingState, bool& o_blnIsExcluded,
    bool& o_blnIsGoodColony, int& o_intPickOrder, bool& o_blnIsUserEdited)
{
    return forwardRecord(&IAutomationOperations::Database_GetZelvorinColonyProperties, std::make_tuple(i_intColonyID),
                         DatabaseTableZelvorinColony::Dataset(), &ClientRecordOutputs::colonyFirstVariant,
                         std::tie(o_fltPositionX_mm, o_fltpositionY_mm, o_fltArea_mm2, o_fltCircularity,
                                  o_fltClearanceNeightbor_mm, o_fltClearanceMargin_mm, o_fltLoadingArea_pct,
                                  o_fltLoadingCircularity_pct, o_fltLoadingClearanceNeighbor_pct,
                                  o_fltLoadingClearanceBorder_pct, o_fltLoadingTotal_pct, o_fltColorHue,
                                  o_fltColorSaturation, o_fltColorIntensity, o_intPickingState, o_blnIsExcluded,
                                  o_blnIsGoodColony, o_intPickOrder, o_blnIsUserEdited));
}

// Calls the same operation as the first variant and differs in the shape alone, which adds the
// picking date and the red, green and blue values: 23 outputs, 24 elements in a late answer. A new
// field needs a change to the shape and the tie, not to the operation.
int COM_Class::Database_GetZelvorinColonyProperties2(
    int i_intColonyID, double& o_fltPositionX_mm, double& o_fltpositionY_mm, double& o_fltArea_mm2,
    double& o_fltCircularity, double& o_fltClearanceNeightbor_mm, double& o_fltClearanceMargin_mm,
    double& o_fltLoadingArea_pct, double& o_fltLoadingCircularity_pct, double& o_fltLoadingClearanceNeighbor_pct,
    double& o_fltLoadingClearanceBorder_pct, double& o_fltLoadingTotal_pct, double& o_fltColorHue,
    double& o_fltColorSaturation, double& o_fltColorIntensity, int& o_intPickingState, bool& o_blnIsExcluded,
    bool& o_blnIsGoodColony, int& o_intPickOrder, bool& o_blnIsUserEdited, QString& o_strPickingDate,
    double& o_fltColorRed, double& o_fltColorGreen, double& o_fltColorBlue)
{
    return forwardRecord(&IAutomationOperations::Database_GetZelvorinColonyProperties, std::make_tuple(i_intColonyID),
                         DatabaseTableZelvorinColony::Dataset(), &ClientRecordOutputs::colony,
                         std::tie(o_fltPositionX_mm, o_fltpositionY_mm, o_fltArea_mm2, o_fltCircularity,
                                  o_fltClearanceNeightbor_mm, o_fltClearanceMargin_mm, o_fltLoadingArea_pct,
                                  o_fltLoadingCircularity_pct, o_fltLoadingClearanceNeighbor_pct,
                                  o_fltLoadingClearanceBorder_pct, o_fltLoadingTotal_pct, o_fltColorHue,
                                  o_fltColorSaturation, o_fltColorIntensity, o_intPickingState, o_blnIsExcluded,
                                  o_blnIsGoodColony, o_intPickOrder, o_blnIsUserEdited, o_strPickingDate,
                                  o_fltColorRed, o_fltColorGreen, o_fltColorBlue));
}

// The picking state is passed on as the number that came; no range is checked at this level. Like
// the other writing methods for the database it may be run again after a wait, which is harmless
// for setting a fixed value.
int COM_Class::Database_SetZelvorinColonyPickingState(int i_intColonyID, int i_intPickingState)
{
    return forwardDatabase(&IAutomationOperations::Database_SetZelvorinColonyPickingState,
                           std::make_tuple(i_intColonyID, i_intPickingState), std::tuple<>());
}

int COM_Class::Database_SetZelvorinColony_Field_Description(int i_intColonyID, const QString& i_strDescription)
{
    return forwardDatabase(&IAutomationOperations::Database_SetZelvorinColony_Field_Description,
                           std::make_tuple(i_intColonyID, i_strDescription), std::tuple<>());
}

// A zero offset is a possible value as well as the preset, so the code has to be checked before
// the offsets are used for a movement.
int COM_Class::Instrument_GetChannelOffset(int i_intChannelNumber, double& o_fltOffsetX_mm, double& o_fltOffsetY_mm)
{
    o_fltOffsetX_mm = 0.0;
    o_fltOffsetY_mm = 0.0;
    return forward(&IAutomationOperations::Instrument_GetChannelOffset, i_intChannelNumber, o_fltOffsetX_mm,
                   o_fltOffsetY_mm);
}

// Answered directly like the reading method, so a client that gets its code back can read the
// offsets of the channel with the next call.
int COM_Class::Instrument_SetChannelOffset(int i_intChannelNumber, double i_fltOffsetX_mm, double i_fltOffsetY_mm)
{
    return forward(&IAutomationOperations::Instrument_SetChannelOffset, i_intChannelNumber, i_fltOffsetX_mm,
                   i_fltOffsetY_mm);
}
