#pragma once

// The writers of a file a client names, each called on the window as the control software
// calls it, with what it needs first (a camera picture, the live view streaming).

#include "Camera_LiveView_Gui.h"
#include "MainWindowFixture.h"
#include "MainWindowGui.h"

#include <QMetaType>
#include <QString>

namespace ExportWriters {

enum class Writer {
    Archive,
    ArchiveAppended,
    RackPicture,
    RackPictureInBackground,
    RackPictureTiff,
    ColonyResults,
    CameraPicture,
    LiveViewPicture,
};

// rack: the stored rack of the archive, the results and the rack pictures (-1: the analysed
// one's picture). The camera picture is cameraPicture loaded. A picture in the background is
// waited for; its code is the call's, else the finished save's.
inline Errors::Type_Error write(MainWindowGui& window, Writer writer, int rack, const QString& target,
                                const QString& cameraPicture)
{
    const QString png = QStringLiteral("png");
    switch (writer) {
    case Writer::Archive:
    case Writer::ArchiveAppended:
        return window.AnalyseColonies_ExportToZipArchive({rack}, target, writer == Writer::ArchiveAppended);
    case Writer::RackPicture:
        return window.AnalyseColonies_ExportRackPicture(rack, false, target, png, false, 100, false);
    case Writer::RackPictureTiff:
        return window.AnalyseColonies_ExportRackPicture(rack, false, target, QStringLiteral("tiff"), false, 100, false);
    case Writer::RackPictureInBackground: {
        if (const Errors::Type_Error code
            = window.AnalyseColonies_ExportRackPicture(rack, true, target, png, false, 100, false))
            return code;
        bool finished = false;
        Errors::Type_Error code = 0;
        const auto ended = [&] {
            code = window.AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(finished);
            return code != 0 || finished;
        };
        return QTest::qWaitFor(ended, 300000) ? code : Errors::Type_Error(-1);
    }
    case Writer::ColonyResults:
        return window.AnalyseColonies_ExportColonyResults(rack, target, QString());
    case Writer::CameraPicture:
        if (const Errors::Type_Error code = window.Camera_LoadPicture(cameraPicture))
            return code;
        return window.Camera_SavePicture(target, png, 50);
    case Writer::LiveViewPicture: {
        if (const int code = MainWindowFixture::answerOf([&] { return int(window.Camera_Open(QString())); }))
            return code;
        Errors::Type_Error code = window.GUI_LiveView_Show(1);
        if (code == 0)
            code = window.liveViewGui()->WaitForPicture();
        if (code == 0)
            code = window.GUI_LiveView_SavePicture(target, png, 100);
        window.GUI_LiveView_Show(0);
        MainWindowFixture::answerOf([&] { return int(window.Camera_Close()); });
        return code;
    }
    }
    return -1;
}

} // namespace ExportWriters

Q_DECLARE_METATYPE(ExportWriters::Writer)
