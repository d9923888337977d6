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

// Writes the picture to the file fileName in the current directory, replacing one of that name.
// The write is atomic: a temporary file next to it is renamed over the old one once complete,
// so a failure leaves the old file as it was, and a symbolic link of that name is replaced
// rather than followed. The new file keeps the old one's permissions. A name holding "/", "\"
// or NUL would name a file elsewhere (or nothing), one holding an unpaired surrogate another
// file: they are refused like any file that cannot be created.
// Throws FileCreateError.
void SavePictureToFile(const PixelBuffer& picture, const QString& fileName);

}  // namespace tamrin
