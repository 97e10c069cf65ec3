/*
 * Turns the camera settings record into XML text and back, and keeps the class-wide defaults that
 * a reset applies. Writing fills the record's own document from its data; reading goes through a
 * separate parser into a separate data object, which replaces the record's data only when the text
 * was accepted. Reading starts from the defaults, so the result does not depend on what the record
 * held before. The defaults are shared between records and guarded by a mutex; the functions here
 * take no lock for a record's own data.
 */
#include "Camera_Settings.h"

#include "QuendralLibrary.h"
#include "XML_Settings.h"
#include "XML_Settings_Element.h"

#include <cmath>
#include <mutex>
#include <type_traits>

namespace {

// The record a reset gives: set once by the application, read by every record and by ReadName
// on any thread.
struct ClassDefaults {
    // Guards data, whose strings one thread could otherwise copy while another replaces them.
    std::mutex lock;
    Camera_Settings_Data data;
};

ClassDefaults& classDefaults()
{
    // A local static is built on first use under the language's own guard, so two threads that
    // arrive together still get one finished object.
    static ClassDefaults defaults;
    return defaults;
}

XML_Settings* makeDocument(QString* name, QObject* parent)
{
    // The document gets the address of the name, not its text, so the string must stay where it is
    // for as long as the document uses it.
    return new XML_Settings(QuendralLibrary::GetApplicationName(), QuendralLibrary::GetApplicationVersion(),
                            Camera_Settings::rootTag(), Camera_Settings::configVersionText(),
                            Camera_Settings::fileExtension(), name, parent);
}

// A value that is missing or does not convert keeps the default; so does a number that is
// not finite, which no camera parameter can take.
template <typename T>
void readValue(XML_Settings_Element& group, const char* tag, T& value)
{
    if (group.isNull())
        return;
    // Reads into a copy, so a conversion that fails halfway cannot leave its result in value.
    T read = value;
    if (!group.getValue(QLatin1String(tag), read))
        return;
    // The check is compiled for floating-point fields only; for a QString the call would not
    // compile. A NaN is unequal even to itself, so a comparison of current and wanted settings
    // would see a change each time.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(read))
            return;
    }
    value = read;
}

// The group and value tags must match those in readGroups letter for letter: a tag that differs is
// not found on reading, and the field quietly takes its default. A new field therefore needs a
// line in both functions.
void writeGroups(const Camera_Settings_Data& d, XML_Settings_Element& root)
{
    XML_Settings_Element device = root.addElement(QStringLiteral("Device"));
    // The casts here and below settle which type addValue receives; readGroups passes the field
    // itself and so reads by the field's own type.
    device.addValue(QStringLiteral("CameraInterface"), int(d.Device.CameraInterface));
    device.addValue(QStringLiteral("CameraType"), d.Device.CameraType);
    device.addValue(QStringLiteral("CameraDevice"), d.Device.CameraDevice);
    device.addValue(QStringLiteral("CameraSerialNumber"), d.Device.CameraSerialNumber);
    device.addValue(QStringLiteral("ConnectionMode"), int(d.Device.ConnectionMode));
    device.addValue(QStringLiteral("UseCameraIniFile"), d.Device.UseCameraIniFile);
    device.addValue(QStringLiteral("CameraIniFile"), d.Device.CameraIniFile);

    XML_Settings_Element settings = root.addElement(QStringLiteral("Settings"));
    settings.addValue(QStringLiteral("ColorSpace"), int(d.Settings.ColorSpace));
    settings.addValue(QStringLiteral("ExposureTime"), d.Settings.ExposureTime);
    settings.addValue(QStringLiteral("FrameRate"), d.Settings.FrameRate);
    settings.addValue(QStringLiteral("FrameRateMaxMode"), d.Settings.FrameRateMaxMode);
    settings.addValue(QStringLiteral("PixelClock"), int(d.Settings.PixelClock));
    settings.addValue(QStringLiteral("EdgeEnhancement"), int(d.Settings.EdgeEnhancement));
    settings.addValue(QStringLiteral("GainMaster"), static_cast<unsigned short>(d.Settings.GainMaster));
    settings.addValue(QStringLiteral("GammaCorrection"), d.Settings.GammaCorrection);
    settings.addValue(QStringLiteral("WhiteBalanceMode"), int(d.Settings.WhiteBalanceMode));
    settings.addValue(QStringLiteral("WhiteBalanceR"), static_cast<unsigned short>(d.Settings.WhiteBalanceR));
    settings.addValue(QStringLiteral("WhiteBalanceG"), static_cast<unsigned short>(d.Settings.WhiteBalanceG));
    settings.addValue(QStringLiteral("WhiteBalanceB"), static_cast<unsigned short>(d.Settings.WhiteBalanceB));

    XML_Settings_Element picture = root.addElement(QStringLiteral("Picture"));
    picture.addValue(QStringLiteral("MirrorLeftRight"), d.Picture.MirrorLeftRight);
    picture.addValue(QStringLiteral("MirrorUpDown"), d.Picture.MirrorUpDown);
    picture.addValue(QStringLiteral("Rotate"), int(d.Picture.Rotate));
    picture.addValue(QStringLiteral("Multiples"), static_cast<unsigned short>(d.Picture.Multiples));

    XML_Settings_Element trigger = root.addElement(QStringLiteral("ExternalTrigger"));
    trigger.addValue(QStringLiteral("Used"), d.ExternalTrigger.Used);
    trigger.addValue(QStringLiteral("TriggerSignal"), int(d.ExternalTrigger.TriggerSignal));
    trigger.addValue(QStringLiteral("TriggerTimeout"), static_cast<unsigned int>(d.ExternalTrigger.TriggerTimeout));
    trigger.addValue(QStringLiteral("TriggerDelay"), d.ExternalTrigger.TriggerDelay);

    XML_Settings_Element flash = root.addElement(QStringLiteral("ExternalFlash"));
    flash.addValue(QStringLiteral("Used"), d.ExternalFlash.Used);
    flash.addValue(QStringLiteral("StrobeInvert"), d.ExternalFlash.StrobeInvert);
    flash.addValue(QStringLiteral("StrobeDelay"), d.ExternalFlash.StrobeDelay);
    flash.addValue(QStringLiteral("StrobeDuration"), d.ExternalFlash.StrobeDuration);
}

