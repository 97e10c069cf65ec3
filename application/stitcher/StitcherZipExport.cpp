/*
 * Turns stored stitcher results into archive entries and leaves the writing to ArchiveExport.
 * exportToZipArchive() passes on a source, whose reader calls readResult() for one index at a
 * time. That reads the stitcher row, parses its settings text to learn the settings name, and
 * lists the position pictures, the settings text and the model files under the result's own
 * folder. Pictures and model files are named by path, while the settings travel as bytes from the
 * database.
 */
#include "StitcherZipExport.h"

#include "ImageStitcherSettings.h"

#include <ApplicationDatabase.h>
#include <DatabaseTableZelvorinImageStitcher.h>
#include <DatabaseTableZelvorinImageStitcherPicture.h>

#include <QDir>
#include <QWidget>

namespace {

// The folder of the settings inside the archive, as the program keeps it beside itself.
const QString kArchiveSettingsFolder = QStringLiteral("Settings/ImageStitcher");

} // namespace

StitcherZipExport::StitcherZipExport(ApplicationDatabase* database, QWidget* messageParent)
    : m_database(database)
    , m_messageParent(messageParent)
{
}

namespace {

// Shared by the folder and archive names, so both start alike.
QString stitcherPrefix()
{
    return ArchiveExport::namePrefix(QStringLiteral("Stitcher"));
}

} // namespace

QString StitcherZipExport::folderName(Database::ID stitcherId)
{
    return ArchiveExport::folderName(stitcherPrefix(), stitcherId);
}

QString StitcherZipExport::archiveFileName(const QList<Database::ID>& stitcherIds)
{
    return ArchiveExport::fileNameFor(stitcherPrefix(), stitcherIds);
}

QString StitcherZipExport::settingsFolderOf(const QString& settingsName)
{
    // The test is case-sensitive: "Demo_A" belongs to the demo folder, "demo_A" to the ordinary
    // settings folder.
    return settingsName.startsWith(QLatin1String("Demo_")) ? ImageStitcherSettings::demoFolder()
                                                           : ImageStitcherSettings::settingsFolder();
}

// The order counts: readResult() fills the name at index 0 with the text from the database and
// looks for the others on disk. A base of "Rack" gives "Rack.modelmatching.modelpicture.png" as
// the second name.
QStringList StitcherZipExport::settingsFileNames(const QString& settingsName)
{
    const QString base = ArchiveExport::safeFileName(settingsName, QStringLiteral("default"));
    return {base + ImageStitcherSettings::fileExtension(), base + QStringLiteral(".modelmatching.modelpicture.png"),
            base + QStringLiteral(".modelmatching.referenceposition.modeldata")};
}

Errors::Type_Error StitcherZipExport::readPictureFiles(ApplicationDatabase* database, Database::ID stitcherId,
                                                       QStringList& o_files)
{
    // Emptied at once and filled at the very end, so a failure halfway leaves an empty list and
    // not a partial one.
    o_files.clear();
    DatabaseTableZelvorinImageStitcherPicture* table = database ? database->tableImageStitcherPicture() : nullptr;
    if (!table)
        return 84;
    QList<Database::ID> ids;
    if (const Errors::Type_Error code = table->SelectIdsByImageStitcher(stitcherId, ids); code != 0)
        return code;
    QStringList files;
    // One empty place per stored row, so that rows can be put in by position whatever order their
    // identifiers come in.
    for (qsizetype i = 0; i < ids.size(); ++i)
        files.append(QString());
    for (Database::ID id : ids) {
        DatabaseTableZelvorinImageStitcherPicture::Dataset row;
        if (const Errors::Type_Error code = table->Select(id, row); code != 0)
            return code;
        // Three rows with PositionIndex 2, 0 and 1 fill places 2, 0 and 1. If two rows have the
        // same PositionIndex, the one read later stays.
        if (row.PositionIndex >= 0 && row.PositionIndex < files.size())
            files[row.PositionIndex] = row.PictureFilePath;
    }
    o_files = files;
    return 0;
}

ArchiveExport::Item StitcherZipExport::readResult(Database::ID stitcherId) const
{
    ArchiveExport::Item result;
    DatabaseTableZelvorinImageStitcher* table = m_database ? m_database->tableImageStitcher() : nullptr;
    DatabaseTableZelvorinImageStitcher::Dataset row;
    if (!table || table->Select(stitcherId, row) != 0) {
        // QT_TRANSLATE_NOOP only marks the text for translation and keeps it untranslated. Its
        // context must stay the one that exportToZipArchive() hands to ArchiveExport.
        result.readFailure = QT_TRANSLATE_NOOP("ImageStitcherDatabaseGui", "Cannot read from the database!");
        return result;
    }
    // Parsed for the settings name, which decides the file names and the local folder. Without it
    // no entries can be built, so an unreadable text fails this result.
    ImageStitcherSettings settings;
    if (!settings.fromXmlString(row.ImageStitcherSettings)) {
        result.readFailure =
            QT_TRANSLATE_NOOP("ImageStitcherDatabaseGui", "Cannot read the stitcher settings from the database!");
        return result;
    }

    const QString folder = folderName(row.ImageStitcherID);
    QStringList files;
    // Unlike the two failures above, a failure here does not set readFailure: the result goes on
    // with its settings and model files, without position pictures.
    if (readPictureFiles(m_database, row.ImageStitcherID, files) == 0) {
        for (const QString& file : files) {
            // A position saved without its picture has no file to add.
            if (file.isEmpty())
                continue;
            const QString entry =
                folder + QLatin1Char('/') + ArchiveExport::safeFileName(file, QStringLiteral("StitcherPicture.png"));
            result.entries.append({entry, file, file, QByteArray(), true});
        }
    }

    const QStringList names = settingsFileNames(settings.data().name);
    const QString settingsEntry = folder + QLatin1Char('/') + kArchiveSettingsFolder + QLatin1Char('/') + names.at(0);
    // Taken from the row and not from the settings folder, so the archive holds the settings
    // stored with this result even if the file of that name was changed or deleted since. The
    // empty third value stands where the other entries name their file on disk.
    result.entries.append({settingsEntry, settingsEntry, QString(), row.ImageStitcherSettings.toUtf8(), false});
    const QString localFolder = settingsFolderOf(settings.data().name);
    // Starts at 1, as the settings file at index 0 was added from the row. The model files are the
    // ones now in the local folder, since the row holds just the settings text.
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString file = localFolder + QLatin1Char('/') + names.at(i);
        const QString entry = folder + QLatin1Char('/') + kArchiveSettingsFolder + QLatin1Char('/') + names.at(i);
        result.entries.append({entry, file, file, QByteArray(), true});
    }
    return result;
}

ArchiveExport::Source StitcherZipExport::source(const QList<Database::ID>& stitcherIds) const
{
    // The reader captures copies of this object and of the identifier list, so the source stays
    // usable after both are gone. The copy holds the same database pointer, and rows are read when
    // the reader is called, not here.
    return {stitcherIds.size(),
            [reader = *this, stitcherIds](qsizetype index) { return reader.readResult(stitcherIds.at(index)); },
            m_database};
}

Errors::Type_Error StitcherZipExport::exportToZipArchive(const QList<Database::ID>& stitcherIds,
                                                         const QString& archivePath, bool append, bool interactive)
{
    // The context name is the one under which readResult() marks its failure texts.
    return Errors::Type_Error(ArchiveExport::write(
        {"ImageStitcherDatabaseGui", m_messageParent, interactive, archivePath, append, nullptr}, source(stitcherIds), nullptr));
}
