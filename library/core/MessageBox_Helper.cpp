/*
 * Gets an answer for message boxes, file dialogs and the application's own dialogs, from an
 * installed function, from a real window, or without a window as a default. The message wrappers
 * build a Request for ask(), which checks these sources in turn and runs the box from createBox()
 * last. askThen() and open() take a continuation instead, so that an Automation_Call can wait
 * without a nested event loop. Dialogs that go through exec() or the waiting path of open() are
 * listed with their owner, so that rejectDialogsOf() can cancel them. One mutex guards the
 * installed functions; the dialog and scope lists belong to the GUI thread.
 */
#include "MessageBox_Helper.h"

#include "Automation_Call.h"
#include "MessageBox_Helper_ScrollBox.h"
#include "QuendralLibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QFileDialog>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>

#include <atomic>
#include <vector>

namespace {

// Guards the three functions below. Callers copy a function under the lock and run it after the
// lock is released: the mutex is not recursive, so a function that asks again or installs another
// one would otherwise deadlock.
QMutex g_mutex;
MessageBox_Helper::AnswerFunction g_answerFunction;
MessageBox_Helper::FileAnswerFunction g_fileAnswerFunction;
MessageBox_Helper::DialogFunction g_dialogFunction;

// GUI thread only, so without a lock. Scopes end in the reverse order of their start: they
// live in frames of one thread's stack, also across nested event loops.
struct OwnerScope {
    const void* owner;
    // Set by rejectDialogsOf() and kept until the scope ends, so exec() refuses later dialogs of
    // the same scope too.
    bool gone;
};
std::vector<OwnerScope> g_ownerScopes;
struct OwnedDialog {
    // Turns null when the dialog is deleted elsewhere, for example by its parent; such entries are
    // skipped and later swept out.
    QPointer<QDialog> dialog;
    // Only an identity to compare, not an object to use. Null for a dialog shown outside any
    // scope, which rejectDialogsOf() therefore does not reach.
    const void* owner;
};
QList<OwnedDialog> g_ownedDialogs;

void forgetDialog(const QDialog* dialog)
{
    // Compares addresses without touching the dialog, so it also works for one already deleted.
    // Entries whose dialog has gone are dropped in the same pass.
    g_ownedDialogs.removeIf([dialog](const OwnedDialog& entry) { return entry.dialog == dialog || !entry.dialog; });
}

std::atomic<bool> g_operatorGone{false};

bool mayShowWindows()
{
    // The cast fails for a missing application object and for one without widgets, where creating
    // a widget would abort the program.
    return !QuendralLibrary::IsAutomationServer() && !g_operatorGone
        && qobject_cast<QApplication*>(QCoreApplication::instance());
}

QString askFileName(const MessageBox_Helper::FileRequest& request)
{
    // Checked before the installed function, so a scripted file name is not used either once the
    // operator has gone.
    if (g_operatorGone)
        return QString();
    MessageBox_Helper::FileAnswerFunction function;
    {
        QMutexLocker locker(&g_mutex);
        function = g_fileAnswerFunction;
    }
    if (function)
        return function(request);
    if (!mayShowWindows())
        return QString();
    switch (request.kind) {
    case MessageBox_Helper::FileRequest::OpenFile:
        return QFileDialog::getOpenFileName(request.parent, request.caption, request.directory, request.filter);
    case MessageBox_Helper::FileRequest::Directory:
        return QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory,
                                                 QFileDialog::ShowDirsOnly);
    case MessageBox_Helper::FileRequest::SaveFile:
        // Leaves the switch for the save dialog below, which also gives the function a return on
        // every path.
        break;
    }
    return QFileDialog::getSaveFileName(request.parent, request.caption, request.directory, request.filter, nullptr,
                                        request.confirmOverwrite ? QFileDialog::Options()
                                                                 : QFileDialog::DontConfirmOverwrite);
}

} // namespace

MessageBox_Helper::Request MessageBox_Helper::request(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                                      const QString& text, QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)
{
    Request box;
    box.icon = icon;
    box.parent = parent;
    box.title = title;
    box.text = text;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    return box;
}

QMessageBox::StandardButton MessageBox_Helper::question(QWidget* parent, const QString& title, const QString& text,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton)
{
    return ask(request(QMessageBox::Question, parent, title, text, buttons, defaultButton));
}

QMessageBox::StandardButton MessageBox_Helper::information(QWidget* parent, const QString& title,
                                                           const QString& text, QMessageBox::StandardButtons buttons,
                                                           QMessageBox::StandardButton defaultButton)
{
    return ask(request(QMessageBox::Information, parent, title, text, buttons, defaultButton));
}