// d must hold the defaults on entry, since a value that is not read leaves its field alone.
// readValue also turns a null group away: without an ExternalFlash group, the four flash fields
// keep what d came with.
void readGroups(XML_Settings_Element& root, Camera_Settings_Data& d)
{
    XML_Settings_Element device = root.getElement(QStringLiteral("Device"));
    readValue(device, "CameraInterface", d.Device.CameraInterface);
    readValue(device, "CameraType", d.Device.CameraType);
    readValue(device, "CameraDevice", d.Device.CameraDevice);
    readValue(device, "CameraSerialNumber", d.Device.CameraSerialNumber);
    readValue(device, "ConnectionMode", d.Device.ConnectionMode);
    readValue(device, "UseCameraIniFile", d.Device.UseCameraIniFile);
    readValue(device, "CameraIniFile", d.Device.CameraIniFile);

    XML_Settings_Element settings = root.getElement(QStringLiteral("Settings"));
    readValue(settings, "ColorSpace", d.Settings.ColorSpace);
    readValue(settings, "ExposureTime", d.Settings.ExposureTime);
    readValue(settings, "FrameRate", d.Settings.FrameRate);
    readValue(settings, "FrameRateMaxMode", d.Settings.FrameRateMaxMode);
    readValue(settings, "PixelClock", d.Settings.PixelClock);
    readValue(settings, "EdgeEnhancement", d.Settings.EdgeEnhancement);
    readValue(settings, "GainMaster", d.Settings.GainMaster);
    readValue(settings, "GammaCorrection", d.Settings.GammaCorrection);
    readValue(settings, "WhiteBalanceMode", d.Settings.WhiteBalanceMode);
    readValue(settings, "WhiteBalanceR", d.Settings.WhiteBalanceR);
    readValue(settings, "WhiteBalanceG", d.Settings.WhiteBalanceG);
    readValue(settings, "WhiteBalanceB", d.Settings.WhiteBalanceB);

    XML_Settings_Element picture = root.getElement(QStringLiteral("Picture"));
    readValue(picture, "MirrorLeftRight", d.Picture.MirrorLeftRight);
    readValue(picture, "MirrorUpDown", d.Picture.MirrorUpDown);
    readValue(picture, "Rotate", d.Picture.Rotate);
    readValue(picture, "Multiples", d.Picture.Multiples);

    XML_Settings_Element trigger = root.getElement(QStringLiteral("ExternalTrigger"));
    readValue(trigger, "Used", d.ExternalTrigger.Used);
    readValue(trigger, "TriggerSignal", d.ExternalTrigger.TriggerSignal);
    readValue(trigger, "TriggerTimeout", d.ExternalTrigger.TriggerTimeout);
    readValue(trigger, "TriggerDelay", d.ExternalTrigger.TriggerDelay);

    XML_Settings_Element flash = root.getElement(QStringLiteral("ExternalFlash"));
    readValue(flash, "Used", d.ExternalFlash.Used);
    readValue(flash, "StrobeInvert", d.ExternalFlash.StrobeInvert);
    readValue(flash, "StrobeDelay", d.ExternalFlash.StrobeDelay);
    readValue(flash, "StrobeDuration", d.ExternalFlash.StrobeDuration);
}

} // namespace

