/*
 * Tests COM_Class in two ways: by direct calls on a local object, and over a private session bus
 * where an Automation_Server creates the object for a client. The loops take their methods from
 * the class's own meta-object, so a new method is picked up by itself, and the fixed counts (85
 * methods, 7 answered by the class, 78 forwarded) must then be changed with it. Forwarded calls
 * end in the fake window registered with setAutomationMainWindow, which supplies the result and
 * records the operation's name and inputs for comparison. That registration, the running flag and
 * the start error outlive a single COM_Class object, so the tests set what they need and cleanup
 * detaches the window.
 */
#include "AppErrors.h"
#include "AutomationState.h"
#include "Automation_BusNames.h"
#include "Automation_Call.h"
#include "Automation_InterfaceDescription.h"
#include "Automation_Server.h"
#include "COM_Class.h"
#include "ColonyRowValues.h"
#include "FakeAutomationOperations.h"
#include "PrivateSessionBus.h"
#include "QAxDefaultFactory.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <memory>

using Method = Automation_InterfaceDescription::Method;

// The outputs a method gives before any work, by output position (the return value not
// counted); outputs without a preset keep what they held.
static const QMap<QString, QMap<int, QVariant>>& presets()
{
    // Keys are positions among the outputs only, counted from 0, so inputs in between do not shift
    // them. A method missing here yields an empty map, which the preset test takes to mean that
    // all its outputs must come back untouched. The C++ type of a value matters as well: 0 stands
    // for an int output and 0.0 for a double one.
    static const QMap<QString, QMap<int, QVariant>> table{
        {"Application_Get_ProgrammPath", {{0, QString()}}},
        {"ApplicationSettings_Get_DatabasePicturePath", {{0, QString()}}},
        {"GUI_IsVisible", {{0, false}}},
        {"GUI_LiveView_IsVisible", {{0, false}}},
        {"GUI_LiveView_CameraFocus_GetCurrentValue", {{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, false}}},
        {"GUI_LiveView_CameraAperture_GetCurrentValue", {{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, false}}},
        {"GUI_LiveView_CameraHomogeneous_GetCurrentValue", {{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, false}}},
        {"Camera_IsOpen", {{0, false}}},
        {"Settings_SelectCameraSettings", {{0, QString()}}},
        {"Settings_SelectColonySettings", {{0, QString()}}},
        {"Settings_SelectImageStitcherSettings", {{0, QString()}}},
        {"AnalyseColonies_CheckRunning", {{0, false}}},
        {"AnalyseColonies_SaveResult", {{0, -1}}},
        {"AnalyseColonies_SaveResultWithImageStitcher", {{0, -1}}},
        {"AnalyseColonies_SaveResult_CheckAsynchronSaveFinish", {{0, true}}},
        {"ImageStitcher_CheckRunning", {{0, false}}},
        {"ImageStitcher_SaveResult", {{0, -1}}},
        {"ImageStitcher_SaveResult_CheckAsynchronSaveFinish", {{0, true}}},
        {"Database_GetZelvorinRack", {{0, QString()}, {1, QString()}, {2, 0}, {3, 0}, {4, 0}, {5, QString()}}},
        {"Database_GetZelvorinRackID_By_RackBarcode", {{0, QVariantList()}}},
        {"Database_GetZelvorinContainerID_By_ContainerNumber", {{0, -1}}},
        {"Database_GetZelvorinContainer", {{0, 0}, {1, QString()}, {2, 0}, {3, QString()}}},
        {"Database_GetZelvorinContainer2", {{0, 0}, {1, QString()}, {2, 0}, {3, 0}, {4, QString()}}},
        {"Database_GetZelvorinContainerID_By_ContainerName", {{0, -1}}},
        {"Database_GetZelvorinColonyCount", {{0, 0}}},
        {"Database_GetZelvorinColonyPosition_By_ColonyNumber", {{0, -1}, {1, 0.0}, {2, 0.0}, {3, 0.0}}},
        {"Instrument_GetChannelOffset", {{0, 0.0}, {1, 0.0}}},
    };
    return table;
}

