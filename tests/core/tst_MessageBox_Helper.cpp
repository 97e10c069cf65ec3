/*
 * Checks how questions, boxes and file requests are answered when a script stands in for the user,
 * when nobody can be asked, and when the operator is marked as gone. A test installs a lambda,
 * calls the ordinary helper functions, and compares the returned answer with the request the
 * lambda recorded. Where no script is installed, the expected outcome is the default button or an
 * empty file name. The installed functions and the gone flag are static state of the helper, so
 * they must be reset between tests.
 */
#include "MessageBox_Helper.h"

#include <QTest>

// The seam for boxes and file dialogs: scripted in tests, never a window without a widget
// application.
class tst_MessageBox_Helper : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void fileNameFromScript_data();
    void fileNameFromScript();
    void withoutWindowsNoFileIsChosen_data();
    void withoutWindowsNoFileIsChosen();
    void aboutBoxGoesThroughTheScript();
    void ownButtonTextsReachTheScript();
    void defaultAnswer_data();
    void defaultAnswer();
    void nothingIsAskedOnceTheOperatorLeft();
};

void tst_MessageBox_Helper::cleanup()
{
    // QtTest runs this after every test function and data row, even a failed one. The scripts
    // capture locals of their test by reference, so one left installed would write to a dead list
    // or counter during the next test.
    MessageBox_Helper::setAnswerFunction({});
    MessageBox_Helper::setFileAnswerFunction({});
    MessageBox_Helper::setOperatorGone(false);
}

namespace {

// Maps a request kind to the matching public call, so that one test body can run over the three
// kinds. The filter is dropped for a directory, because getExistingDirectory is given none.
QString askFile(MessageBox_Helper::FileRequest::Kind kind, const QString& caption, const QString& directory,
                const QString& filter)
{
    switch (kind) {
    case MessageBox_Helper::FileRequest::OpenFile:
        return MessageBox_Helper::getOpenFileName(nullptr, caption, directory, filter);
    case MessageBox_Helper::FileRequest::Directory:
        return MessageBox_Helper::getExistingDirectory(nullptr, caption, directory);
    // SaveFile leaves the switch and uses the return below, so the function ends in a return for
    // any value of kind.
    case MessageBox_Helper::FileRequest::SaveFile:
        break;
    }
    return MessageBox_Helper::getSaveFileName(nullptr, caption, directory, filter);
}

// Shared by two data functions so that both tests cover the same kinds. The kind travels as an int
// and is cast back in the tests.
void addKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::newRow("save") << int(MessageBox_Helper::FileRequest::SaveFile) << QStringLiteral("Pictures (*.png)");
    QTest::newRow("open") << int(MessageBox_Helper::FileRequest::OpenFile) << QStringLiteral("Databases (*.db3)");
    // The filter must stay empty here: askFile passes none on for a directory, and the test
    // compares the recorded filter with this column.
    QTest::newRow("directory") << int(MessageBox_Helper::FileRequest::Directory) << QString();
}

} // namespace

void tst_MessageBox_Helper::fileNameFromScript_data()
{
    addKindRows();
}

void tst_MessageBox_Helper::fileNameFromScript()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QList<MessageBox_Helper::FileRequest> requests;
    // The script checks both directions at once: it records what arrives and returns a fixed path
    // that must come back unchanged.
    MessageBox_Helper::setFileAnswerFunction([&requests](const MessageBox_Helper::FileRequest& request) {
        requests.append(request);
        return QStringLiteral("/tmp/chosen");
    });
    QCOMPARE(askFile(MessageBox_Helper::FileRequest::Kind(kind), "Choose ...", "/tmp", filter),
             QStringLiteral("/tmp/chosen"));
    // Has to precede first(), which needs a non-empty list; a failing QCOMPARE leaves the test at
    // once.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(int(requests.first().kind), kind);
    QCOMPARE(requests.first().caption, QStringLiteral("Choose ..."));
    QCOMPARE(requests.first().directory, QStringLiteral("/tmp"));
    QCOMPARE(requests.first().filter, filter);
}

void tst_MessageBox_Helper::withoutWindowsNoFileIsChosen_data()
{
    addKindRows();
}

void tst_MessageBox_Helper::withoutWindowsNoFileIsChosen()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    // A guiless process (and an automation server) never opens a dialog: the user "cancels".
    QVERIFY(askFile(MessageBox_Helper::FileRequest::Kind(kind), "Choose", QString(), filter).isEmpty());
    // No is passed as the default and comes back, although Yes is also offered. This relies on no
    // script being left over from an earlier test.
    QCOMPARE(MessageBox_Helper::question(nullptr, "Q", "?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
             QMessageBox::No);
}

