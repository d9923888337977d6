#pragma once

// The picture file: a whole pixel buffer as a standard Windows bitmap, written by Qt's image
// writer: 24 bits a pixel, the 40-byte info header, rows bottom-up, each padded to 4 bytes.

#include "pixel_buffer.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <stdexcept>

namespace tamrin {

// The file could not be created or written. The text names the file and the reason.
class FileCreateError : public std::runtime_error {
public:
    FileCreateError(const QString& fileName, const QString& reason);
};

// Writes the picture to device; returns an empty string, or why it failed.
QString WriteBmp(const PixelBuffer& picture, QIODevice& device);

// The bytes of the picture's BMP file.
QByteArray EncodeBmp(const PixelBuffer& picture);

// Writes the picture to the file fileName in the current directory, replacing one of that name
// whole or not at all, as ReplacementFile does (replacement_file.h): a failure, or the process
// ending half-way, leaves the old file as it was; a symbolic link of that name is replaced
// rather than followed; the new file keeps the old one's permissions, and an old file that may
// not be written ("Permission denied") is not replaced. A name holding "/", "\" or NUL would
// name a file elsewhere (or nothing), one holding an unpaired surrogate another file: they are
// refused like any file that cannot be created.
// Throws FileCreateError.
void SavePictureToFile(const PixelBuffer& picture, const QString& fileName);

}  // namespace tamrin
