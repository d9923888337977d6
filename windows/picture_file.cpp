/*
 * Saves a picture by checking the name, encoding, and then creating, writing and committing a
 * replacement file, with the first failure thrown as a FileCreateError.
 */
#include "picture_file.h"

#include "bmp_writer.h"
#include "picture_file_name.h"
#include "replacement_file.h"

#include <vector>

namespace tamrin {

void SavePictureToFile(const PixelGrid& picture, const std::u16string& fileName) {
    if (const char* why = WhyNoWindowsPictureFileName(fileName))
        throw FileCreateError(CannotCreateFileMessage(fileName, why));

    // Encoded first and handed over in one write.
    const std::vector<std::uint8_t> encoded = EncodeBmp(picture);
    ReplacementFile file;
    std::string failure = file.Create(fileName);
    // An empty string means success, so a step runs only if those before it worked. When this
    // throws, file's destructor deletes a temporary file left behind.
    if (failure.empty())
        failure = file.Write(encoded.data(), encoded.size());
    if (failure.empty())
        failure = file.Commit();
    if (!failure.empty())
        throw FileCreateError(CannotCreateFileMessage(fileName, failure));
}

}  // namespace tamrin