void tst_MessageBox_Helper::aboutBoxGoesThroughTheScript()
{
    QList<MessageBox_Helper::Request> requests;
    MessageBox_Helper::setAnswerFunction([&requests](const MessageBox_Helper::Request& request) {
        requests.append(request);
        return QMessageBox::Ok;
    });
    MessageBox_Helper::about(nullptr, "About", "<p>text</p>");
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().title, QStringLiteral("About"));
    // An about box reaches the script as a request without an icon and with Ok as its sole button.
    QCOMPARE(requests.first().icon, QMessageBox::NoIcon);
    QCOMPARE(requests.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void tst_MessageBox_Helper::ownButtonTextsReachTheScript()
{
    MessageBox_Helper::Request request;
    request.icon = QMessageBox::Question;
    request.title = QStringLiteral("Export");
    request.text = QStringLiteral("The archive exists.");
    request.informativeText = QStringLiteral("Append to or overwrite archive?");
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    request.defaultButton = QMessageBox::Cancel;
    // Cancel gets no wording of its own; the later check that its key is absent depends on that.
    request.buttonTexts.insert(QMessageBox::Yes, QStringLiteral("Append"));
    request.buttonTexts.insert(QMessageBox::No, QStringLiteral("Overwrite"));

    // Nobody to ask: the default button, whatever the buttons are called.
    QCOMPARE(MessageBox_Helper::ask(request), QMessageBox::Cancel);

    QList<MessageBox_Helper::Request> requests;
    MessageBox_Helper::setAnswerFunction([&requests](const MessageBox_Helper::Request& seen) {
        requests.append(seen);
        // A script answers by the wording the user would see.
        return seen.buttonTexts.key(QStringLiteral("Overwrite"), QMessageBox::NoButton);
    });
    // key() searches by value: "Overwrite" is stored under No, so the script returns No. Had the
    // wording been lost on the way, the lookup would give NoButton and this comparison would fail.
    QCOMPARE(MessageBox_Helper::ask(request), QMessageBox::No);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().icon, QMessageBox::Question);
    QCOMPARE(requests.first().informativeText, QStringLiteral("Append to or overwrite archive?"));
    QCOMPARE(requests.first().buttonTexts.value(QMessageBox::Yes), QStringLiteral("Append"));
    QVERIFY(!requests.first().buttonTexts.contains(QMessageBox::Cancel));

    // The plain operations carry no own words.
    MessageBox_Helper::question(nullptr, "Q", "?", QMessageBox::Yes | QMessageBox::No);
    // The same script is still installed and appends to the same list, so the count goes from 1 to
    // 2. The answer to this question is ignored; what matters is the recorded request.
    QCOMPARE(requests.count(), 2);
    QVERIFY(requests.last().buttonTexts.isEmpty());
    QVERIFY(requests.last().informativeText.isEmpty());
}

void tst_MessageBox_Helper::defaultAnswer_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("answer");
    QTest::newRow("default button") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No) << int(QMessageBox::No);
    // Without a default, Yes is expected from Yes and No. The combined flags keep no trace of the
    // order they were written in, so "first" cannot depend on that order.
    QTest::newRow("first button") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::NoButton)
                                  << int(QMessageBox::Yes);
    // An empty button set is valid input and gives NoButton, whose value is 0.
    QTest::newRow("no buttons") << 0 << int(QMessageBox::NoButton) << int(QMessageBox::NoButton);
}

void tst_MessageBox_Helper::defaultAnswer()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, answer);
    MessageBox_Helper::Request request;
    request.buttons = QMessageBox::StandardButtons(buttons);
    request.defaultButton = QMessageBox::StandardButton(defaultButton);
    QCOMPARE(int(MessageBox_Helper::defaultAnswer(request)), answer);
}

// A program the operator ended only finishes its work: what it would tell him goes to the log,
// and nobody, not even a script, is asked anything.
void tst_MessageBox_Helper::nothingIsAskedOnceTheOperatorLeft()
{
    // One counter serves both scripts, so a call to either of them shows. Their answers, Yes and a
    // path, also differ from the expected No and empty name.
    int asked = 0;
    MessageBox_Helper::setAnswerFunction([&asked](const MessageBox_Helper::Request&) {
        ++asked;
        return QMessageBox::Yes;
    });
    MessageBox_Helper::setFileAnswerFunction([&asked](const MessageBox_Helper::FileRequest&) {
        ++asked;
        return QStringLiteral("/tmp/chosen");
    });
    MessageBox_Helper::setOperatorGone(true);
    // Must be announced before the call it covers. QtTest fails the test if the message never
    // arrives, so this also proves that the box was logged as title, colon and text.
    QTest::ignoreMessage(QtInfoMsg, "Database: The result of analysing is saved to RackID=3");
    MessageBox_Helper::tell(MessageBox_Helper::request(QMessageBox::Information, nullptr, "Database",
                                                       "The result of analysing is saved to RackID=3", QMessageBox::Ok));
    QTest::ignoreMessage(QtInfoMsg, "Save: Save the changes?");
    QCOMPARE(MessageBox_Helper::question(nullptr, "Save", "Save the changes?", QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No),
             QMessageBox::No);
    QVERIFY(MessageBox_Helper::getSaveFileName(nullptr, "Export", "/tmp").isEmpty());
    QCOMPARE(asked, 0);

    // Both scripts stayed installed while the flag was set. Clearing it brings the same script
    // back into use: the answer changes from No to Yes and the counter from 0 to 1.
    MessageBox_Helper::setOperatorGone(false);
    QCOMPARE(MessageBox_Helper::question(nullptr, "Save", "Save the changes?", QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No),
             QMessageBox::Yes);
    QCOMPARE(asked, 1);
}

// Creates a QCoreApplication instead of a widget application, which is the condition the tests
// without a script depend on.
QTEST_GUILESS_MAIN(tst_MessageBox_Helper)
#include "tst_MessageBox_Helper.moc"
