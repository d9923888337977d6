#include "picture_file.h"

#include "replacement_file.h"

namespace tamrin {

void SavePictureToFile(const PixelGrid& picture, const std::u16string& fileName) {
    ReplacementFile file;
    SavePictureFile(picture, fileName, kWindowsFileNames, file);
}

}  // namespace tamrin
