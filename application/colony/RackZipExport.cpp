/*
 * Packs stored racks into a zip archive, one folder per rack with its picture and three settings
 * texts. Both export methods hand ArchiveExport a source, whose reader calls readRack for one
 * index at a time. readRack loads the database row, parses the settings texts to learn their
 * names, and builds the entries from them. A rack that cannot be read comes back with a failure
 * text instead of entries.
 */
#include "RackZipExport.h"

#include "AppSettings.h"
#include "ApplicationDatabase.h"
#include "ColonySettings.h"
#include "DatabaseTableZelvorinRack.h"
#include "MessageBox_Helper.h"
#include "XML_Settings.h"

#include <QCoreApplication>

namespace {

// Looks texts up in the ColonyDatabaseGui context, the same one that readRack's messages are
// marked with and that is passed to ArchiveExport::write.
QString trExport(const char* text)
{
    return QCoreApplication::translate("ColonyDatabaseGui", text);
}

} // namespace

RackZipExport::RackZipExport(ApplicationDatabase* database, QWidget* messageParent)
    : m_database(database)
    , m_messageParent(messageParent)
    , m_cameraReader(&RackZipExport::readNamedSettingsText)
{
}

namespace {

QString rackPrefix()
{
    return ArchiveExport::namePrefix(QStringLiteral("Rack"));
}

} // namespace

QString RackZipExport::rackFolderName(Database::ID rackId)
{
    return ArchiveExport::folderName(rackPrefix(), rackId);
}

QString RackZipExport::archiveFileName(const QList<int>& rackIds)
{
    return ArchiveExport::fileNameFor(rackPrefix(), rackIds);
}

// The three settings kinds differ in subfolder and suffix, so application, camera and colony
// settings of the same name do not collide within a rack's folder.
QString RackZipExport::appSettingsEntryName(const QString& folder, const QString& name)
{
    return folder + QStringLiteral("/Settings/") + ArchiveExport::safeFileName(name, QStringLiteral("default"))
        + QStringLiteral(".AppSettings");
}

QString RackZipExport::cameraSettingsEntryName(const QString& folder, const QString& name)
{
    return folder + QStringLiteral("/Settings/camera/") + ArchiveExport::safeFileName(name, QStringLiteral("default"))
        + QStringLiteral(".camerasettings.xml");
}

QString RackZipExport::colonySettingsEntryName(const QString& folder, const QString& name)
{
    return folder + QStringLiteral("/Settings/Colony/") + ArchiveExport::safeFileName(name, QStringLiteral("default"))
        + QStringLiteral(".ColonySettings");
}

// settings holds a pointer to recordName, which is declared first and so outlives it. name is
// cleared at the start and therefore stays empty when the text does not parse.
bool RackZipExport::readNamedSettingsText(const QString& text, QString& name)
{
    name.clear();
    QString recordName;
    XML_Settings settings(QString(), QString(), QString(), QStringLiteral("1.0"), QString(), &recordName);
    QString version;
    if (settings.parse(text, version).isNull())
        return false;
    name = recordName;
    return true;
}

RackZipExport::ArchiveMode RackZipExport::askArchiveMode(QWidget* parent, const QString& archivePath)
{
    // Closing the box, Escape and Cancel all leave the archive alone. Yes and No carry the
    // words "Append" and "Overwrite".
    MessageBox_Helper::Request request;
    request.icon = QMessageBox::Question;
    request.parent = parent;
    request.title = trExport("Export");
    request.text = trExport("The archive \"%1\" already exists.").arg(archivePath);
    request.informativeText = trExport("Append to or overwrite archive?");
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // Pressing Enter straight away picks Cancel, so an existing archive is changed only after a
    // deliberate choice.
    request.defaultButton = QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Yes, trExport("Append"));
    request.buttonTexts.insert(QMessageBox::No, trExport("Overwrite"));
    request.buttonTexts.insert(QMessageBox::Cancel, trExport("Cancel"));
    const QMessageBox::StandardButton answer = MessageBox_Helper::ask(request);
    if (answer == QMessageBox::Yes)
        return ArchiveMode::Append;
    if (answer == QMessageBox::No)
        return ArchiveMode::Overwrite;
    return ArchiveMode::Cancel;
}