// Name belongs to a base class and is built before m_XML_Settings, so its address is valid here.
// The document gets the record as its parent.
Camera_Settings::Camera_Settings(QObject* parent)
    : Settings_Change_Helper(true, 50, parent)
    , m_XML_Settings(makeDocument(&Name, this))
{
    // Filling a fresh record is not a change, so the setChanged inside SetDefaults falls within
    // the block.
    setChangedBlocked(true);
    SetDefaults();
    setChangedBlocked(false);
}

Camera_Settings::~Camera_Settings() = default;

void Camera_Settings::SetDefaultData(const Camera_Settings_Data& data)
{
    ClassDefaults& defaults = classDefaults();
    const std::lock_guard<std::mutex> guard(defaults.lock);
    defaults.data = data;
    // Cleared under the same lock as the copy, so no reader gets defaults that still carry the
    // name of the record they came from.
    defaults.data.Name.clear();
    defaults.data.ConfigVersion.clear();
}

Camera_Settings_Data Camera_Settings::DefaultData()
{
    ClassDefaults& defaults = classDefaults();
    const std::lock_guard<std::mutex> guard(defaults.lock);
    // The copy is made before guard releases the lock, so the caller owns data that a later
    // SetDefaultData cannot alter.
    return defaults.data;
}

QString Camera_Settings::ColorSpaceName(int colorSpace)
{
    return colorSpace == 1 ? QStringLiteral("gray") : QStringLiteral("rgb");
}

QString Camera_Settings::EdgeEnhancementName(int edgeEnhancement)
{
    switch (edgeEnhancement) {
    case 2:
        return QStringLiteral("weak");
    case 3:
        return QStringLiteral("strong");
    default:
        // A number without a name of its own, such as 9 from a settings text, ends here too.
        return QStringLiteral("disable");
    }
}

QString Camera_Settings::WhiteBalanceName(int whiteBalanceMode)
{
    switch (whiteBalanceMode) {
    case 2:
        return QStringLiteral("auto");
    case 3:
        return QStringLiteral("auto_once");
    case 4:
        return QStringLiteral("user");
    default:
        return QStringLiteral("disable");
    }
}

void Camera_Settings::SetDefaults()
{
    // Assigns only the data part of the object: the change helper's state and the address of Name
    // stay, so m_XML_Settings still points to the right string. The lock of the defaults is
    // already released when setChanged runs.
    data() = DefaultData();
    setChanged(0);
}

bool Camera_Settings::WriteXml()
{
    XML_Settings_Element root = m_XML_Settings->createDocument();
    writeGroups(data(), root);
    return true;
}

QString Camera_Settings::ToXmlString()
{
    // The document holds what the last WriteXml put in, not later edits to the fields, so it is
    // rebuilt before it becomes text. SaveToFile does the same.
    WriteXml();
    return m_XML_Settings->toString();
}

bool Camera_Settings::SaveToFile(const QString& fileName)
{
    WriteXml();
    return m_XML_Settings->save(fileName);
}

// Fills d in steps: the defaults, then name and version through the parser, then the groups. When
// it gives false, d has already been overwritten, so callers pass a local object and copy from it
// only on true.
bool Camera_Settings::parse(const QString& text, Camera_Settings_Data& d)
{
    d = DefaultData();
    // A document of its own: a refused text leaves the record's document and name alone.
    XML_Settings parser(QuendralLibrary::GetApplicationName(), QuendralLibrary::GetApplicationVersion(), rootTag(),
                        configVersionText(), fileExtension(), &d.Name);
    XML_Settings_Element root = parser.parse(text, d.ConfigVersion);
    if (root.isNull())
        return false;
    readGroups(root, d);
    return true;
}

bool Camera_Settings::ReadXml(const QString& text)
{
    Camera_Settings_Data parsed;
    if (!parse(text, parsed))
        return false;
    // Replaces everything, Name and ConfigVersion included. If the record had a FrameRate of 30
    // and the text has none, the record ends with the default rate, not with 30.
    data() = parsed;
    setChanged(0);
    return true;
}

bool Camera_Settings::LoadFromFile(const QString& fileName)
{
    // Whatever name the reader stores goes here and is dropped: the record's Name comes from the
    // text itself, through ReadXml, and stays as it is when the file cannot be read.
    QString nameFromPath;
    XML_Settings reader(QuendralLibrary::GetApplicationName(), QuendralLibrary::GetApplicationVersion(), rootTag(),
                        configVersionText(), fileExtension(), &nameFromPath);
    QString text;
    if (!reader.readFile(text, fileName))
        return false;
    return ReadXml(text);
}

void Camera_Settings::SetCustom(int number, const QVariant& value)
{
    // Only passes the pair on; neither the data nor the changed state is touched here.
    emit signal_custom(number, value);
}

bool Camera_Settings::ReadName(const QString& text, QString& name)
{
    // Runs the full parse although one string is wanted, so that it accepts and refuses the same
    // texts as ReadXml. The local object keeps name untouched until the text is accepted.
    Camera_Settings_Data parsed;
    if (!parse(text, parsed))
        return false;
    name = parsed.Name;
    return true;
}
