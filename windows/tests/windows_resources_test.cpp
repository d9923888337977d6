// Reads each program's resources back through the calls Explorer, the taskbar and the loader
// use: the version information in English and Russian, the manifest the process is created
// with, and the icon. Run under wine (or Windows) with the programs' paths:
//   windows_resources_test Tamrin.exe TamrinCompact.exe
#include "resource_ids.h"
#include "windows_resource_expectations.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Counts failed checks over all the programs; main turns it into the exit status, so a check has
// to go through Fail to affect the result.
int failures = 0;

// Records the failure and returns, so one run can report several mismatches; a caller that cannot
// go on must return or continue itself.
void Fail(const std::string& program, const std::string& what) {
    std::printf("FAIL: %s: %s\n", program.c_str(), what.c_str());
    ++failures;
}

// Strict conversion: malformed UTF-8 makes the first call return 0, and the result is then an
// empty string.
std::wstring Wide(std::string_view utf8) {
    // With no output buffer the call only measures. The size is passed explicitly, so the count
    // has no terminating null and the string needs no trimming.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), length);
    return wide;
}

// Used for the failure messages. With flags 0 an unpaired surrogate is replaced instead of failing
// the conversion, so a damaged resource string can still be printed.
std::string Utf8(std::wstring_view wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

struct Expected {
    std::string_view file_name;
    std::string_view description;
    std::string_view description_ru;
};

// Static storage, so the pointer ExpectedFor hands out stays valid for the whole run.
constexpr Expected kPrograms[] = {
    {"Tamrin.exe", TAMRIN_DESCRIPTION, TAMRIN_DESCRIPTION_RU},
    {"TamrinCompact.exe", TAMRIN_COMPACT_DESCRIPTION, TAMRIN_COMPACT_DESCRIPTION_RU},
};

// Matches the end of the path, case-sensitively, so a directory may precede the name; null when no
// entry fits.
const Expected* ExpectedFor(const std::string& path) {
    for (const Expected& program : kPrograms) {
        // The length test must come first, or the subtraction would wrap round. For
        // "out/Tamrin.exe" 14 - 10 = 4, and the comparison starts at "Tamrin.exe"; for
        // "TamrinCompact.exe" 17 - 10 = 7 gives "ompact.exe", so the shorter name does not claim
        // it.
        if (path.size() >= program.file_name.size() &&
            path.compare(path.size() - program.file_name.size(), std::string::npos,
                         program.file_name) == 0) {
            return &program;
        }
    }
    return nullptr;
}

std::wstring VersionString(const std::vector<char>& info, const wchar_t* block,
                           const wchar_t* name) {
    // Forms a path into the version block such as \StringFileInfo\041904b0\FileDescription.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0) {
        // A missing string becomes visible text that differs from the expected values, so the
        // caller reports it as an ordinary mismatch.
        return L"(none)";
    }
    // The length counts characters including the terminating null, hence the minus one. The value
    // points into info, so it is copied out.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

void CheckVersion(const std::wstring& path, const std::string& program, const Expected& expected) {
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, info.data())) {
        Fail(program, "no version information");
        return;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The order matters: fixed is read only once the query has succeeded. MAKELONG takes the low
    // word first, so version 1.2 would be 0x00010002, with the major number in the high word.
    if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
        fixed->dwFileType != VFT_APP ||
        fixed->dwFileVersionMS != MAKELONG(TAMRIN_VERSION_MINOR, TAMRIN_VERSION_MAJOR)) {
        Fail(program, "the fixed version information is not that of the application's version");
    }
    // Each block name is a language and a code page in hex: 0409 is US English, 0419 Russian, and
    // 04b0 is 1200, Unicode.
    const struct {
        const wchar_t* block;
        const wchar_t* name;
        std::string_view value;
    } strings[] = {
        {L"040904b0", L"FileDescription", expected.description},
        {L"041904b0", L"FileDescription", expected.description_ru},
        {L"040904b0", L"OriginalFilename", expected.file_name},
        {L"041904b0", L"OriginalFilename", expected.file_name},
        {L"040904b0", L"ProductVersion", TAMRIN_VERSION},
    };
    for (const auto& string : strings) {
        const std::wstring found = VersionString(info, string.block, string.name);
        if (found != Wide(string.value)) {
            Fail(program, Utf8(string.block) + " " + Utf8(string.name) + " is \"" + Utf8(found) +
                              "\", not \"" + std::string(string.value) + "\"");
        }
    }
}

void CheckManifest(HMODULE module, const std::string& program) {
    // Type 24 is RT_MANIFEST, and ID 1 is the one used when a process is created from an
    // executable.
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (resource == nullptr) {
        Fail(program, "no manifest for the process (RT_MANIFEST 1)");
        return;
    }
    // The bytes belong to the module and carry no promised terminator, so the view takes its
    // length from SizeofResource and must not outlive FreeLibrary in main.
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    const std::string_view manifest(bytes, SizeofResource(module, resource));
    // Plain text searches, not XML parsing: reordering the attributes or changing the spacing in
    // the manifest fails the check even if the meaning is the same.
    for (std::string_view needed :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "true/pm",
          "PerMonitorV2", "level=\"asInvoker\""}) {
        if (manifest.find(needed) == std::string_view::npos) {
            Fail(program, "the manifest does not say " + std::string(needed));
        }
    }
}

void CheckIcon(HMODULE module, const std::string& program) {
    for (int size : {32, 16}) {
        HICON icon = static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(TAMRIN_ICON_ID), IMAGE_ICON, size, size, 0));
        ICONINFO parts{};
        BITMAP colour{};
        if (icon == nullptr || !GetIconInfo(icon, &parts) || parts.hbmColor == nullptr ||
            GetObjectW(parts.hbmColor, sizeof colour, &colour) == 0) {
            Fail(program,
                 "no " + std::to_string(size) + " px icon " + std::to_string(TAMRIN_ICON_ID));
            continue;
        }
        if (colour.bmWidth != size || colour.bmHeight != size || colour.bmBitsPixel != 32) {
            Fail(program, "the " + std::to_string(size) + " px icon is " +
                              std::to_string(colour.bmWidth) + " x " +
                              std::to_string(colour.bmHeight) + " at " +
                              std::to_string(colour.bmBitsPixel) + " bits");
        }
        // GetIconInfo creates both bitmaps for the caller, and the icon was loaded without
        // LR_SHARED, so all three are released here.
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        DestroyIcon(icon);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: windows_resources_test PROGRAM.exe...\n");
        // Status 2 means nothing was checked, as distinct from 1 for failed checks.
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string program = argv[i];
        const Expected* expected = ExpectedFor(program);
        if (expected == nullptr) {
            Fail(program, "not one of the programs");
            continue;
        }
        const std::wstring path = Wide(program);
        // Works from the path, not the module, so version mismatches are reported even if the load
        // below fails.
        CheckVersion(path, program, *expected);
        // Maps the file for resource access without running its code or resolving its imports.
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (module == nullptr) {
            Fail(program, "cannot be opened for its resources");
            continue;
        }
        CheckManifest(module, program);
        CheckIcon(module, program);
        FreeLibrary(module);
    }
    if (failures == 0) {
        // argc - 1 is the true count here, since each continue above follows a Fail.
        std::printf("ok: the resources of %d programs\n", argc - 1);
    }
    return failures == 0 ? 0 : 1;
}