// Answered by the class itself, with or without a window.
static const QStringList& ownMethods()
{
    // These seven are skipped wherever forwarding is checked, which is where 78 comes from: 85
    // methods less 7. A method moved between the class and the window needs a change here and in
    // both counts of 78.
    static const QStringList names{"Application_GetVersion",
                                   "Application_GetErrorText",
                                   "Application_IsRunning",
                                   "Application_GetStartError",
                                   "Settings_GetCameraSettingsNamesList",
                                   "Settings_GetImageStitcherSettingsNamesList",
                                   "Settings_GetColonySettingsNamesList"};
    return names;
}

// Arguments of one direct call through the meta-object: every parameter held in a variant of
// its own type, outputs prefilled with a value no preset has.
class DirectCall {
public:
    // A parameter type that ends in '&' is taken as an output. The '&' is cut off before the type
    // lookup, because the variant has to hold the plain type: "double&" becomes a double variant
    // filled with 1.5e300, while a plain "int" input stays at its default of 0.
    DirectCall(const QMetaMethod& method, bool garbageBool)
        : m_method(method)
    {
        for (QByteArray type : method.parameterTypes()) {
            const bool output = type.endsWith('&');
            type.chop(output ? 1 : 0);
            QVariant value(QMetaType::fromName(type));
            if (output)
                value = garbage(type, garbageBool);
            m_outputs << output;
            m_values << value;
        }
    }

    // Gives the prefill for one output type, named without its '&'. Types not tested for fall
    // through to a list, so a further output type needs its own branch. A bool has no third value
    // that could mark it as untouched, so the caller chooses it and runs the check with both.
    static QVariant garbage(const QByteArray& type, bool garbageBool)
    {
        if (type == "int")
            return 12345;
        if (type == "double")
            return 1.5e300;
        if (type == "bool")
            return garbageBool;
        if (type == "QString")
            return QStringLiteral("garbage");
        return QVariantList{QStringLiteral("garbage")};
    }

    int invoke(QObject* object)
    {
        // The start value differs from the results the tests expect (-9 and 3), so a call that
        // never wrote its return value would show.
        int result = -99999;
        // A meta-object call takes an array of pointers: the return value's place first, then one
        // for each parameter in order. The pointers lead straight into the variants of m_values,
        // so what the method writes through its references is there for outputs() to read, and the
        // list must not change between filling the array and the call.
        std::vector<void*> argv{&result};
        for (QVariant& value : m_values)
            argv.push_back(value.data());
        // methodIndex() counts from the root of the class hierarchy, which is the numbering
        // metacall expects. The call runs in place, so the outputs are final when it returns.
        QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, m_method.methodIndex(), argv.data());
        return result;
    }

    // The outputs, in order.
    QVariantList outputs() const
    {
        // Inputs are left out, so an index into this list is the output position that presets()
        // uses. For parameters (int, double&, bool&) the list has two entries, and index 0 is the
        // double.
        QVariantList values;
        for (qsizetype i = 0; i < m_values.size(); ++i) {
            if (m_outputs.at(i))
                values << m_values.at(i);
        }
        return values;
    }

    // Runs parallel to outputs(): entry n names the type of output n without its '&', in the form
    // garbage() takes.
    QList<QByteArray> outputTypes() const
    {
        QList<QByteArray> types;
        const QList<QByteArray> all = m_method.parameterTypes();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (m_outputs.at(i))
                types << all.at(i).chopped(1);
        }
        return types;
    }

private:
    // m_values and m_outputs have one entry for each parameter of m_method, in the same order; the
    // constructor appends to both together.
    QMetaMethod m_method;
    QVariantList m_values;
    QList<bool> m_outputs;
};

// The program's class served on a bus of the test's own, with one object of a first client and
// a second client without one. Connection names carry a serial: an earlier bus of the same
// test left its names behind.
struct ServedObject {
    // Each step depends on the one before, and a failure returns early with ready still false, so
    // a test must check ready before it uses server or path. The object is created through the
    // owner connection, which makes that client the one allowed to call it.
    explicit ServedObject(int serial)
    {
        if (!bus.start())
            return;
        const QString suffix = QString::number(serial);
        owner = bus.connect(QStringLiteral("owner") + suffix);
        stranger = bus.connect(QStringLiteral("stranger") + suffix);
        automationServer = std::make_unique<Automation_Server>(createAxFactory(),
                                                               bus.connect(QStringLiteral("server") + suffix));
        if (!automationServer->start(QAxFactory::MultipleInstances))
            return;
        QDBusMessage create = QDBusMessage::createMethodCall(
            Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class")),
            Automation_BusNames::factoryPath(), Automation_BusNames::factoryInterface(),
            QStringLiteral("CreateObject"));
        create << QStringLiteral("COM_Class");
        const QDBusMessage created = PrivateSessionBus::callAndWait(owner, create);
        if (created.type() != QDBusMessage::ReplyMessage)
            return;
        // The reply's sender is taken as the address for later calls, together with the object
        // path it carries as its first argument.
        server = created.service();
        path = created.arguments().constFirst().value<QDBusObjectPath>().path();
        ready = true;
    }

