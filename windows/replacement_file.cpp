#include "replacement_file.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

namespace tamrin {

namespace {

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::string Utf8(const wchar_t* text, int length) {
    if (length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// A name in the current directory that no picture file can have ("F_" + text + ".bmp"), made
// unique by the process and a count.
std::u16string MakeTemporaryName(unsigned attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "~F_%08lX%04X.tmp", GetCurrentProcessId(), attempt);
    return std::u16string(name, name + std::char_traits<char>::length(name));
}

// The name of the file that fileName would replace when that is not fileName itself: a name
// of the form "F_A_~YMQ.BMP" can be another file's short (8.3) name, and the rename would put
// the picture in that file's place, under that file's name. Empty when there is no such file.
std::string OtherFileNamed(const std::u16string& fileName) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Wide(fileName), &found);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    FindClose(search);
    if (CompareStringOrdinal(found.cFileName, -1, Wide(fileName), -1, TRUE) == CSTR_EQUAL)
        return {};
    return Utf8(found.cFileName, lstrlenW(found.cFileName));
}

}  // namespace

std::string SystemErrorText(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text),
        0, nullptr);
    std::string out = Utf8(text, int(length));
    LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    if (out.empty())
        out = "System error " + std::to_string(error) + ".";
    return out;
}

ReplacementFile::~ReplacementFile() {
    Close();
    if (!temporaryName_.empty())
        DeleteFileW(Wide(temporaryName_));
}

void ReplacementFile::Close() {
    if (handle_ != nullptr)
        CloseHandle(handle_);
    handle_ = nullptr;
}

std::string ReplacementFile::Create(std::u16string_view fileName) {
    fileName_ = fileName;
    const std::string other = OtherFileNamed(fileName_);
    if (!other.empty())
        return "The name is the short name of another file, \"" + other + "\".";
    // CREATE_NEW: a file of that name that is not ours is never written over.
    for (unsigned attempt = 0; attempt < 0x10000; ++attempt) {
        const std::u16string name = MakeTemporaryName(attempt);
        const HANDLE handle = CreateFileW(Wide(name), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            temporaryName_ = name;
            return {};
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return SystemErrorText(error);
    }
    return SystemErrorText(ERROR_FILE_EXISTS);
}

std::string ReplacementFile::Write(std::span<const std::uint8_t> whole) {
    const std::uint8_t* bytes = whole.data();
    std::size_t size = whole.size();
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(handle_, bytes, chunk, &written, nullptr))
            return SystemErrorText(GetLastError());
        if (written == 0)
            return SystemErrorText(ERROR_WRITE_FAULT);
        bytes += written;
        size -= written;
    }
    return {};
}

// No flush to disk first: it would take longer than the write itself, and a picture can be
// drawn again from its text. The rename alone keeps the old file or the new one, whole.
std::string ReplacementFile::Commit() {
    Close();
    // Windows refuses to rename over a read-only file, as the desktop on Linux refuses to replace
    // a write-protected one; Wine would replace it, so this says no first.
    const DWORD attributes = GetFileAttributesW(Wide(fileName_));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return SystemErrorText(ERROR_ACCESS_DENIED);
    if (!MoveFileExW(Wide(temporaryName_), Wide(fileName_),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return SystemErrorText(GetLastError());
    temporaryName_.clear();
    return {};
}

}  // namespace tamrin
