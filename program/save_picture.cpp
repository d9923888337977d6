/*
 * Checks the name, encodes the picture and then takes the sink through Create, Write and Commit.
 */
#include "save_picture.h"

#include "bmp_writer.h"

#include <vector>

namespace tamrin {

void SavePictureFile(const PixelGrid& picture, std::u16string_view fileName, FileNameRules rules,
                     PictureFileSink& sink) {
    if (const char* why = WhyNoPictureFileName(fileName, rules))
        throw FileCreateError(CannotCreateFileMessage(fileName, why));
    // Encoded first and handed over in one write.
    const std::vector<std::uint8_t> encoded = EncodeBmp(picture);
    // The picture is encoded by now, so an encoder that throws leaves no file begun.
    std::string failure = sink.Create(fileName);
    if (failure.empty())
        failure = sink.Write(encoded);
    if (failure.empty())
        failure = sink.Commit();
    // Holds the first reason given, since a later step runs only while failure is empty.
    if (!failure.empty())
        throw FileCreateError(CannotCreateFileMessage(fileName, failure));
}

}  // namespace tamrin