    // Declared first so that it is destroyed last: the server and the connections below still need
    // the bus while they go.
    PrivateSessionBus bus;
    // QDBusConnection has no default constructor, so both connections start as placeholders that
    // the constructor replaces once the bus runs.
    QDBusConnection owner{QString()};
    QDBusConnection stranger{QString()};
    std::unique_ptr<Automation_Server> automationServer;
    // The server's own name on the bus and the object's path.
    QString server;
    QString path;
    bool ready = false;
};

// Qt Test runs the private slots in the order of their declaration and calls the one ending in
// _data first to get the rows for its namesake. The fake window is a member, so its address stays
// the same for the whole run while its state is renewed after each row.
class tst_COM_Class : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void interfaceHasAllMethodsInOrder();
    void forwardingPresetsOutputsFirst_data();
    void forwardingPresetsOutputsFirst();
    void forwardingReachesTheClientInOrder_data();
    void forwardingReachesTheClientInOrder();
    void strangersAreRefusedEveryMethod();
    void colonyPropertiesGoOutField_data();
    void colonyPropertiesGoOutField();
    void ownMethodsNeedNoWindow();
    void errorText_data();
    void errorText();
    void startErrorKeepsItsSign();
    void settingsNames_data();
    void settingsNames();

private:
    FakeAutomationOperations m_window;
    AppErrors m_appErrors;
    // Built from the address of m_appErrors and declared after it, so it is destroyed before the
    // object it was given.
    std::unique_ptr<Errors> m_errors;
    // Raised before each ServedObject is made, so that no two rows share connection names.
    int m_connectionSerial = 0;
};

void tst_COM_Class::initTestCase()
{
    m_errors = std::make_unique<Errors>(&m_appErrors);
}

// Runs after every test row, including one that failed. The window is detached first, so nothing
// can reach the fake while it is replaced by a fresh one with no recorded operation, inputs or
// count of late answers.
void tst_COM_Class::cleanup()
{
    setAutomationMainWindow(nullptr);
    m_window = FakeAutomationOperations();
}

void tst_COM_Class::interfaceHasAllMethodsInOrder()
{
    // The size and four sample positions pin the order: a method inserted or removed between two
    // samples moves the later ones, and the last index, 84, is the size less one.
    const QList<Method> methods = Automation_InterfaceDescription::methods(COM_Class::staticMetaObject);
    QCOMPARE(methods.size(), 85);
    QCOMPARE(methods.at(0).name, QStringLiteral("Application_GetVersion"));
    QCOMPARE(methods.at(37).name, QStringLiteral("Settings_GetCameraSettingsNamesList"));
    QCOMPARE(methods.at(62).name, QStringLiteral("Database_GetZelvorinRack"));
    QCOMPARE(methods.at(84).name, QStringLiteral("Instrument_SetChannelOffset"));
    // The first argument of each method must be its int result, given as an output. The bus tests
    // rely on this when they skip it with mid(1) and expect the result at the front of the reply.
    for (const Method& method : methods) {
        QVERIFY2(!method.arguments.isEmpty() && method.arguments.constFirst().output
                     && method.arguments.constFirst().signature == QLatin1String("i"),
                 qPrintable(method.name));
    }
}

void tst_COM_Class::forwardingPresetsOutputsFirst_data()
{
    // Both bool prefills are needed to see a bool preset. Camera_IsOpen presets false, which shows
    // only against a prefill of true; AnalyseColonies_SaveResult_CheckAsynchronSaveFinish presets
    // true, which shows only against false.
    QTest::addColumn<bool>("withWindow");
    QTest::addColumn<bool>("garbageBool");
    QTest::newRow("window, garbage true") << true << true;
    QTest::newRow("window, garbage false") << true << false;
    QTest::newRow("no window, garbage true") << false << true;
    QTest::newRow("no window, garbage false") << false << false;
}

