#pragma once

#include "DatabaseTableSupport.h"
#include "Halcon_Helper.h"

#include <QFile>
#include <QString>

#include <climits>

// A client's text that the database would refuse is refused before any work, with 104, and not
// with the statement error after the waits and writes that led up to it. So is a text longer
// than what it stands for can ever be: a path the file system would refuse, a name of megabytes.
namespace ClientTextBounds {

// The longest text drawn on the live picture: more never fits on it.
constexpr int MaxDrawnTextLength = 4096;

// A barcode that is stored: barcodes are indexed, so the database keeps them short.
inline bool fitsBarcode(const QString& text)
{
    return text.size() <= DatabaseTableSupport::MaxIndexedTextLength;
}

// A description that is stored, or a barcode or name that is searched for.
inline bool fitsText(const QString& text)
{
    return text.size() <= DatabaseTableSupport::MaxTextLength;
}

// A path the file system takes: shorter than PATH_MAX in its bytes with the end, and no file
// name in it longer than NAME_MAX. An encoding never has fewer bytes than characters, so a
// text of megabytes is refused without being encoded.
inline bool fitsPath(const QString& text)
{
    if (text.size() >= PATH_MAX)
        return false;
    const QByteArray bytes = QFile::encodeName(text);
    if (bytes.size() >= PATH_MAX)
        return false;
    qsizetype begin = 0;
    while (begin <= bytes.size()) {
        qsizetype end = bytes.indexOf('/', begin);
        if (end < 0)
            end = bytes.size();
        if (end - begin > NAME_MAX)
            return false;
        begin = end + 1;
    }
    return true;
}

// A name that picks something out: a file format, a colour, a font, a draw mode, a drawing.
inline bool fitsName(const QString& text)
{
    return text.size() <= NAME_MAX;
}

// A path a picture is written to in format: the writer adds the format's extension to a name
// that lacks it, and the name it writes is the one that must fit.
inline bool fitsPicturePath(const QString& path, const QString& format)
{
    return fitsPath(path) && fitsName(format) && fitsPath(Halcon_Helper::ImageFileName(path, format, false));
}

inline bool fitsDrawnText(const QString& text)
{
    return text.size() <= MaxDrawnTextLength;
}

} // namespace ClientTextBounds
