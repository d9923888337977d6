// The picture file as the Windows programs write it, through the Windows API (under Wine here).

#include "bmp_reader.h"
#include "bmp_writer.h"
#include "picture_file.h"
#include "pixel_buffer.h"
#include "replacement_file.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef RGB

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tamrin {
namespace {

using namespace std::string_literals;

// wchar_t has 16 bits on Windows, as char16_t has, so only the type changes. The pointer lives no
// longer than the string: a temporary may be passed straight into a call, but its pointer must not
// be kept.
const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string FromWide(const wchar_t* text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Each UTF-16 unit outside ASCII becomes one #, so a character made of a surrogate pair gives two.
// Expected messages can be built with it only for names that are plain ASCII.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (const char16_t unit : text)
        out += unit < 0x80 ? char(unit) : '#';
    return out;
}

// A fresh directory of the test's own as the current directory, removed with what it holds
// (one level) when done.
class InTemporaryDirectory {
public:
    InTemporaryDirectory() {
        wchar_t previous[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, previous);
        previous_ = FromWide(previous);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // CreateDirectoryW fails on a name that exists, so a directory left by an earlier process
        // with the same id is passed over for the next number and the test starts with an empty
        // one.
        for (unsigned attempt = 0;; ++attempt) {
            path_ = FromWide(temp) + u"tamrin-picture-" +
                    Utf16(std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt));
            if (CreateDirectoryW(Wide(path_), nullptr))
                break;
        }
        SetCurrentDirectoryW(Wide(path_));
    }
    ~InTemporaryDirectory() {
        // Windows does not remove a directory that is a process's current one, so the old one is
        // restored first.
        SetCurrentDirectoryW(Wide(previous_));
        for (const std::u16string& name : Entries()) {
            const std::u16string path = path_ + u"\\" + name;
            // DeleteFileW refuses a read-only file, and one of the tests leaves such a file
            // behind.
            SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
            // DeleteFileW also fails on a folder, which is how folders reach RemoveDirectoryW.
            // That call takes only empty ones, so a test that fills a folder has to empty it
            // itself.
            if (!DeleteFileW(Wide(path)))
                RemoveDirectoryW(Wide(path));
        }
        RemoveDirectoryW(Wide(path_));
    }

    // The names in the directory, sorted, without "." and "..".
    std::vector<std::u16string> Entries() const {
        std::vector<std::u16string> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(Wide(path_ + u"\\*"), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::u16string name = FromWide(found.cFileName);
            if (name != u"." && name != u"..")
                names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        // The order of a search depends on the file system. Sorting lets the tests compare whole
        // lists, provided they sort a list of several expected names too.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::u16string Utf16(const std::string& ascii) {
        return std::u16string(ascii.begin(), ascii.end());
    }

private:
    std::u16string previous_;
    std::u16string path_;
};

// A file that cannot be opened and an empty file both give an empty vector; the tests use this to
// check that nothing was written under a name.
std::vector<std::uint8_t> ReadFileBytes(const std::u16string& name) {
    std::vector<std::uint8_t> bytes;
    const HANDLE file = CreateFileW(Wide(name), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    std::uint8_t chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
        bytes.insert(bytes.end(), chunk, chunk + read);
    CloseHandle(file);
    return bytes;
}

bool WriteFileBytes(const std::u16string& name, const std::string& text) {
    const HANDLE file = CreateFileW(Wide(name), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
                    written == text.size();
    // The file is opened without sharing, so the handle must be closed before the code under test
    // can open or replace the file.
    CloseHandle(file);
    return ok;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// An odd width, so that the rows are padded.
PixelBuffer Pattern() {
    PixelBuffer picture(7, 5);
    for (int y = 0; y < picture.Height(); ++y) {
        // The three colour parts vary differently with x and y, so swapped channels, rows or
        // columns show up. At (1, 1) they are 53, 128 and 29, giving 0x35801D. The middle part can
        // pass 255 and run into the top one: at (6, 4) it is 586, and the colour is 0xD64AAE,
        // still within 24 bits.
        for (int x = 0; x < picture.Width(); ++x)
            picture.SetPixel(x, y, TColor((x * 37 + y * 91) << 8 | (y * 53) << 16 | x * 29));
    }
    return picture;
}

// Gives the message of a refused save, or an empty string if the save went through. Only
// FileCreateError is caught, so an exception of another type fails the test by itself.
std::string ErrorText(const PixelBuffer& picture, const std::u16string& fileName) {
    try {
        SavePictureToFile(picture, fileName);
    } catch (const FileCreateError& error) {
        return error.what();
    }
    return {};
}

TEST(WindowsPictureFile, SavesTheBitmapInTheCurrentDirectoryAndReplacesAnOldFile) {
    InTemporaryDirectory dir;
    const PixelBuffer picture = Pattern();
    // A comma, Cyrillic letters and a character beyond 16 bits, whose surrogate pair is added one
    // unit at a time.
    const std::u16string names[] = {u"F_0,5.bmp", u"F_\u0430\u0431\u0432.bmp",
                                    u"F_"s + char16_t(0xD83D) + char16_t(0xDE00) + u".bmp"};
    for (const std::u16string& name : names) {
        SCOPED_TRACE(Narrow(name));
        // With a file already there, each save takes the path of a replacement, not of a first
        // write.
        ASSERT_TRUE(WriteFileBytes(name, "an old picture"));
        SavePictureToFile(picture, name);
        const std::vector<std::uint8_t> bytes = ReadFileBytes(name);
        EXPECT_EQ(bytes, EncodeBmp(picture));
        std::string error;
        // Equal bytes show only that the file holds what EncodeBmp made. Decoding it separately
        // checks that this is a bitmap with the right pixels.
        const auto decoded = test::DecodeBmp(bytes, &error);
        ASSERT_TRUE(decoded) << error;
        ASSERT_EQ(decoded->width, picture.Width());
        ASSERT_EQ(decoded->height, picture.Height());
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x)
                EXPECT_EQ(decoded->At(x, y), picture.Pixel(x, y)) << x << "," << y;
        }
    }
    std::vector<std::u16string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Entries(), expected) << "the names as given, and no temporary file left";
}

TEST(WindowsPictureFile, RefusesNamesWindowsWouldStoreAsAnotherFile) {
    // On NTFS a colon would name a stream of the file F_0, and a backslash would lead into the
    // folder F_a. The other two hold a wildcard and a control character.
    const std::u16string names[] = {u"F_0:5.bmp", u"F_0?5.bmp", u"F_a\\b.bmp", u"F_\x01.bmp"};
    for (const std::u16string& name : names) {
        SCOPED_TRACE(Narrow(name));
        InTemporaryDirectory dir;
        // The folder has to exist, or the name with the backslash would fail for want of it and
        // the refusal would go untested.
        ASSERT_TRUE(CreateDirectoryW(L"F_a", nullptr));
        const std::string text = ErrorText(Pattern(), name);
        // rfind with position 0 can match only at the start, so this asks whether the text begins
        // with the prefix.
        EXPECT_EQ(text.rfind("Cannot create file \"", 0), 0u) << text;
        EXPECT_NE(text.find("cannot hold"), std::string::npos) << text;
        EXPECT_EQ(dir.Entries(), std::vector<std::u16string>{u"F_a"}) << "nothing written";
        EXPECT_EQ(ReadFileBytes(u"F_a\\b.bmp"), std::vector<std::uint8_t>{});
    }
}

// The system's own refusals come with its reason, and leave what was there as it was.
TEST(WindowsPictureFile, AFailedReplacementLeavesTheOldFileAsItWasAndNothingElse) {
    {
        SCOPED_TRACE("a folder of that name");
        InTemporaryDirectory dir;
        ASSERT_TRUE(CreateDirectoryW(L"F_d.bmp", nullptr));
        ASSERT_TRUE(WriteFileBytes(u"F_d.bmp\\inside", "kept"));
        const std::string text = ErrorText(Pattern(), u"F_d.bmp");
        EXPECT_EQ(text.rfind("Cannot create file \"\u2068F_d.bmp\u2069\". ", 0), 0u) << text;
        // The system's reason is not compared word for word; the message only has to go on after
        // the prefix. U+2068 and U+2069 around the name are Unicode's isolates, which keep its
        // writing direction from affecting the rest.
        EXPECT_GT(text.size(), std::string("Cannot create file \"\u2068F_d.bmp\u2069\". ").size())
            << text;
        EXPECT_EQ(dir.Entries(), std::vector<std::u16string>{u"F_d.bmp"});
        EXPECT_EQ(ReadFileBytes(u"F_d.bmp\\inside"), Bytes("kept"));
        DeleteFileW(L"F_d.bmp\\inside");
    }
    {
        SCOPED_TRACE("a read-only file");
        InTemporaryDirectory dir;
        ASSERT_TRUE(WriteFileBytes(u"F_r.bmp", "read-only"));
        ASSERT_TRUE(SetFileAttributesW(L"F_r.bmp", FILE_ATTRIBUTE_READONLY));
        const std::string text = ErrorText(Pattern(), u"F_r.bmp");
        // Here the whole message is fixed, with the reason taken from the same error code. The
        // list of entries then shows that no temporary file stayed behind.
        EXPECT_EQ(text, "Cannot create file \"\u2068F_r.bmp\u2069\". " +
                            SystemErrorText(ERROR_ACCESS_DENIED));
        EXPECT_EQ(dir.Entries(), std::vector<std::u16string>{u"F_r.bmp"});
        EXPECT_EQ(ReadFileBytes(u"F_r.bmp"), Bytes("read-only"));
    }
    {
        SCOPED_TRACE("a name longer than Windows' file systems take");
        InTemporaryDirectory dir;
        // 2 + 300 + 4 = 306 characters, while a single name may have at most 255 on the usual
        // Windows file systems.
        const std::u16string name = u"F_" + std::u16string(300, u'x') + u".bmp";
        const std::string text = ErrorText(Pattern(), name);
        EXPECT_EQ(text.rfind("Cannot create file \"\u2068F_xxx", 0), 0u) << text;
        EXPECT_EQ(text,
                  "Cannot create file \"\u2068" + Narrow(name) + "\u2069\". File name too long");
        EXPECT_EQ(dir.Entries(), std::vector<std::u16string>{});
        // The longest name there is is written.
        const std::u16string longest = u"F_" + std::u16string(248, u'x') + u".bmp";
        SavePictureToFile(Pattern(), longest);
        EXPECT_EQ(dir.Entries(), std::vector<std::u16string>{longest});
    }
}

TEST(WindowsPictureFile, RefusesTheShortNameOfAnotherFile) {
    InTemporaryDirectory dir;
    ASSERT_TRUE(WriteFileBytes(u"F_a long name.bmp", "another picture"));
    wchar_t shortName[MAX_PATH];
    ASSERT_GT(GetShortPathNameW(L"F_a long name.bmp", shortName, MAX_PATH), 0u);
    const std::u16string name = FromWide(shortName);
    // Where no short name exists the call gives back the long one, and saving under that would be
    // an ordinary replacement.
    if (name == u"F_a long name.bmp")
        GTEST_SKIP() << "this file system makes no short names";
    const std::string text = ErrorText(Pattern(), name);
    EXPECT_EQ(text,
              "Cannot create file \"\u2068" + Narrow(name) +
                  "\u2069\". The name is the short name of another file, \"F_a long name.bmp\".");
    EXPECT_EQ(ReadFileBytes(u"F_a long name.bmp"), Bytes("another picture"));
    EXPECT_EQ(dir.Entries(), std::vector<std::u16string>{u"F_a long name.bmp"});
    // Its own name in another case is the same file's.
    SavePictureToFile(Pattern(), u"F_A LONG NAME.BMP");
    EXPECT_EQ(ReadFileBytes(u"F_a long name.bmp"), EncodeBmp(Pattern()));
}

TEST(WindowsPictureFile, AReplacementGivenUpHalfWayLeavesTheOldFileAndNothingElse) {
    InTemporaryDirectory dir;
    ASSERT_TRUE(WriteFileBytes(u"F_0,5.bmp", "the old picture"));
    {
        // The inner block ends without the replacement being completed, so leaving it is what
        // gives the new file up. Inside it both files must exist, the old one untouched.
        ReplacementFile file;
        ASSERT_EQ(file.Create(u"F_0,5.bmp"), "");
        const std::vector<std::uint8_t> half = Bytes("half of a new one");
        ASSERT_EQ(file.Write(half), "");
        std::vector<std::u16string> both{file.TemporaryName(), u"F_0,5.bmp"};
        std::sort(both.begin(), both.end());
        EXPECT_EQ(dir.Entries(), both) << "written beside the old file";
        EXPECT_EQ(ReadFileBytes(u"F_0,5.bmp"), Bytes("the old picture"));
    }
    EXPECT_EQ(ReadFileBytes(u"F_0,5.bmp"), Bytes("the old picture"));
    EXPECT_EQ(dir.Entries(), std::vector<std::u16string>{u"F_0,5.bmp"});
}

// What the directory saw, as the system reports its changes: (action, name) in order.
class DirectoryChanges {
public:
    // FILE_FLAG_BACKUP_SEMANTICS is what allows a directory to be opened at all.
    // FILE_FLAG_OVERLAPPED lets the request return at once, so the same thread can go on to make
    // the changes it watches.
    explicit DirectoryChanges(const std::u16string& path)
        : handle_(CreateFileW(Wide(path), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED,
                              nullptr)) {
        overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Asked for here, not in Until, because the system records changes for the handle only
        // from the first request on.
        Ask();
    }
    ~DirectoryChanges() {
        CancelIo(handle_);
        CloseHandle(handle_);
        CloseHandle(overlapped_.hEvent);
    }
    bool Watching() const { return handle_ != INVALID_HANDLE_VALUE && asked_; }

    // The changes up to the one that names until, in order.
    std::vector<std::pair<DWORD, std::u16string>> Until(const std::u16string& until) {
        std::vector<std::pair<DWORD, std::u16string>> seen;
        for (;;) {
            DWORD bytes = 0;
            // Waits with no time limit, so the name passed as until must belong to a change that
            // is sure to come.
            if (!GetOverlappedResult(handle_, &overlapped_, &bytes, TRUE))
                return seen;
            for (std::size_t at = 0; bytes > 0;) {
                const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
                // FileNameLength counts bytes and the name has no terminator: "end" comes as 6
                // bytes, hence 3 units.
                seen.emplace_back(entry->Action,
                                  std::u16string(reinterpret_cast<const char16_t*>(entry->FileName),
                                                 entry->FileNameLength / sizeof(wchar_t)));
                if (seen.back().second == until)
                    return seen;
                // The offset is counted from this entry to the next, and 0 marks the last entry of
                // the batch.
                if (entry->NextEntryOffset == 0)
                    break;
                at += entry->NextEntryOffset;
            }
            // The event is a manual-reset one and stays set after a batch, so it is cleared before
            // the next request for the wait to mean that request.
            ResetEvent(overlapped_.hEvent);
            Ask();
            if (!asked_)
                return seen;
        }
    }

private:
    void Ask() {
        // Reports files created, deleted and renamed in this directory, without its subfolders.
        // Writing to an existing file is not reported, as its name does not change.
        asked_ = ReadDirectoryChangesW(handle_, buffer_, sizeof buffer_, FALSE,
                                       FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped_,
                                       nullptr) != 0;
    }

    HANDLE handle_;
    OVERLAPPED overlapped_{};
    // ReadDirectoryChangesW needs a buffer aligned to DWORD, and fills it after the call has
    // returned, so it is a member rather than a local of Ask.
    alignas(DWORD) std::uint8_t buffer_[65536];
    bool asked_ = false;
};

// The old picture is replaced in one step: at no moment is there no file of its name.
TEST(WindowsPictureFile, TheOldPictureIsReplacedAtOnceAndNeverRemovedFirst) {
    InTemporaryDirectory dir;
    ASSERT_TRUE(WriteFileBytes(u"F_0,5.bmp", "the old picture"));
    wchar_t path[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, path);
    // Watching starts after the old picture is written, so its own creation is not among the
    // changes.
    DirectoryChanges changes(FromWide(path));
    ASSERT_TRUE(changes.Watching());
    SavePictureToFile(Pattern(), u"F_0,5.bmp");
    // A marker: its creation comes after everything the save did, so Until can stop there with the
    // save's changes complete.
    ASSERT_TRUE(WriteFileBytes(u"end", "the end of what is watched"));
    const auto seen = changes.Until(u"end");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().second, u"end");
    bool renamedInto = false;
    for (const auto& [action, name] : seen) {
        SCOPED_TRACE(Narrow(name));
        if (name == u"F_0,5.bmp") {
            EXPECT_NE(action, DWORD(FILE_ACTION_REMOVED)) << "the old picture was removed first";
            // A rename reports the new name with this action. Asking for it also rules out writing
            // over the old file in place, which would show no removal either.
            renamedInto = renamedInto || action == FILE_ACTION_RENAMED_NEW_NAME;
        }
    }
    EXPECT_TRUE(renamedInto) << "the new picture was not renamed into place";
    EXPECT_EQ(ReadFileBytes(u"F_0,5.bmp"), EncodeBmp(Pattern()));
}

TEST(WindowsPictureFile, NeverWritesOverAFileOfItsTemporaryName) {
    InTemporaryDirectory dir;
    std::u16string taken;
    {
        // Finds out a temporary name the class really uses. The block must end before the name is
        // taken, so that the probe's own file is gone by then.
        ReplacementFile probe;
        ASSERT_EQ(probe.Create(u"F_probe.bmp"), "");
        taken = probe.TemporaryName();
    }
    ASSERT_TRUE(WriteFileBytes(taken, "someone's file"));
    // If the save comes to the taken name, it has to move on to another one: both files must end
    // up with their own contents and no third one may be left.
    SavePictureToFile(Pattern(), u"F_1.bmp");
    EXPECT_EQ(ReadFileBytes(taken), Bytes("someone's file"));
    EXPECT_EQ(ReadFileBytes(u"F_1.bmp"), EncodeBmp(Pattern()));
    std::vector<std::u16string> expected{taken, u"F_1.bmp"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Entries(), expected);
}

}  // namespace
}  // namespace tamrin