QMessageBox::StandardButton MessageBox_Helper::warning(QWidget* parent, const QString& title, const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    return ask(request(QMessageBox::Warning, parent, title, text, buttons, defaultButton));
}

QMessageBox::StandardButton MessageBox_Helper::critical(QWidget* parent, const QString& title, const QString& text,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton)
{
    return ask(request(QMessageBox::Critical, parent, title, text, buttons, defaultButton));
}

void MessageBox_Helper::about(QWidget* parent, const QString& title, const QString& text)
{
    // Needed only for the installed function; the real box takes title and text directly.
    const Request box = request(QMessageBox::NoIcon, parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
    AnswerFunction function;
    {
        QMutexLocker locker(&g_mutex);
        function = g_answerFunction;
    }
    if (function) {
        function(box);
        return;
    }
    if (mayShowWindows())
        QMessageBox::about(parent, title, text);
}

QString MessageBox_Helper::getSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                           const QString& filter)
{
    // confirmOverwrite is not listed and keeps its default of true; a caller that wants it off
    // fills in a FileRequest for getFileName().
    return askFileName({FileRequest::SaveFile, parent, caption, directory, filter});
}

QString MessageBox_Helper::getFileName(const FileRequest& request)
{
    return askFileName(request);
}

QString MessageBox_Helper::getOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                           const QString& filter)
{
    return askFileName({FileRequest::OpenFile, parent, caption, directory, filter});
}

QString MessageBox_Helper::getExistingDirectory(QWidget* parent, const QString& caption, const QString& directory)
{
    return askFileName({FileRequest::Directory, parent, caption, directory, QString()});
}

QMessageBox::StandardButton MessageBox_Helper::defaultAnswer(const Request& request)
{
    if (request.defaultButton != QMessageBox::NoButton)
        return request.defaultButton;
    // Each standard button is one bit, so "first" means the lowest value, not the position on
    // screen: for Cancel (0x400000) and Yes (0x4000) the loop meets Yes first. With no button set
    // it ends in NoButton.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (request.buttons.testFlag(QMessageBox::StandardButton(bit)))
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::NoButton;
}

void MessageBox_Helper::setOperatorGone(bool gone)
{
    // Affects what is asked from now on; a box already open stays open.
    g_operatorGone = gone;
}

void MessageBox_Helper::setAnswerFunction(AnswerFunction function)
{
    QMutexLocker locker(&g_mutex);
    g_answerFunction = std::move(function);
}

void MessageBox_Helper::setFileAnswerFunction(FileAnswerFunction function)
{
    QMutexLocker locker(&g_mutex);
    g_fileAnswerFunction = std::move(function);
}

void MessageBox_Helper::setDialogFunction(DialogFunction function)
{
    QMutexLocker locker(&g_mutex);
    g_dialogFunction = std::move(function);
}

int MessageBox_Helper::exec(QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    const void* owner = nullptr;
    // Only the innermost scope counts: its owner gets the dialog, even when an outer scope has
    // another owner.
    if (!g_ownerScopes.empty()) {
        // Nobody is left to answer it.
        if (g_ownerScopes.back().gone)
            return QDialog::Rejected;
        owner = g_ownerScopes.back().owner;
    }
    g_ownedDialogs.append({dialog, owner});
    // Takes the entry out on every way out, also when the installed function throws.
    const auto forget = qScopeGuard([dialog] { forgetDialog(dialog); });
    DialogFunction function;
    {
        QMutexLocker locker(&g_mutex);
        function = g_dialogFunction;
    }
    return function ? function(dialog) : dialog->exec();
}

int MessageBox_Helper::open(Automation_Call* call, QDialog* dialog, const std::function<int(int result)>& next)
{
    DialogFunction function;
    {
        QMutexLocker locker(&g_mutex);
        function = g_dialogFunction;
    }
    // These cases finish here without suspending. An installed dialog function is reached through
    // exec(), and a null dialog yields Rejected there.
    if (!call || function || !dialog || call->isOwnerGone()) {
        // Holds the dialog until next has returned, so next can still read what was entered in it.
        const std::unique_ptr<QDialog> owned(dialog);
        if (call && call->isOwnerGone())
            return next(QDialog::Rejected);
        return next(exec(owned.get()));
    }
    const QPointer<QDialog> guard(dialog);
    g_ownedDialogs.append({guard, call->owner()});
    // The dialog may already have been deleted, hence the guard. deleteLater() is used because
    // this may run while the dialog is still emitting finished, when deleting it directly would
    // pull it away under its own signal.
    const auto done = [guard] {
        forgetDialog(guard);
        if (guard)
            guard->deleteLater();
    };
    return call->suspend(
        [next, done](int result) {
            // next runs before done() so that the dialog's contents are still there to read.
            const int code = next(result);
            done();
            return code;
        },
        [guard](const Automation_Call::Resume& resume) {
            // Connected before the dialog opens, so that its end cannot be missed. With the dialog
            // as context, the connection ends with it.
            QObject::connect(guard, &QDialog::finished, guard, [resume](int result) { resume(result); });
            guard->open();
        },
        [guard, done] {
            if (guard)
                guard->reject();
            done();
        });
}

