#pragma once

// The picture file: a whole pixel buffer as a standard Windows bitmap (bmp_writer.h) under the
// name the program gives it, whatever front end's file system takes it.

#include "picture_file_name.h"
#include "pixel_buffer.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tamrin {

// Where the file's bytes go: a front end's file system, or the page's download. Each step
// returns why it failed, in UTF-8, or an empty text; the steps after a failure are not taken.
class PictureFileSink {
public:
    // A file of that name in the current directory is to be replaced whole or not at all.
    virtual std::string Create(std::u16string_view fileName) = 0;
    // The whole file's bytes, in one write.
    virtual std::string Write(std::span<const std::uint8_t> bytes) = 0;
    // The complete file takes the place of the old one.
    virtual std::string Commit() = 0;

protected:
    ~PictureFileSink() = default;
};

// The file could not be created or written; the text is CannotCreateFileMessage's, with the
// rule's or the sink's reason.
class FileCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Refuses a name that breaks the rules, then encodes the picture and hands it to the sink.
// Throws FileCreateError.
void SavePictureFile(const PixelGrid& picture, std::u16string_view fileName, FileNameRules rules,
                     PictureFileSink& sink);

}  // namespace tamrin
