/*
 * Connects the general settings file actions to the stitcher: it supplies the folder, extension,
 * dialog texts and host callbacks with which SettingsFileActions loads, saves and sets defaults.
 * The callbacks are assembled once, in the constructor, by operationsOf; the defaults action
 * passes its own callback at each click.
 */
#include "ImageStitcherSettingsFileActions.h"

#include "IImageStitcherSettingsHost.h"
#include "ImageStitcherSettings.h"
#include "ImageStitcherSettingsGui.h"

// The file filter gets its extension here and becomes *.ImageStitcherSettings, while the %1 and %2
// in the load and save messages are left for SettingsFileActions to fill. The editor, as QObject
// parent, deletes this object.
ImageStitcherSettingsFileActions::ImageStitcherSettingsFileActions(ImageStitcherSettingsGui* editor,
                                                                   IImageStitcherSettingsHost* host,
                                                                   ImageStitcherSettings* settings)
    : QObject(editor)
    , m_host(host)
    , m_actions(editor, ImageStitcherSettings::settingsFolder(), ImageStitcherSettings::fileExtension(),
                tr("Image stitcher settings (*%1)").arg(ImageStitcherSettings::fileExtension()),
                SettingsFileActions::Texts{tr("Load image stitcher settings ..."),
                                           tr("Cannot load the image stitcher settings from \"%1\"!\nError: %2"),
                                           tr("Save image stitcher settings ..."),
                                           tr("Cannot save the image stitcher settings to \"%1\"!"),
                                           tr("Image stitcher default settings"),
                                           tr("Cannot set the image stitcher default settings!"),
                                           tr("Save modified image stitcher settings \"%1\" ?")},
                operationsOf(host, editor, settings))
{
}

SettingsFileActions::Operations ImageStitcherSettingsFileActions::operationsOf(IImageStitcherSettingsHost* host,
                                                                             ImageStitcherSettingsGui* editor,
                                                                             ImageStitcherSettings* settings)
{
    SettingsFileActions::Operations operations = SettingsFileActions::operationsOf(
        host, &IImageStitcherSettingsHost::imageStitcherSettingsFileName,
        &IImageStitcherSettingsHost::saveImageStitcherSettings, &IImageStitcherSettingsHost::loadImageStitcherSettings,
        editor, settings);
    // The notice is added only to a usable set, because its lambda calls the host without testing
    // it.
    if (operations.usable())
        operations.notice = [host] { return host->imageStitcherSettingsNotice(); };
    return operations;
}

void ImageStitcherSettingsFileActions::slot_SettingsSetDefaults_clicked()
{
    // The lambda takes a copy of the host pointer instead of this. It asks for the file name when
    // it runs, not when the button is clicked.
    IImageStitcherSettingsHost* host = m_host;
    m_actions.setDefaults(tr("Replace current image stitcher settings with defaults?"), [host] {
        return host->newImageStitcherSettings(host->imageStitcherSettingsFileName(), true);
    });
}