void tst_COM_Class::forwardingPresetsOutputsFirst()
{
    QFETCH(bool, withWindow);
    QFETCH(bool, garbageBool);
    // With the fake leaving the outputs alone, whatever differs from the prefill afterwards was
    // written by COM_Class itself.
    m_window.mode = FakeAutomationOperations::Mode::LeaveOutputs;
    m_window.result = -9;
    setAutomationMainWindow(withWindow ? &m_window : nullptr);
    COM_Class com;
    const QMetaObject& meta = COM_Class::staticMetaObject;
    int forwarded = 0;
    // Starting at methodOffset() leaves out the methods inherited from QObject.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QString name = QString::fromLatin1(method.name());
        if (ownMethods().contains(name))
            continue;
        ++forwarded;
        DirectCall call(method, garbageBool);
        // A failing operation's code comes back widened with its sign; no window gives 3.
        QCOMPARE(call.invoke(&com), withWindow ? -9 : 3);
        const QVariantList outputs = call.outputs();
        const QList<QByteArray> types = call.outputTypes();
        // Only this method looks for the window before its presets.
        const bool presetsApply
            = withWindow || name != QLatin1String("Database_GetZelvorinColonyPosition_By_ColonyNumber");
        const QMap<int, QVariant> expected = presets().value(name);
        for (qsizetype o = 0; o < outputs.size(); ++o) {
            // An output is either its preset or still exactly the prefill.
            // Database_GetZelvorinColonyCount has to give 0 with or without a window, while the
            // four outputs of the colony position method keep their prefill when there is no
            // window.
            const QVariant want = presetsApply && expected.contains(int(o))
                ? expected.value(int(o))
                : DirectCall::garbage(types.at(o), garbageBool);
            QVERIFY2(outputs.at(o) == want, qPrintable(QStringLiteral("%1 output %2").arg(name).arg(o)));
        }
    }
    // Guards against a loop that skips methods and so passes without having checked them.
    QCOMPARE(forwarded, 78);
}

void tst_COM_Class::forwardingReachesTheClientInOrder_data()
{
    QTest::addColumn<bool>("later");
    QTest::addColumn<int>("answeredLater");
    QTest::newRow("answered at once") << false << 0;
    // The operations that may wait (among them every one that reads or writes the database),
    // each answering after its method returned.
    QTest::newRow("answered later") << true << 52;
}

// Through the bus, as a client sees it: inputs reach the operation in their order, every
// output comes back at its place after the result, also when the operation answers later.
void tst_COM_Class::forwardingReachesTheClientInOrder()
{
    QFETCH(bool, later);
    QFETCH(int, answeredLater);
    m_window.answerLater = later;
    setAutomationMainWindow(&m_window);
    const ServedObject served(++m_connectionSerial);
    QVERIFY(served.ready);
    const QDBusConnection& client = served.owner;
    const QString& path = served.path;

    int checked = 0;
    const QList<Method> methods = Automation_InterfaceDescription::methods(COM_Class::staticMetaObject);
    for (const Method& method : methods) {
        if (ownMethods().contains(method.name))
            continue;
        QVariantList inputs;
        // A reply carries the result first and then the outputs in order, so the expected list
        // starts with the result the fake is set to return.
        QVariantList expected{int(m_window.result)};
        int outputPosition = 0;
        for (const Automation_InterfaceDescription::Argument& argument : method.arguments.mid(1)) {
            // Counts inputs only, starting at 1, and each value is made from it so that swapped
            // inputs are noticed. Inputs of int, double and bool in that order become 101, 2.5 and
            // false; a bool in second place would be true.
            const int position = int(inputs.size()) + 1;
            if (argument.output && argument.name == QLatin1String("o_strPickingDate")) {
                // The row's date goes out as its text.
                expected << FakeAutomationOperations::filledDate(++outputPosition)
                                .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            } else if (argument.output) {
                expected << FakeAutomationOperations::filled(argument.signature, ++outputPosition);
            } else if (argument.signature == QLatin1String("i")) {
                inputs << 100 + position;
            } else if (argument.signature == QLatin1String("d")) {
                inputs << position + 0.5;
            } else if (argument.signature == QLatin1String("b")) {
                inputs << (position % 2 == 0);
            } else if (argument.signature == QLatin1String("s")) {
                inputs << QStringLiteral("in%1").arg(position);
            } else {
                inputs << QVariant(QVariantList{position, QStringLiteral("in")});
            }
        }
        QDBusMessage message = QDBusMessage::createMethodCall(served.server, path, QString(), method.name);
        message.setArguments(inputs);
        const QDBusMessage reply = PrivateSessionBus::callAndWait(client, message);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(method.name + reply.errorMessage()));

        QVariantList received = reply.arguments();
        for (QVariant& value : received) {
            // A list arrives from the bus as a still packed QDBusArgument, which would not compare
            // equal to a QVariantList. It is unpacked in place before the comparison.
            if (value.userType() == qMetaTypeId<QDBusArgument>())
                value = qdbus_cast<QVariantList>(value.value<QDBusArgument>());
        }
        QVERIFY2(received == expected, qPrintable(method.name));
        // Both colony property methods use the same window operation, so the one ending in 2 is
        // recorded under the name without it.
        const QString operation = method.name == QLatin1String("Database_GetZelvorinColonyProperties2")
            ? QStringLiteral("Database_GetZelvorinColonyProperties")
            : method.name;
        QCOMPARE(m_window.lastOperation, operation);
        QVERIFY2(m_window.lastInputs == inputs, qPrintable(method.name));
        ++checked;
    }
    QCOMPARE(checked, 78);
    QCOMPARE(m_window.answeredLater, answeredLater);
    // No call may be left waiting once all the replies are in, also in the row where 52 operations
    // answered late.
    QCOMPARE(Automation_Call::waitingCount(), 0);
}

