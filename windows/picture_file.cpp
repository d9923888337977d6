#include "picture_file.h"

#include "bmp_writer.h"
#include "picture_file_name.h"
#include "wide_text.h"

#include "win32.h"

#include <stdexcept>

namespace tamrin::windows {

namespace {

std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text ? text : L"", length);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
        wide.pop_back();
    std::string utf8(std::size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()),
                                                     nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), int(utf8.size()),
                        nullptr, nullptr);
    return utf8.empty() ? "Error " + std::to_string(code) + "." : utf8;
}

}  // namespace

void SavePictureToFile(const PixelGrid& picture, const std::u16string& fileName) {
    if (const char* why = WhyNoPictureFileName(fileName))
        throw std::runtime_error(CannotCreateFileMessage(fileName, why));
    const std::vector<std::uint8_t> bytes = EncodeBmp(picture);
    const std::wstring name = WideFromU16(fileName);
    const std::wstring part = name + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error(CannotCreateFileMessage(fileName, SystemMessage(GetLastError())));
    DWORD written = 0;
    const bool wrote = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                       written == bytes.size() && FlushFileBuffers(file);
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!wrote || !MoveFileExW(part.c_str(), name.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = wrote ? GetLastError() : writeError;
        DeleteFileW(part.c_str());
        throw std::runtime_error(CannotCreateFileMessage(fileName, SystemMessage(error)));
    }
}

}  // namespace tamrin::windows
