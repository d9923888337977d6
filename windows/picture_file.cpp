#include "picture_file.h"

#include "bmp_writer.h"
#include "picture_file_name.h"
#include "replacement_file.h"

#include <vector>

namespace tamrin {

namespace {

// The error's text with the name set apart from the words around it (FIRST STRONG ISOLATE ...
// POP DIRECTIONAL ISOLATE), so that a right-to-left override typed into it does not turn them
// around.
std::string CannotCreateMessage(std::u16string_view fileName, std::string_view reason) {
    return CannotCreateFileMessage(u"\u2068" + std::u16string(fileName) + u"\u2069", reason);
}

}  // namespace

void SavePictureToFile(const PixelGrid& picture, const std::u16string& fileName) {
    if (const char* why = WhyNoWindowsPictureFileName(fileName))
        throw FileCreateError(CannotCreateMessage(fileName, why));

    // Encoded first and handed over in one write.
    const std::vector<std::uint8_t> encoded = EncodeBmp(picture);
    ReplacementFile file;
    std::string failure = file.Create(fileName);
    if (failure.empty())
        failure = file.Write(encoded.data(), encoded.size());
    if (failure.empty())
        failure = file.Commit();
    if (!failure.empty())
        throw FileCreateError(CannotCreateMessage(fileName, failure));
}

}  // namespace tamrin