// The checks run in a fixed order and the first failure decides the message. All of them come
// before the first append, so a failed rack carries no entries. The message is stored
// untranslated.
ArchiveExport::Item RackZipExport::readRack(int rackId) const
{
    ArchiveExport::Item rack;
    const auto failed = [&rack](const char* text) {
        rack.readFailure = text;
        return rack;
    };
    DatabaseTableZelvorinRack* table = m_database ? m_database->tableRack() : nullptr;
    DatabaseTableZelvorinRack::Dataset row;
    // The null test comes first, so a missing database or table gives the same message as a failed
    // Select.
    if (!table || table->Select(rackId, row) != 0)
        return failed(QT_TRANSLATE_NOOP("ColonyDatabaseGui", "Cannot read from the database!"));
    AppSettings appSettings;
    if (!appSettings.fromXmlString(row.XMLSettings))
        return failed(QT_TRANSLATE_NOOP("ColonyDatabaseGui", "Cannot read the settings from the database!"));
    QString cameraName;
    if (!m_cameraReader || !m_cameraReader(row.XMLCameraSettings, cameraName))
        return failed(QT_TRANSLATE_NOOP("ColonyDatabaseGui", "Cannot read the camera settings from the database!"));
    ColonySettings colonySettings;
    if (!colonySettings.fromXmlString(row.XMLColonySettings))
        return failed(QT_TRANSLATE_NOOP("ColonyDatabaseGui", "Cannot read the colony settings from the database!"));

    const QString folder = rackFolderName(row.RackID);
    const QString pictureEntry = folder + QLatin1Char('/') + ArchiveExport::safeFileName(row.PictureFilePath, QStringLiteral("Rack.png"));
    // The picture travels as a file path with an empty byte array; the settings below travel as
    // UTF-8 bytes with an empty path.
    rack.entries.append({pictureEntry, pictureEntry, row.PictureFilePath, QByteArray(), true});
    // The texts go in as the row holds them, not written anew from the parsed objects, which serve
    // only to check them and supply the names.
    const QList<std::pair<QString, QString>> texts = {
        {appSettingsEntryName(folder, appSettings.name), row.XMLSettings},
        {cameraSettingsEntryName(folder, cameraName), row.XMLCameraSettings},
        {colonySettingsEntryName(folder, colonySettings.name), row.XMLColonySettings}};
    for (const auto& [entry, text] : texts)
        rack.entries.append({entry, entry, QString(), text.toUtf8(), false});
    return rack;
}

ArchiveExport::Source RackZipExport::source(const QList<int>& rackIds) const
{
    // The reader captures copies of this exporter and of the id list, so it does not depend on
    // either outliving the call. The database and the message parent are still plain pointers and
    // must stay alive while it is used.
    return {rackIds.size(), [reader = *this, rackIds](qsizetype index) { return reader.readRack(rackIds.at(index)); },
            m_database};
}

Errors::Type_Error RackZipExport::exportToZipArchive(const QList<int>& rackIds, const QString& archivePath, bool append,
                                                     bool interactive)
{
    return Errors::Type_Error(
        ArchiveExport::write({"ColonyDatabaseGui", m_messageParent, interactive, archivePath, append, nullptr}, source(rackIds),
                             nullptr));
}

Errors::Type_Error RackZipExport::exportToZipArchive(const QList<int>& rackIds, const QString& archivePath, bool append,
                                                     Automation_Call* call)
{
    // A list of exactly MaximumRackCount racks still passes. The test comes before
    // ArchiveExport::write, so a longer list leaves the archive untouched.
    if (rackIds.size() > MaximumRackCount)
        return ErrorTooManyRacks;
    return Errors::Type_Error(
        ArchiveExport::write({"ColonyDatabaseGui", nullptr, false, archivePath, append, nullptr}, source(rackIds), call));
}
