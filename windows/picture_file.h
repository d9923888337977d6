#pragma once

// The demonstrator's picture file on Windows: a whole pixel buffer as a standard Windows bitmap
// (bmp_writer.h), written into the current directory under its UTF-16 name.

#include "pixel_buffer.h"

#include <stdexcept>
#include <string>

namespace tamrin {

// The file could not be created or written; the text is CannotCreateFileMessage's, with the
// rule's or the system's reason, and the name isolated from the words around it (U+2068 ...
// U+2069).
class FileCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the picture to fileName in the current directory, replacing a file of that name whole
// or not at all (replacement_file.h). A name Windows would store as another file, or not at all,
// is refused (WhyNoWindowsPictureFileName). Throws FileCreateError.
void SavePictureToFile(const PixelGrid& picture, const std::u16string& fileName);

}  // namespace tamrin
