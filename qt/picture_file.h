#pragma once

// The picture file on Qt (save_picture.h), written into the current directory.

#include "save_picture.h"

#include <QString>

namespace tamrin {

// Writes the picture to the file fileName in the current directory, replacing one of that name
// whole or not at all, as ReplacementFile does (replacement_file.h): a failure, or the process
// ending half-way, leaves the old file as it was; a symbolic link of that name is replaced
// rather than followed; the new file keeps the old one's permissions, and an old file that may
// not be written ("Permission denied") is not replaced. A name holding "/", "\" or NUL would
// name a file elsewhere (or nothing), one holding an unpaired surrogate another file: they are
// refused like any file that cannot be created (kLinuxFileNames).
// Throws FileCreateError.
void SavePictureToFile(const PixelGrid& picture, const QString& fileName);

}  // namespace tamrin