// Over the bus only the client that made an object may call it: every method of another
// client's object answers an error, and no operation runs.
void tst_COM_Class::strangersAreRefusedEveryMethod()
{
    setAutomationMainWindow(&m_window);
    const ServedObject served(++m_connectionSerial);
    QVERIFY(served.ready);

    const QList<Method> methods = Automation_InterfaceDescription::methods(COM_Class::staticMetaObject);
    // The class's own methods are not skipped here: ownership is checked for them too, though they
    // need no window.
    for (const Method& method : methods) {
        QVariantList inputs;
        for (const Automation_InterfaceDescription::Argument& argument : method.arguments.mid(1)) {
            if (argument.output)
                continue;
            // The values do not matter, only their types: the arguments fit the method, so the
            // refusal can come from nothing but the caller. The error name compared below confirms
            // that reason.
            if (argument.signature == QLatin1String("i"))
                inputs << 1;
            else if (argument.signature == QLatin1String("d"))
                inputs << 1.0;
            else if (argument.signature == QLatin1String("b"))
                inputs << true;
            else if (argument.signature == QLatin1String("s"))
                inputs << QStringLiteral("x");
            else
                inputs << QVariant(QVariantList{1});
        }
        QDBusMessage message = QDBusMessage::createMethodCall(served.server, served.path, QString(), method.name);
        message.setArguments(inputs);
        const QDBusMessage reply = PrivateSessionBus::callAndWait(served.stranger, message);
        QVERIFY2(reply.type() == QDBusMessage::ErrorMessage, qPrintable(method.name));
        QCOMPARE(reply.errorName(), Automation_BusNames::errorName(Automation_BusNames::Error::NotOwner));
    }
    // The fake has recorded nothing over the whole loop, so the refusals came before any operation
    // was run.
    QVERIFY(m_window.lastOperation.isEmpty());
}

void tst_COM_Class::colonyPropertiesGoOutField_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("read");
    QTest::newRow("first, row read") << false << true;
    QTest::newRow("second, row read") << true << true;
    // A row that could not be read leaves every output as the client passed it.
    QTest::newRow("first, not read") << false << false;
    QTest::newRow("second, not read") << true << false;
}

