/*
 * Wraps the vision layer's operators so that callers get an error code back instead of a layer
 * result. The checks build on each other: the object class decides whether something is an image,
 * the channel count needs an image, and the grey, colour and conversion functions need the channel
 * count. Saving a picture runs through the image check, the folder check and an optional crop, and
 * then either through a Qt image or straight to the layer's writer. Loading and saving log their
 * start and their outcome through a stream that puts out its line when its last copy goes away.
 * The process shares the layer settings made in the constructor and the replaceable disk space
 * function.
 */
#include "Halcon_Helper.h"

#include "ErrorCodes.h"
#include "LibraryFunctions.h"
#include "QuendralLibrary.h"
#include "ReplacingFile.h"

#include <HTuple.h>
#include <HalconErrors.h>
#include <HalconFileOps.h>
#include <HalconImageOps.h>
#include <HalconObjectOps.h>
#include <HalconSystemOps.h>
#include <HalconTypes.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <atomic>
#include <cstring>

using Halcon::Hobject;
using Halcon::HTuple;

namespace {

Errors::Type_Error diskSpace(const QString& path, double& totalMB, double& freeMB, double& availableMB)
{
    return getDiskSpaceMB(path, totalMB, freeMB, availableMB);
}

// Atomic because CheckPictureFolder reads it on whichever thread saves, including the worker of
// Halcon_AsynchronImageSave, while setDiskSpaceFunction may swap it. It never holds null, so the
// reader calls it without a test.
std::atomic<Halcon_Helper::DiskSpaceFunction> g_diskSpaceFunction{&diskSpace};

// The name the library was started with; Qt's application name before the start.
QString applicationNameForLog()
{
    const QString name = QuendralLibrary::GetApplicationName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

// File names go to the layer as the file system spells them, so any character survives.
HTuple layerFileName(const QString& fileName)
{
    // ImageFileName undoes these two steps in reverse order; a change here has to be mirrored
    // there.
    return HTuple(QFile::encodeName(QDir::toNativeSeparators(fileName)).toStdString());
}

// Maps a format name as callers pass it to the format and quality arguments of QImage::save. A
// quality of -1 leaves the choice to Qt. For PNG a lower number means stronger compression, so
// "png best" with 20 gives smaller files than "png fastest" with 80.
struct QtFormat {
    const char* name;
    const char* qtFormat;
    int quality;
};

// The picture formats that can be written through a Qt image.
constexpr QtFormat kQtFormats[] = {
    {"tiff", "tif", -1},
    {"png", "png", 50},
    {"png best", "png", 20},
    {"png fastest", "png", 80},
    {"bmp", "bmp", -1},
    {"jpeg", "jpg", -1},
    {"jp2", "jpg", -1},
};

// The match is exact and case-sensitive: "png best" is found, "PNG" is not. The result points into
// the constant table, so it stays valid; an unknown name gives nullptr.
const QtFormat* findQtFormat(const QString& format)
{
    for (const QtFormat& entry : kQtFormats) {
        if (format == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

// Hands the code back unchanged, so an exit can log and return in one statement.
Errors::Type_Error logEnd(const QString& call, Errors::Type_Error code)
{
    if (code == kNoError)
        Halcon_Helper::WriteLogLine(QtDebugMsg) << call << "-> Finished";
    else
        Halcon_Helper::WriteLogLine(QtDebugMsg)
            << call << QStringLiteral("-> error=%1,errorText=\"%2\"").arg(code).arg(Errors::getErrorText(code));
    return code;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Log stream

struct Halcon_Helper::LogStream::Stream {
    QtMsgType type = QtDebugMsg;
    QString text;
    bool separator = true;
    bool output = true;

    // Copies of a LogStream share one Stream, so the line is put out once, when the last copy is
    // gone. For a chain on a temporary that is the end of the statement.
    ~Stream()
    {
        if (output)
            qt_message_output(type, QMessageLogContext(), text);
    }
};

Halcon_Helper::LogStream::LogStream(QtMsgType type, const QString& text)
    : m_stream(std::make_shared<Stream>())
{
    m_stream->type = type;
    m_stream->text = text;
}

// The space goes behind each piece, not between pieces: "a" followed by 5 gives "a 5 " with a
// trailing space. The other overloads end up here, so the separator rule holds for them too.
Halcon_Helper::LogStream& Halcon_Helper::LogStream::operator<<(const QString& text)
{
    m_stream->text += text;
    if (m_stream->separator)
        m_stream->text += QLatin1Char(' ');
    return *this;
}

Halcon_Helper::LogStream& Halcon_Helper::LogStream::operator<<(const char* text)
{
    return *this << QString::fromUtf8(text);
}

Halcon_Helper::LogStream& Halcon_Helper::LogStream::operator<<(int value)
{
    return *this << QString::number(value);
}

Halcon_Helper::LogStream& Halcon_Helper::LogStream::operator<<(qint64 value)
{
    return *this << QString::number(value);
}

Halcon_Helper::LogStream& Halcon_Helper::LogStream::operator<<(double value)
{
    // Keeps six significant digits: 1234567.0 is logged as 1.23457e+06.
    return *this << QString::number(value);
}

Halcon_Helper::LogStream& Halcon_Helper::LogStream::space()
{
    m_stream->separator = true;
    return *this;
}

Halcon_Helper::LogStream& Halcon_Helper::LogStream::nospace()
{
    // Affects only what is appended later; a space already behind the previous piece stays.
    m_stream->separator = false;
    return *this;
}

Halcon_Helper::LogStream& Halcon_Helper::LogStream::setOutput(bool output)
{
    // Looked at only when the line is put out, so it may be called anywhere in the chain and the
    // last call decides.
    m_stream->output = output;
    return *this;
}

Halcon_Helper::LogStream Halcon_Helper::WriteLogLine(QtMsgType type)
{
    return LogStream(type, LogLinePrefix(QDateTime::currentDateTime(), applicationNameForLog()));
}

QString Halcon_Helper::LogLinePrefix(const QDateTime& time, const QString& applicationName)
{
    // Both values go into one arg call, so a "%1" or "%2" inside the application name is not taken
    // for a placeholder.
    return QStringLiteral("%1 [%2] ").arg(time.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz")), applicationName);
}

// ---------------------------------------------------------------------------------------------
// Layer defaults

Halcon_Helper::Halcon_Helper(QObject* parent)
    : QObject(parent)
{
    // Failing operators hand their code back to the caller instead of raising anything.
    Halcon::set_check("none");
    Halcon::set_check("ref_none");
    Halcon::set_check("~give_error");
    Halcon::set_check("~ref_give_error");

    // These settings belong to the layer, not to this object: they outlive it, and the static
    // functions run under whatever is in force. With clip_region off, regions may reach beyond the
    // image; with border_shape_models off, a shape model has to lie completely inside the image to
    // be found.
    Halcon::set_system("backing_store", "false");
    Halcon::set_system("clip_region", "false");
    Halcon::set_system("database", "false");
    Halcon::set_system("border_shape_models", "false");
    Halcon::set_system("width", 16);
    Halcon::set_system("height", 16);

    Halcon::reset_obj_db(16, 16, 0);
}

Halcon_Helper::~Halcon_Helper() = default;

Errors::Type_Error Halcon_Helper::FreeTemporaryMemory()
{
    // The order matters: off and then on leaves the cache enabled, even if it was disabled before
    // the call.
    Halcon::set_system("temporary_mem_cache", "false");
    Halcon::set_system("temporary_mem_cache", "true");
    return kNoError;
}

// ---------------------------------------------------------------------------------------------
// Object tests

Errors::Type_Error Halcon_Helper::GetObjectClass(const Hobject& object, int& objectClass)
{
    // Stays in place when the class query fails or when the layer names a class that is not in the
    // table below.
    objectClass = ObjectClass_Other;

    Halcon::Hlong count = 0;
    // An object that cannot be counted is treated as empty and is no error here, whereas
    // CheckNotEmpty reports kHalconFailed for it.
    if (Halcon::count_obj(object, &count) != Halcon::kSuccess || count == 0) {
        objectClass = ObjectClass_Empty;
        return kNoError;
    }

    HTuple classes;
    if (Halcon::get_obj_class(object, &classes) != Halcon::kSuccess)
        return kHalconFailed;
    if (classes.Length() == 0) {
        objectClass = ObjectClass_Empty;
        return kNoError;
    }

    const std::string first = classes[0].S();
    // The names are compared before the table is consulted. Image, image, region ends as mixed at
    // the third entry; two objects of the same unlisted class end as other, two of different
    // unlisted classes as mixed.
    for (Halcon::Hlong i = 1; i < classes.Length(); ++i) {
        if (classes[i].S() != first) {
            objectClass = ObjectClass_Mixed;
            return kNoError;
        }
    }

    static const struct {
        const char* name;
        int objectClass;
    } kClasses[] = {
        {"image", ObjectClass_Image},
        {"region", ObjectClass_Region},
        {"xld_cont", ObjectClass_XldContour},
        {"xld_poly", ObjectClass_XldPolygon},
        {"xld_parallel", ObjectClass_XldParallel},
    };
    for (const auto& entry : kClasses) {
        if (first == entry.name) {
            objectClass = entry.objectClass;
            break;
        }
    }
    return kNoError;
}

// Empty, mixed and other objects all give kNoImage; kHalconFailed comes back only when the class
// query itself fails. Several images in one object pass.
Errors::Type_Error Halcon_Helper::CheckImage(const Hobject& object)
{
    int objectClass = ObjectClass_Other;
    const Errors::Type_Error error = GetObjectClass(object, objectClass);
    if (error != kNoError)
        return error;
    return objectClass == ObjectClass_Image ? kNoError : kNoImage;
}

Errors::Type_Error Halcon_Helper::CheckNotEmpty(const Hobject& object)
{
    Halcon::Hlong count = 0;
    if (Halcon::count_obj(object, &count) != Halcon::kSuccess)
        return kHalconFailed;
    return count == 0 ? kEmptyObject : kNoError;
}

Errors::Type_Error Halcon_Helper::CountObjects(const Hobject& object, int& count)
{
    // A failed count also leaves 0, so only the return value tells it from an empty object.
    count = 0;
    Halcon::Hlong number = 0;
    if (Halcon::count_obj(object, &number) != Halcon::kSuccess)
        return kHalconFailed;
    count = int(number);
    return kNoError;
}

Errors::Type_Error Halcon_Helper::GetImageSize(const Hobject& object, int& width, int& height)
{
    // Cleared before the check, so a failure leaves 0 x 0 and not the caller's old values.
    width = 0;
    height = 0;
    const Errors::Type_Error error = CheckImage(object);
    if (error != kNoError)
        return error;

    Halcon::Hlong w = 0;
    Halcon::Hlong h = 0;
    if (Halcon::get_image_size(object, &w, &h) != Halcon::kSuccess)
        return kHalconFailed;
    width = int(w);
    height = int(h);
    return kNoError;
}

Errors::Type_Error Halcon_Helper::GetChannelCount(const Hobject& object, int& channels)
{
    channels = 0;
    const Errors::Type_Error error = CheckImage(object);
    if (error != kNoError)
        return error;

    Halcon::Hlong count = 0;
    if (Halcon::count_channels(object, &count) != Halcon::kSuccess)
        return kHalconFailed;
    channels = int(count);
    return kNoError;
}

// An object that is no image returns the code of CheckImage, not kNotColor. A picture with two or
// four channels fails both this check and CheckGrayImage.
Errors::Type_Error Halcon_Helper::CheckColorImage(const Hobject& object)
{
    int channels = 0;
    const Errors::Type_Error error = GetChannelCount(object, channels);
    if (error != kNoError)
        return error;
    return channels == 3 ? kNoError : kNotColor;
}

Errors::Type_Error Halcon_Helper::CheckGrayImage(const Hobject& object)
{
    int channels = 0;
    const Errors::Type_Error error = GetChannelCount(object, channels);
    if (error != kNoError)
        return error;
    return channels == 1 ? kNoError : kNotGray;
}

Errors::Type_Error Halcon_Helper::ReduceDomain(const Hobject& image, const Hobject& region, Hobject& imageReduced)
{
    // reduce_domain intersects the region with the domain the image already has, so that domain is
    // widened to the whole image first. With a domain on the left half and a region on the right
    // half, the direct call would leave nothing; this way the right half remains.
    Hobject full;
    if (Halcon::full_domain(image, &full) != Halcon::kSuccess)
        return kHalconFailed;
    if (Halcon::reduce_domain(full, region, &imageReduced) != Halcon::kSuccess)
        return kHalconFailed;
    return kNoError;
}

Errors::Type_Error Halcon_Helper::ClearObject(Hobject& object)
{
    // Afterwards the object counts 0 elements, so CheckNotEmpty answers kEmptyObject and
    // GetObjectClass reports the empty class.
    Halcon::gen_empty_obj(&object);
    return kNoError;
}

Hobject Halcon_Helper::CreateEmptyObject()
{
    Hobject object;
    Halcon::gen_empty_obj(&object);
    return object;
}

// ---------------------------------------------------------------------------------------------
// Conversions

Errors::Type_Error Halcon_Helper::ToGray(const Hobject& image, Hobject& grayImage)
{
    int channels = 0;
    const Errors::Type_Error error = GetChannelCount(image, channels);
    if (error != kNoError)
        return error;

    // A one-channel image is passed on as it is, whatever its pixel type.
    if (channels == 1) {
        grayImage = image;
        return kNoError;
    }
    if (channels == 3) {
        if (Halcon::rgb1_to_gray(image, &grayImage) != Halcon::kSuccess)
            return kHalconFailed;
        return kNoError;
    }
    // Reached with two channels or with more than three, for example a colour picture that carries
    // an alpha plane.
    return kNotColor;
}

Errors::Type_Error Halcon_Helper::ToHsv(const Hobject& image, Hobject& hue, Hobject& saturation, Hobject& value)
{
    const Errors::Type_Error error = CheckColorImage(image);
    if (error != kNoError)
        return error;

    // trans_from_rgb takes the three colours as separate one-channel images, hence the split
    // first.
    Hobject red;
    Hobject green;
    Hobject blue;
    if (Halcon::decompose3(image, &red, &green, &blue) != Halcon::kSuccess)
        return kHalconFailed;
    if (Halcon::trans_from_rgb(red, green, blue, &hue, &saturation, &value, "hsv") != Halcon::kSuccess)
        return kHalconFailed;
    return kNoError;
}

// ---------------------------------------------------------------------------------------------
// Information

QString Halcon_Helper::GetHalconVersion()
{
    HTuple version;
    QString reported;
    if (Halcon::get_system("file_version", &version) == Halcon::kSuccess && version.Length() > 0)
        reported = QString::fromStdString(version[0].S());
    return VersionOrDefault(reported);
}

// GetHalconVersion passes an empty text when the layer does not answer; the result is then
// "12.0.1".
QString Halcon_Helper::VersionOrDefault(const QString& reportedVersion)
{
    if (!reportedVersion.isEmpty())
        return reportedVersion;
    return QStringLiteral("%1.%2.%3").arg(12).arg(0).arg(1);
}

Errors::Type_Error Halcon_Helper::GetUsedModules(QStringList& modules)
{
    modules.clear();
    HTuple used;
    HTuple key;
    Halcon::get_modules(&used, &key);
    for (const Halcon::HValue& module : used.Values())
        modules.append(QString::fromStdString(module.S()));
    return kNoError;
}

QString Halcon_Helper::GetErrorText(int halconError)
{
    HTuple text;
    Halcon::get_error_text(Halcon::Hlong(halconError), &text);
    if (text.Length() == 0)
        return tr("Unknown HALCON error");
    return QString::fromStdString(text[0].S());
}

int Halcon_Helper::GetImageCount() { return 0; }
int Halcon_Helper::GetRegionCount() { return 0; }
int Halcon_Helper::GetXldCount() { return 0; }
int Halcon_Helper::GetObjectCount() { return 0; }
int Halcon_Helper::GetTupleCount() { return 0; }

// ---------------------------------------------------------------------------------------------
// Picture files

Halcon_Helper::DiskSpaceFunction Halcon_Helper::setDiskSpaceFunction(DiskSpaceFunction function)
{
    // Returns the function used until now, so a caller can put it back later. Null selects the
    // built-in one, which keeps the pointer callable.
    return g_diskSpaceFunction.exchange(function ? function : &diskSpace);
}

// The first failed check decides the code: folder missing, folder not writable, disk space query
// failed, too little space. Exactly kMinimumFreeDiskSpaceMB still passes. Nothing is created or
// reserved, so the answer holds only for the moment of the call.
Errors::Type_Error Halcon_Helper::CheckPictureFolder(const QString& fileName)
{
    // "a/b.png" gives "a"; a bare "b.png" gives ".", the current directory.
    const QString folder = QFileInfo(fileName).path();
    if (!QDir(folder).exists())
        return kPathMissing;
    if (!QFileInfo(folder).isWritable())
        return kPathNotWritable;

    double totalMB = 0.0;
    double freeMB = 0.0;
    double availableMB = 0.0;
    const Errors::Type_Error error = g_diskSpaceFunction.load()(folder, totalMB, freeMB, availableMB);
    if (error != kNoError)
        return error;
    // The blocks kept for root are free but never ours: a write would fail on a disk that
    // still shows free space.
    if (availableMB < kMinimumFreeDiskSpaceMB)
        return kDiskFull;
    return kNoError;
}

QString Halcon_Helper::PictureFileFilter()
{
    return QCoreApplication::translate("Halcon_Helper", "Pictures (*.jpg *.jpeg *.bmp *.png *.tif *.tiff)");
}

Errors::Type_Error Halcon_Helper::LoadImageFile(const QString& fileName, Hobject& image)
{
    // A negative limit selects the read without a bound.
    return LoadImageFile(fileName, image, -1.0);
}

Errors::Type_Error Halcon_Helper::LoadImageFile(const QString& fileName, Hobject& image, double maximumPixels)
{
    const QString call = QStringLiteral("Halcon_Helper::LoadImageFile") + QStringLiteral("(\"%1\")").arg(fileName);
    WriteLogLine(QtDebugMsg) << call;

    // The file has to exist under exactly this name before the layer is asked, which separates a
    // missing file from one that cannot be read.
    if (!QFile::exists(fileName))
        return logEnd(call, kFileMissing);

    const Halcon::Herror read = maximumPixels < 0.0
        ? Halcon::read_image(&image, layerFileName(fileName))
        : Halcon::read_image_bounded(&image, layerFileName(fileName), maximumPixels);
    // The size code gets its own error only when the caller set a limit, and 0 counts as one;
    // without a limit it falls through to kCannotLoad.
    if (read == Halcon::kErrImageTooLarge && maximumPixels >= 0.0)
        return logEnd(call, ErrorPictureTooLarge);
    if (read != Halcon::kSuccess)
        return logEnd(call, kCannotLoad);
    return logEnd(call, kNoError);
}

// Repeats the checks that Halcon_AsynchronImageSave::saveImage made when queueing, because the
// folder or the free space may have changed before the worker gets here. Every exit goes through
// logEnd, so each logged start has a logged outcome.
Errors::Type_Error Halcon_Helper::SaveImageFile(const QString& fileName, const Hobject& image, const QString& format,
                                                bool cropDomain, bool throughQImage)
{
    const QString call =
        QStringLiteral("Halcon_Helper::SaveImageFile") + QStringLiteral("(\"%1\",\"%2\")").arg(fileName, format);
    WriteLogLine(QtDebugMsg) << call;

    Errors::Type_Error error = CheckImage(image);
    if (error != kNoError)
        return logEnd(call, error);

    error = CheckPictureFolder(fileName);
    if (error != kNoError)
        return logEnd(call, error);

    // The crop writes to this local object, so the caller's image keeps its size and domain.
    Hobject picture = image;
    if (cropDomain && Halcon::crop_domain(image, &picture) != Halcon::kSuccess)
        return logEnd(call, kHalconFailed);

    if (throughQImage) {
        QImage qimage;
        // ToQImage copies the full pixel matrix and ignores the domain, so on this path a reduced
        // domain matters only if it was cropped above.
        error = ToQImage(picture, qimage);
        if (error != kNoError)
            return logEnd(call, error);
        const QtFormat* qtFormat = findQtFormat(format);
        if (!qtFormat)
            return logEnd(call, kCannotSave);
        // Every pixel is opaque; written with its alpha plane a colour picture would come
        // back with four channels and no longer pass as a colour image.
        if (qimage.format() == QImage::Format_ARGB32)
            qimage.reinterpretAsFormat(QImage::Format_RGB32);

        // Written beside the target and renamed over it, so a failed save keeps the old picture.
        ReplacingFile file(fileName);
        // The order of the conditions is the rule: the target is replaced only by commit, and
        // commit is reached only after the whole picture was written. The format is named
        // explicitly because a device offers Qt no file extension to go by.
        if (!file.open() || !qimage.save(&file.file(), qtFormat->qtFormat, qtFormat->quality) || !file.commit())
            return logEnd(call, kCannotSave);
        return logEnd(call, kNoError);
    }

    if (Halcon::write_image(picture, HTuple(format.toLatin1().toStdString()), -1, layerFileName(fileName))
        != Halcon::kSuccess)
        return logEnd(call, kCannotSave);
    return logEnd(call, kNoError);
}

// Tells under which name SaveImageFile stores the picture. The Qt path uses the name as given; the
// layer's writer may settle on another, so it is asked. If it cannot answer, the given name comes
// back.
QString Halcon_Helper::ImageFileName(const QString& fileName, const QString& format, bool throughQImage)
{
    if (throughQImage)
        return fileName;
    HTuple written;
    if (Halcon::write_image_file_name(HTuple(format.toLatin1().toStdString()), layerFileName(fileName), &written)
        != Halcon::kSuccess)
        return fileName;
    return QDir::fromNativeSeparators(QFile::decodeName(QByteArray::fromStdString(written.S())));
}

// Asks the same table or the same layer that SaveImageFile uses, so throughQImage has to be the
// same in both calls.
bool Halcon_Helper::IsPictureFormat(const QString& format, bool throughQImage)
{
    if (throughQImage)
        return findQtFormat(format) != nullptr;
    return Halcon::check_write_image_format(HTuple(format.toLatin1().toStdString())) == Halcon::kSuccess;
}

Errors::Type_Error Halcon_Helper::ToQImage(const Hobject& image, QImage& qimage)
{
    // Reset first and assigned only once the pixels are complete, so each failure leaves a null
    // image.
    qimage = QImage();
    int channels = 0;
    const Errors::Type_Error error = GetChannelCount(image, channels);
    if (error != kNoError)
        return error;

    // Filled with zeros, so the comparison with "byte" reads a terminated text even if the
    // operator writes nothing.
    char type[16] = {};
    Halcon::Hlong width = 0;
    Halcon::Hlong height = 0;

    if (channels == 1) {
        Halcon::Hlong pointer = 0;
        if (Halcon::get_image_pointer1(image, &pointer, type, &width, &height) != Halcon::kSuccess)
            return kHalconFailed;
        // Other pixel types would be read as bytes and give a garbled picture.
        if (std::strcmp(type, "byte") != 0 || pointer == 0)
            return kNoImage;

        QImage result(int(width), int(height), QImage::Format_Indexed8);
        if (result.isNull())
            return kHalconFailed;
        // An indexed image shows colours only through its table. Entry i is the opaque grey i, so
        // pixel value 200 appears as (200, 200, 200).
        QList<QRgb> colors(256);
        for (int i = 0; i < 256; ++i)
            colors[i] = qRgba(i, i, i, 255);
        result.setColorTable(colors);
        // Qt pads rows to 4 bytes; the layer's rows follow each other without gaps.
        const auto* pixels = reinterpret_cast<const uchar*>(pointer);
        // With a width of 5 the layer's rows start at 0, 5 and 10, while Qt's start at 0, 8 and
        // 16; one copy of the whole block would shear the picture. The casts come before the
        // multiplication so that the offset is not computed in int.
        for (int row = 0; row < int(height); ++row)
            std::memcpy(result.scanLine(row), pixels + size_t(row) * size_t(width), size_t(width));
        qimage = result;
        return kNoError;
    }

    if (channels == 3) {
        Halcon::Hlong red = 0;
        Halcon::Hlong green = 0;
        Halcon::Hlong blue = 0;
        if (Halcon::get_image_pointer3(image, &red, &green, &blue, type, &width, &height) != Halcon::kSuccess)
            return kHalconFailed;
        if (std::strcmp(type, "byte") != 0 || red == 0 || green == 0 || blue == 0)
            return kNoImage;

        // SaveImageFile recognises a colour picture by this format when it drops the alpha plane,
        // so the two have to change together.
        QImage result(int(width), int(height), QImage::Format_ARGB32);
        if (result.isNull())
            return kHalconFailed;
        const auto* r = reinterpret_cast<const uchar*>(red);
        const auto* g = reinterpret_cast<const uchar*>(green);
        const auto* b = reinterpret_cast<const uchar*>(blue);
        for (int row = 0; row < int(height); ++row) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(row));
            // The three colours lie in separate planes with the same layout, so one offset serves
            // all. At width 640, row 2 and column 3 read index 1283 in each plane.
            const size_t offset = size_t(row) * size_t(width);
            for (int column = 0; column < int(width); ++column)
                line[column] = qRgb(r[offset + column], g[offset + column], b[offset + column]);
        }
        qimage = result;
        return kNoError;
    }

    // Other channel counts give kNoImage here, where ToGray answers kNotColor.
    return kNoImage;
}
