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
    std::mutex lock;
    Camera_Settings_Data data;
};

ClassDefaults& classDefaults()
{
    static ClassDefaults defaults;
    return defaults;
}

XML_Settings* makeDocument(QString* name, QObject* parent)
{
    return new XML_Settings(QuendralLibrary::GetApplicationName(), QuendralLibrary::GetApplicationVersion(),
                            Camera_Settings::rootTag(), Camera_Settings::configVersionText(),
                            Camera_Settings::fileExtension(), name, parent);
}

// Every value of the file in the file's order: visitor.group(name) opens a group, then
// visitor(tag, value) comes for each of its values. One list, so that what is written is what
// is read.
template <typename Data, typename Visitor>
void visitValues(Data& d, Visitor& visitor)
{
    visitor.group("Device");
    visitor("CameraInterface", d.Device.CameraInterface);
    visitor("CameraType", d.Device.CameraType);
    visitor("CameraDevice", d.Device.CameraDevice);
    visitor("CameraSerialNumber", d.Device.CameraSerialNumber);
    visitor("ConnectionMode", d.Device.ConnectionMode);
    visitor("UseCameraIniFile", d.Device.UseCameraIniFile);
    visitor("CameraIniFile", d.Device.CameraIniFile);

    visitor.group("Settings");
    visitor("ColorSpace", d.Settings.ColorSpace);
    visitor("ExposureTime", d.Settings.ExposureTime);
    visitor("FrameRate", d.Settings.FrameRate);
    visitor("FrameRateMaxMode", d.Settings.FrameRateMaxMode);
    visitor("PixelClock", d.Settings.PixelClock);
    visitor("EdgeEnhancement", d.Settings.EdgeEnhancement);
    visitor("GainMaster", d.Settings.GainMaster);
    visitor("GammaCorrection", d.Settings.GammaCorrection);
    visitor("WhiteBalanceMode", d.Settings.WhiteBalanceMode);
    visitor("WhiteBalanceR", d.Settings.WhiteBalanceR);
    visitor("WhiteBalanceG", d.Settings.WhiteBalanceG);
    visitor("WhiteBalanceB", d.Settings.WhiteBalanceB);

    visitor.group("Picture");
    visitor("MirrorLeftRight", d.Picture.MirrorLeftRight);
    visitor("MirrorUpDown", d.Picture.MirrorUpDown);
    visitor("Rotate", d.Picture.Rotate);
    visitor("Multiples", d.Picture.Multiples);

    visitor.group("ExternalTrigger");
    visitor("Used", d.ExternalTrigger.Used);
    visitor("TriggerSignal", d.ExternalTrigger.TriggerSignal);
    visitor("TriggerTimeout", d.ExternalTrigger.TriggerTimeout);
    visitor("TriggerDelay", d.ExternalTrigger.TriggerDelay);

    visitor.group("ExternalFlash");
    visitor("Used", d.ExternalFlash.Used);
    visitor("StrobeInvert", d.ExternalFlash.StrobeInvert);
    visitor("StrobeDelay", d.ExternalFlash.StrobeDelay);
    visitor("StrobeDuration", d.ExternalFlash.StrobeDuration);
}

struct Writer {
    XML_Settings_Element& root;
    XML_Settings_Element current;

    void group(const char* name) { current = root.addElement(QLatin1String(name)); }
    template <typename T>
    void operator()(const char* tag, const T& value)
    {
        current.addValue(QLatin1String(tag), value);
    }
};

// A value that is missing or does not convert keeps the default; so does a number that is
// not finite, which no camera parameter can take.
struct Reader {
    XML_Settings_Element& root;
    XML_Settings_Element current;

    void group(const char* name) { current = root.getElement(QLatin1String(name)); }
    template <typename T>
    void operator()(const char* tag, T& value)
    {
        if (current.isNull())
            return;
        T read = value;
        if (!current.getValue(QLatin1String(tag), read))
            return;
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(read))
                return;
        }
        value = read;
    }
};

} // namespace

Camera_Settings::Camera_Settings(QObject* parent)
    : Settings_Change_Helper(true, 50, parent)
    , m_XML_Settings(makeDocument(&Name, this))
{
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
    defaults.data.Name.clear();
    defaults.data.ConfigVersion.clear();
}

Camera_Settings_Data Camera_Settings::DefaultData()
{
    ClassDefaults& defaults = classDefaults();
    const std::lock_guard<std::mutex> guard(defaults.lock);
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
    data() = DefaultData();
    setChanged(0);
}

bool Camera_Settings::WriteXml()
{
    XML_Settings_Element root = m_XML_Settings->createDocument();
    Writer writer{root, {}};
    visitValues(data(), writer);
    return true;
}

QString Camera_Settings::ToXmlString()
{
    WriteXml();
    return m_XML_Settings->toString();
}

bool Camera_Settings::SaveToFile(const QString& fileName)
{
    WriteXml();
    return m_XML_Settings->save(fileName);
}

bool Camera_Settings::parse(const QString& text, Camera_Settings_Data& d)
{
    d = DefaultData();
    // A document of its own: a refused text leaves the record's document and name alone.
    XML_Settings parser(QuendralLibrary::GetApplicationName(), QuendralLibrary::GetApplicationVersion(), rootTag(),
                        configVersionText(), fileExtension(), &d.Name);
    XML_Settings_Element root = parser.parse(text, d.ConfigVersion);
    if (root.isNull())
        return false;
    Reader reader{root, {}};
    visitValues(d, reader);
    return true;
}

bool Camera_Settings::ReadXml(const QString& text)
{
    Camera_Settings_Data parsed;
    if (!parse(text, parsed))
        return false;
    data() = parsed;
    setChanged(0);
    return true;
}

bool Camera_Settings::LoadFromFile(const QString& fileName)
{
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
    emit signal_custom(number, value);
}

bool Camera_Settings::ReadName(const QString& text, QString& name)
{
    Camera_Settings_Data parsed;
    if (!parse(text, parsed))
        return false;
    name = parsed.Name;
    return true;
}