void tst_COM_Class::colonyPropertiesGoOutField()
{
    QFETCH(bool, second);
    QFETCH(bool, read);
    DatabaseTableZelvorinColony::Dataset row;
    if (read) {
        row.ColonyID = 31;
        ColonyRowValues::fill(row);
    }
    m_window.colonyRow = row;
    // 87 stands for the failed read and has to reach the caller unchanged.
    m_window.result = read ? 0 : 87;
    setAutomationMainWindow(&m_window);
    COM_Class com;

    // Start values that a read row replaces: -1 for the numbers, false for the three flags, which
    // the filled row turns to true. v[0] to v[13] are passed to both methods; v[14] to v[16]
    // follow the date and go to the second method only, so after the first one they must still be
    // -1.0.
    double v[17];
    std::fill(std::begin(v), std::end(v), -1.0);
    int state = -1, order = -1;
    bool excluded = false, good = false, edited = false;
    QString date = QStringLiteral("as passed");
    const int result = second
        ? com.Database_GetZelvorinColonyProperties2(31, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                                                    v[10], v[11], v[12], v[13], state, excluded, good, order, edited,
                                                    date, v[14], v[15], v[16])
        : com.Database_GetZelvorinColonyProperties(31, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                                                   v[10], v[11], v[12], v[13], state, excluded, good, order, edited);
    QCOMPARE(result, read ? 0 : 87);
    QCOMPARE(m_window.lastOperation, QStringLiteral("Database_GetZelvorinColonyProperties"));

    // The outputs in the client's order; the first method has no date and no colour.
    const int doubles = second ? 17 : 14;
    for (int i = 0; i < 17; ++i)
        QCOMPARE(v[i], read && i < doubles ? ColonyRowValues::doubles[size_t(i)] : -1.0);
    QCOMPARE(state, read ? ColonyRowValues::pickingState : -1);
    QCOMPARE(excluded, read);
    QCOMPARE(good, read);
    QCOMPARE(order, read ? ColonyRowValues::pickingOrder : -1);
    QCOMPARE(edited, read);
    QCOMPARE(date, read && second ? QStringLiteral("2024-05-06 07:08:09") : QStringLiteral("as passed"));
}

void tst_COM_Class::ownMethodsNeedNoWindow()
{
    setAutomationMainWindow(nullptr);
    // The flag is set from outside the object and read at each call, so the same com reports true
    // and then false. It is left at false for the tests that follow.
    setApplicationRunning(true);
    COM_Class com;
    QString version;
    QCOMPARE(com.Application_GetVersion(version), 0);
    QCOMPARE(version, QStringLiteral("1.1.0"));
    bool running = false;
    QCOMPARE(com.Application_IsRunning(running), 0);
    QVERIFY(running);
    setApplicationRunning(false);
    QCOMPARE(com.Application_IsRunning(running), 0);
    QVERIFY(!running);
    QVariantList names{QStringLiteral("stale")};
    QCOMPARE(com.Settings_GetColonySettingsNamesList(names), 0);
    QString text;
    QCOMPARE(com.Application_GetErrorText(150, text), 0);
    QCOMPARE(text, QStringLiteral("Cannot load the colony settings"));
}

void tst_COM_Class::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("library") << 3 << "General application error";
    QTest::newRow("application") << 212 << "Invalid number of pictures available for Image Stitcher";
    QTest::newRow("nobody's") << 99 << "Unknow error 99";
    QTest::newRow("negative") << -7 << "Unknow error -7";
    // The text ends in ": ", which tells errorText() to compare only this beginning, as what
    // follows the colon is left open.
    QTest::newRow("16-bit maximum") << 32767 << QString("Halcon function fails with error 32767: ");
    // Narrowed to 16 bits, 65636 would read as 100 and 70000 as a vision-layer error.
    QTest::newRow("beyond 16 bits") << 65636 << "Unknow error 65636";
    QTest::newRow("far beyond") << 70000 << "Unknow error 70000";
    // The same check for negative codes: cut to 16 bits, -40000 would become 25536 and the int
    // minimum would become 0, and each could then pick up the text of another code.
    QTest::newRow("below 16 bits") << -40000 << "Unknow error -40000";
    QTest::newRow("int minimum") << std::numeric_limits<int>::min() << "Unknow error -2147483648";
}

void tst_COM_Class::errorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    COM_Class com;
    QString result;
    QCOMPARE(com.Application_GetErrorText(code, result), 0);
    // The beginning is compared for all rows, the whole text only where the expected one does not
    // end in ": ". The call itself returns 0 even for a code that nobody knows, because the
    // unknown code is reported in the text.
    QVERIFY2(result.startsWith(text), qPrintable(result));
    if (!text.endsWith(QLatin1String(": ")))
        QCOMPARE(result, text);
}

