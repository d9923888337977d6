#pragma once

// The demonstrator's picture file on Windows (save_picture.h), written into the current
// directory under its UTF-16 name.

#include "save_picture.h"

#include <string>

namespace tamrin {

// Writes the picture to fileName in the current directory, replacing a file of that name whole
// or not at all (replacement_file.h). A name Windows would store as another file, or not at all,
// is refused (kWindowsFileNames). Throws FileCreateError.
void SavePictureToFile(const PixelGrid& picture, const std::u16string& fileName);

}  // namespace tamrin
