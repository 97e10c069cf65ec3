/*
 * Runs a settings editor's file actions as a chain of usability check, operator dialog, one
 * callback from m_operations and, on failure, an error box. The logic of saving sits in two
 * continuation-passing methods, saveTo and offerToSave; their bool wrappers pass no call and read
 * the answer from a local that the continuation writes. load goes through askSaveModified first,
 * so modified settings are offered for saving before another file replaces them.
 */
#include "SettingsFileActions.h"

#include "LibraryFunctions.h"
#include "MessageBox_Helper.h"

SettingsFileActions::SettingsFileActions(QWidget* parent, const QString& folder, const QString& extension,
                                         const QString& filter, const Texts& texts, const Operations& operations)
    : m_parent(parent)
    , m_folder(folder)
    , m_extension(extension)
    , m_filter(filter)
    , m_texts(texts)
    , m_operations(operations)
{
}

QString SettingsFileActions::baseName(const QString& fileName) const
{
    return getFileNameWithoutSuffix(fileName, m_extension);
}

void SettingsFileActions::load()
{
    // usable() has to be tested here as well: askSaveModified answers true without operations, and
    // load would go on to call an empty std::function, which throws.
    if (!m_operations.usable() || !askSaveModified())
        return;
    const QString file = MessageBox_Helper::getOpenFileName(m_parent, m_texts.loadCaption, m_folder, m_filter);
    if (file.isEmpty())
        return;
    const Errors::Type_Error code = m_operations.load(file);
    // A loaded file ends the action silently; the notice is added only to the error text below.
    if (code == 0)
        return;
    MessageBox_Helper::critical(m_parent, tr("Load error!"),
                                withNotice(m_texts.loadError.arg(baseName(file), Errors::getErrorText(code))),
                                QMessageBox::Ok);
}

bool SettingsFileActions::save()
{
    if (!m_operations.usable())
        return false;
    const QString name = m_operations.fileName();
    if (name.isEmpty())
        return saveAs();
    return saveTo(name);
}

bool SettingsFileActions::saveAs(const QString& proposedName)
{
    if (!m_operations.usable())
        return false;
    // With folder "settings", extension ".ini" and proposedName "cam1" the dialog starts at
    // "settings/cam1.ini"; without a name it starts at the folder itself.
    const QString proposed =
        proposedName.isEmpty() ? m_folder : m_folder + QLatin1Char('/') + proposedName + m_extension;
    const QString file = MessageBox_Helper::getSaveFileName(m_parent, m_texts.saveCaption, proposed, m_filter);
    if (file.isEmpty())
        return false;
    return saveTo(file);
}

bool SettingsFileActions::saveTo(const QString& fileName)
{
    // The continuation writes to this local by reference, so it must have run before the inner
    // saveTo returns; that is why no call is passed.
    bool written = false;
    saveTo(fileName, nullptr, [&written](bool saved) {
        written = saved;
        return 0;
    });
    return written;
}

int SettingsFileActions::saveTo(const QString& fileName, Automation_Call* call, const std::function<int(bool)>& next)
{
    // The mark is cleared only after a successful write. A failed save leaves it set, so the
    // settings are offered for saving again later.
    if (m_operations.save(fileName)) {
        m_operations.setModified(false);
        const QString notice = withNotice(QString());
        if (notice.isEmpty())
            return next(true);
        // The warning does not change the result: next still gets true, but only once the box has
        // been answered.
        return MessageBox_Helper::askThen(
            call, MessageBox_Helper::request(QMessageBox::Warning, m_parent, tr("Save"), notice, QMessageBox::Ok),
            [next](QMessageBox::StandardButton) { return next(true); });
    }
    return MessageBox_Helper::askThen(call,
                                      MessageBox_Helper::request(QMessageBox::Critical, m_parent, tr("Save error!"),
                                                                 withNotice(m_texts.saveError.arg(baseName(fileName))),
                                                                 QMessageBox::Ok),
                                      [next](QMessageBox::StandardButton) { return next(false); });
}

QString SettingsFileActions::withNotice(const QString& text) const
{
    // notice is optional and not covered by usable(), so it is tested before it is called.
    const QString notice = m_operations.notice ? m_operations.notice() : QString();
    // The line break goes only between two non-empty parts: "A" and "B" give "A\nB", while an
    // empty text gives the bare notice, which saveTo uses to see whether there is one.
    if (notice.isEmpty() || text.isEmpty())
        return text + notice;
    return text + QLatin1Char('\n') + notice;
}

void SettingsFileActions::setDefaults(const QString& question, const std::function<bool()>& replace)
{
    if (!m_operations.usable() || !replace)
        return;
    // No is the default button, and any answer other than Yes leaves the record untouched.
    if (MessageBox_Helper::question(m_parent, m_texts.defaultsTitle, question, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (replace()) {
        // Set after replace() has succeeded, so a failed reset does not change the mark.
        m_operations.setModified(true);
        return;
    }
    MessageBox_Helper::critical(m_parent, tr("Default error!"), m_texts.defaultsError, QMessageBox::Ok);
}

bool SettingsFileActions::askSaveModified()
{
    bool replace = true;
    askSaveModified(nullptr, [&replace](bool answer) {
        replace = answer;
        return 0;
    });
    return replace;
}

int SettingsFileActions::askSaveModified(Automation_Call* call, const std::function<int(bool replace)>& next)
{
    // Without operations there is nothing to save, so the caller may go on.
    if (!m_operations.usable())
        return next(true);
    return offerToSave(baseName(m_operations.fileName()), false, false, call, next);
}

bool SettingsFileActions::askSaveModifiedBeforeClose(const QString& shownName, bool ownFile)
{
    bool close = true;
    // No call is passed, so close holds the answer on return. Settings without their own file set
    // saveAsOnly, which keeps Yes from writing to the current file name.
    offerToSave(shownName, true, !ownFile, nullptr, [&close](bool goOn) {
        close = goOn;
        return 0;
    });
    return close;
}

int SettingsFileActions::offerToSave(const QString& shownName, bool cancellable, bool saveAsOnly,
                                     Automation_Call* call, const std::function<int(bool goOn)>& next)
{
    if (!m_operations.usable() || !m_operations.isModified())
        return next(true);
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (cancellable)
        buttons |= QMessageBox::Cancel;
    const MessageBox_Helper::Request question = MessageBox_Helper::request(
        QMessageBox::Question, m_parent, tr("Save"), m_texts.saveQuestion.arg(shownName), buttons, QMessageBox::Yes);
    // The answer may come after this method has returned, so the name, flags and next are captured
    // by value. this is captured as a pointer: the object must outlive the open question.
    const auto answered = [this, call, shownName, saveAsOnly, next](QMessageBox::StandardButton answer) {
        if (answer == QMessageBox::Yes) {
            // Save As asks for a file name in a dialog of its own: only settings without a file
            // of their own go there, and a client's load never offers those. The name the
            // question named is offered.
            const QString name = m_operations.fileName();
            // saveAs blocks in its file dialog and returns false when that is cancelled or the
            // write fails, which next receives as "do not go on".
            if (saveAsOnly || name.isEmpty())
                return next(saveAs(shownName));
            return saveTo(name, call, next);
        }
        if (answer == QMessageBox::Cancel)
            return next(false);
        // No gives the changes up: clearing the mark before next runs keeps a later check from
        // asking about them again.
        m_operations.setModified(false);
        return next(true);
    };
    return MessageBox_Helper::askThen(call, question, answered);
}