void tst_COM_Class::startErrorKeepsItsSign()
{
    // Made before any start error is set, so the values below show that it is read at each call
    // and not kept from construction. error starts at 5 so that the first expected 0 must really
    // be written.
    COM_Class com;
    int error = 5;
    setStartError(0);
    QCOMPARE(com.Application_GetStartError(error), 0);
    QCOMPARE(error, 0);
    setStartError(-2);
    QCOMPARE(com.Application_GetStartError(error), 0);
    QCOMPARE(error, -2);
    setStartError(91);
    QCOMPARE(com.Application_GetStartError(error), 0);
    QCOMPARE(error, 91);
    // Puts the shared start error back to none for whatever runs next.
    setStartError(0);
}

void tst_COM_Class::settingsNames_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names");
    // Upper case before lower case; the pattern ignores case, the cut of the extension does
    // not; folders and other extensions are not settings.
    QTest::newRow("colony") << "Settings_GetColonySettingsNamesList"
                            << "settings/Colony"
                            << QStringList{"a.ColonySettings", "B.ColonySettings", "c.txt", "x.COLONYSETTINGS",
                                           "folder.ColonySettings/"}
                            << QStringList{"B", "a", "x.COLONYSETTINGS"};
    QTest::newRow("stitcher") << "Settings_GetImageStitcherSettingsNamesList"
                              << "settings/ImageStitcher"
                              << QStringList{"zz.ImageStitcherSettings", "Tray.ImageStitcherSettings",
                                             "Tray.ImageStitcherSettings.bak"}
                              << QStringList{"Tray", "zz"};
    // The extension has two parts here, so "x.xml" does not count although it ends in ".xml", and
    // "uEye.camerasettings.xml" is cut down to "uEye".
    QTest::newRow("camera") << "Settings_GetCameraSettingsNamesList"
                            << "settings/camera"
                            << QStringList{"default.camerasettings.xml", "uEye.camerasettings.xml", "x.xml"}
                            << QStringList{"default", "uEye"};
    // The file goes into a folder that is not searched, so the searched one does not exist. That
    // is no error: the code is still 0 and the list is empty.
    QTest::newRow("missing folder") << "Settings_GetColonySettingsNamesList"
                                    << "settings/Elsewhere" << QStringList{"a.ColonySettings"} << QStringList{};
    QTest::newRow("demo folder is not listed")
        << "Settings_GetColonySettingsNamesList"
        << "settings/ColonyDemo" << QStringList{"Demo_Plate.ColonySettings"} << QStringList{};
}

void tst_COM_Class::settingsNames()
{
    QFETCH(QString, method);
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    for (const QString& file : files) {
        const QString path = programFolder.filePath(folder + QLatin1Char('/') + file);
        // A trailing slash in the row asks for a folder of that name instead of a file.
        if (file.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
            continue;
        }
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // Opening for writing creates an empty file, which is enough because the names are taken
        // from the file names and not from the content.
        QFile settings(path);
        QVERIFY(settings.open(QIODevice::WriteOnly));
    }
    const QString previous = QDir::currentPath();
    // The class is given no folder; it finds the settings relative to the working directory, which
    // is therefore moved into the temporary folder for the call.
    QVERIFY(QDir::setCurrent(programFolder.path()));
    COM_Class com;
    // A leftover entry shows that the method replaces the list instead of adding to it; the rows
    // that expect no names depend on this.
    QVariantList result{QStringLiteral("stale")};
    int code = -1;
    // The method is called by the name from the row, so one body covers the three list methods. A
    // direct connection runs it at once, which means that code and result are filled in when the
    // call returns.
    QVERIFY(QMetaObject::invokeMethod(&com, method.toLatin1().constData(), Qt::DirectConnection,
                                      Q_RETURN_ARG(int, code), Q_ARG(QVariantList&, result)));
    // Restored before the comparisons, since a failed one returns from the function, and before
    // the temporary folder is removed at the end of the scope.
    QDir::setCurrent(previous);
    QCOMPARE(code, 0);
    QStringList texts;
    for (const QVariant& name : std::as_const(result)) {
        // Checked before toString(), which would also turn a number into text and hide an entry of
        // the wrong type.
        QCOMPARE(name.userType(), int(QMetaType::QString));
        texts << name.toString();
    }
    QCOMPARE(texts, names);
}

QTEST_MAIN(tst_COM_Class)
#include "tst_COM_Class.moc"
