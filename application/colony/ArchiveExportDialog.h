#pragma once

#include "ArchiveExport.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The results browsers' "Data export" for the operator: asks for the archive, proposing a
// name for the chosen results in the folder of the last export, and for an existing one
// whether to append or overwrite. The archive is then written on another thread
// (Gui_Helper_OperatorCall) while a progress dialog shows how far it is; its Cancel gives the
// archive up, which leaves the archive path as it was. The end is told in one box, with what
// failed on the way, once the progress dialog is gone; a cancel is not told. GUI thread.
class ArchiveExportDialog {
public:
    struct Request {
        // Parents the dialogs and the boxes.
        QWidget* parent = nullptr;
        // The translation context of the texts.
        const char* context = "";
        // The archive's file name proposed for the chosen results.
        QString proposedName;
        ArchiveExport::Source source;
    };

    // lastExportFile is offered and updated. The export goes on after this returned; ended
    // runs once it is over. The export's progress while it runs; null when nothing runs (no
    // archive chosen, or over at once).
    static std::shared_ptr<ArchiveExport::Progress> start(const Request& request, QString& lastExportFile,
                                                          std::function<void()> ended);

    // name in the folder of lastExportFile; name alone before the first export.
    static QString proposedPath(const QString& lastExportFile, const QString& name);

    // The progress dialog appears when the export lasts longer than this.
    static constexpr int ShowAfterMs = 500;
};