MessageBox_Helper::DialogOwnerScope::DialogOwnerScope(const void* owner)
{
    g_ownerScopes.push_back({owner, false});
}

MessageBox_Helper::DialogOwnerScope::~DialogOwnerScope()
{
    g_ownerScopes.pop_back();
}

void MessageBox_Helper::rejectDialogsOf(const void* owner)
{
    if (!owner)
        return;
    // The calls and scopes are marked before any dialog is rejected: code that goes on after a
    // rejection must already find its owner gone, or it could open the next dialog.
    Automation_Call::ownerGone(owner);
    for (OwnerScope& scope : g_ownerScopes) {
        if (scope.owner == owner)
            scope.gone = true;
    }
    // A copy, because a rejection can lead to forgetDialog(), which changes g_ownedDialogs during
    // the loop. The pointers are guarded since rejecting one dialog may delete another.
    QList<QPointer<QDialog>> dialogs;
    for (const OwnedDialog& entry : std::as_const(g_ownedDialogs)) {
        if (entry.owner == owner && entry.dialog)
            dialogs << entry.dialog;
    }
    // Rejecting ends the dialog's event loop, or the call waiting for its end goes on: its exec()
    // returns once the loops above it end, an opened one answers its call from the event loop.
    for (const QPointer<QDialog>& dialog : std::as_const(dialogs)) {
        if (dialog)
            dialog->reject();
    }
}

QMessageBox::StandardButton MessageBox_Helper::ask(const Request& request)
{
    // Nobody is left to read it: the log keeps what it told.
    if (g_operatorGone) {
        // The multi-argument arg() fills both places in one pass, so a "%1" inside the title or
        // text stays as it is.
        qInfo().noquote() << QStringLiteral("%1: %2").arg(request.title, request.text);
        return defaultAnswer(request);
    }
    AnswerFunction function;
    {
        QMutexLocker locker(&g_mutex);
        function = g_answerFunction;
    }
    if (function)
        return function(request);
    // No window without a widget application, and none in an automation server.
    if (!mayShowWindows())
        return defaultAnswer(request);
    const std::unique_ptr<QDialog> box = createBox(request);
    // The cast holds for both kinds of box, whose result is the button's value; closing without a
    // choice can give 0, which is NoButton.
    return QMessageBox::StandardButton(box->exec());
}

int MessageBox_Helper::askThen(Automation_Call* call, const Request& request,
                               const std::function<int(QMessageBox::StandardButton answer)>& next)
{
    bool scripted = false;
    {
        QMutexLocker locker(&g_mutex);
        scripted = bool(g_answerFunction);
    }
    // ask() sorts out which of these cases applies, so the order of its checks stays in one place.
    if (!call || scripted || !mayShowWindows())
        return next(ask(request));
    // A box's result is the standard button chosen; a rejected one gives none.
    return open(call, createBox(request).release(),
                [next](int result) { return next(QMessageBox::StandardButton(result)); });
}

void MessageBox_Helper::tell(const Request& request)
{
    bool scripted = false;
    {
        QMutexLocker locker(&g_mutex);
        scripted = bool(g_answerFunction);
    }
    if (scripted || !mayShowWindows()) {
        ask(request);
        return;
    }
    QDialog* box = createBox(request).release();
    // Nobody holds the box after this method returns, so its own end has to delete it.
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->open();
}

std::unique_ptr<QDialog> MessageBox_Helper::createBox(const Request& request)
{
    // A message box does not scroll and grows with its text beyond the screen.
    if (MessageBox_Helper_ScrollBox::needed(request))
        return std::make_unique<MessageBox_Helper_ScrollBox>(request);
    auto box = std::make_unique<QMessageBox>(request.icon, request.title, request.text, request.buttons,
                                             request.parent);
    if (!request.informativeText.isEmpty())
        box->setInformativeText(request.informativeText);
    for (auto it = request.buttonTexts.cbegin(); it != request.buttonTexts.cend(); ++it) {
        // A text for a button the request does not show finds no button and is ignored.
        if (QAbstractButton* button = box->button(it.key()))
            button->setText(it.value());
    }
    // Without a default button the choice is left to Qt, while defaultAnswer() would take the
    // lowest button value.
    if (request.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(request.defaultButton);
    return box;
}
