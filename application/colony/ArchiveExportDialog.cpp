/*
 * Takes one export from the operator's choice of archive to the box that tells its end. start asks
 * for the path and, for an existing file, how to treat it, then hands ArchiveExport::write to
 * Gui_Helper_OperatorCall with a Progress object that both sides share. The export stores its
 * units there, a timer copies them into the bar, and a cancel travels back through the same
 * object. The completion callback removes the progress dialog before it tells the result and calls
 * ended.
 */
#include "ArchiveExportDialog.h"

#include "ExportTarget_Dialog.h"
#include "Gui_Helper_OperatorCall.h"
#include "MessageBox_Helper.h"
#include "RackZipExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include <limits>

namespace {

// How often the progress dialog shows how far the export is.
constexpr int kProgressIntervalMs = 100;

// A full disk fails every entry after the first: the end names the first few.
constexpr qsizetype kListedFailures = 10;

// Joins the first ten failures with line breaks and adds more as a last line only when some were
// left out: 12 failures give 11 lines, 10 give 10.
QString listed(const QStringList& failures, const QString& more)
{
    QStringList lines = failures.mid(0, kListedFailures);
    if (failures.size() > kListedFailures)
        lines << more;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString ArchiveExportDialog::proposedPath(const QString& lastExportFile, const QString& name)
{
    if (lastExportFile.isEmpty())
        return name;
    return QFileInfo(lastExportFile).dir().filePath(name);
}

std::shared_ptr<ArchiveExport::Progress> ArchiveExportDialog::start(const Request& request, QString& lastExportFile,
                                                                    std::function<void()> ended)
{
    const char* context = request.context;
    // The context pointer is copied because the completion callback below uses tr after start may
    // have returned; the string itself must live that long.
    auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
    ExportTarget_Dialog::Request ask;
    ask.parent = request.parent;
    ask.caption = tr("Export ZIP filename");
    ask.directory = proposedPath(lastExportFile, request.proposedName);
    ask.filter = QStringLiteral("*.zip");
    ask.title = tr("Export");
    // An archive that exists may be appended to: asked below.
    ask.askReplace = false;
    const QString fileName = ExportTarget_Dialog::ask(ask);
    if (fileName.isEmpty())
        return nullptr;
    bool append = false;
    if (QFileInfo::exists(fileName)) {
        const RackZipExport::ArchiveMode mode = RackZipExport::askArchiveMode(request.parent, fileName);
        if (mode == RackZipExport::ArchiveMode::Cancel)
            return nullptr;
        append = mode == RackZipExport::ArchiveMode::Append;
    }
    // Set only after both questions are answered, so a cancelled one leaves the old path; ended is
    // not called on those early returns either.
    lastExportFile = fileName;

    const auto progress = std::make_shared<ArchiveExport::Progress>();
    auto* dialog = new QProgressDialog(request.parent);
    dialog->setWindowTitle(tr("Export"));
    dialog->setLabelText(tr("Export to archive \"%1\" ...").arg(fileName));
    dialog->setCancelButtonText(tr("Cancel"));
    // The bar is set here, never through the dialog's setValue: a modal progress dialog turns
    // the event loop inside it.
    auto* bar = new QProgressBar(dialog);
    // Three results give a range of 0 to 3000, the same units Progress::done counts in.
    bar->setRange(0, int(request.source.count * ArchiveExport::Progress::UnitsPerResult));
    bar->setValue(0);
    dialog->setBar(bar);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // Keeps the dialog's own timer from showing it; the single shot below decides, and skips a
    // dialog already cancelled.
    dialog->setMinimumDuration(std::numeric_limits<int>::max());
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [progress] { progress->cancel(); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [progress] { progress->cancel(); });
    auto* timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, bar, [bar, progress] { bar->setValue(int(progress->done())); });
    timer->start(kProgressIntervalMs);
    QTimer::singleShot(ShowAfterMs, dialog, [dialog] {
        if (!dialog->wasCanceled())
            dialog->show();
    });

    // What went wrong on the way is told with the end, once the progress dialog is gone.
    const auto failures = std::make_shared<QStringList>();
    const ArchiveExport::Target target{request.context, request.parent, true, fileName, append, failures};
    // Both are guarded pointers because the parent may be destroyed during the export and takes
    // the dialog, its child, with it; deleting a cleared pointer does nothing.
    const QPointer<QWidget> parent(request.parent);
    const QPointer<QProgressDialog> shown(dialog);
    // Tells the return below whether the callback already ran inside run; then the caller gets
    // null, since nothing is left to cancel.
    const auto over = std::make_shared<bool>(false);
    Gui_Helper_OperatorCall::run(
        [target, source = request.source, progress](Automation_Call* call) {
            return ArchiveExport::write(target, source, call, progress);
        },
        [tr, parent, shown, fileName, progress, failures, over, ended = std::move(ended)](int code) {
            *over = true;
            delete shown.data();
            // Told without waiting for the box: no event loop turns inside this one for it.
            if (!progress->isDiscarded()) {
                if (code != 0) {
                    MessageBox_Helper::Request box = MessageBox_Helper::request(
                        QMessageBox::Critical, parent, tr("Export"),
                        tr("Export to archive \"%1\" error: %2!").arg(fileName, Errors::getErrorText(Errors::Type_Error(code))),
                        QMessageBox::Ok);
                    // With 4 failures the number here is -6, but listed drops that text unless
                    // there are more than ten.
                    box.informativeText = listed(*failures, tr("... and %1 more").arg(failures->size() - kListedFailures));
                    MessageBox_Helper::tell(box);
                } else
                    MessageBox_Helper::tell(MessageBox_Helper::request(QMessageBox::Information, parent, tr("Export"),
                                                                      tr("Export to archive \"%1\" done!").arg(fileName),
                                                                      QMessageBox::Ok));
            }
            if (ended)
                ended();
        });
    return *over ? nullptr : progress;
}
