#pragma once

// The picture file on Windows: a whole pixel buffer as a standard Windows bitmap, written into
// the current directory whole or not at all.

#include "pixel_buffer.h"

#include <string>

namespace tamrin::windows {

// Writes picture to fileName (UTF-16) through a temporary file that then replaces any file of
// that name. Throws std::runtime_error with the "Cannot create file" text when it cannot.
void SavePictureToFile(const PixelGrid& picture, const std::u16string& fileName);

}  // namespace tamrin::windows
