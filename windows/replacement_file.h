#pragma once

// A new file that takes the place of a file of the current directory whole or not at all, on
// Windows. Its bytes go to a file of its own in the same directory, which replaces the old one
// by a rename (MoveFileExW) once complete: a failure half-way leaves the old file as it was, and
// the file of its own is deleted again unless the replacement succeeds. A process that dies
// while writing leaves the old file and that file ("~F_*.tmp"), which no picture name can be.
//
// An old file that is read-only, or a directory of that name, is not replaced: Windows refuses
// the rename. Nor is a file whose short (8.3) name the name is: the rename would put the new
// file in that file's place under that file's own name.

#include "save_picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tamrin {

class ReplacementFile final : public PictureFileSink {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Each returns an empty string, or the system's reason for the failure in UTF-8.
    std::string Create(std::u16string_view fileName) override;
    std::string Write(std::span<const std::uint8_t> bytes) override;
    // Puts the complete file in the place of fileName (the name given to Create).
    std::string Commit() override;

    // The name of the file being written, until it is committed or given up.
    const std::u16string& TemporaryName() const { return temporaryName_; }

private:
    void Close();

    std::u16string fileName_;
    std::u16string temporaryName_;  // deleted again unless renamed
    void* handle_ = nullptr;        // a HANDLE; INVALID_HANDLE_VALUE is kept as nullptr
};

// The system's text for a Win32 error code, in UTF-8, without the line break it ends in.
std::string SystemErrorText(unsigned long error);

}  // namespace tamrin
