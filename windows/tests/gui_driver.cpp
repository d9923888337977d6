/*
 * Drives a window as a user would and reads back what it shows: injected keys and clicks, pixels
 * copied from the screen, names from the accessibility interface. Input is only queued, so callers
 * follow it with PumpUntil, which handles messages on the test's thread until a condition holds. A
 * message box keeps that thread in its own loop, so boxes are closed from watcher threads:
 * MessageBoxCloser records expected ones, UnexpectedBoxWatcher those that appear while no closer
 * lives. The unexpected ones wait in a list under a mutex until ReportUnexpectedBoxes makes them
 * test failures, which also ends PumpUntil's wait.
 */
#include "gui_driver.h"

#include "application.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace tamrin::windows::test {

// The condition is tried before the clock, so one that already holds succeeds even with a time-out
// of 0. The clock is read only between rounds of messages: a whole run handled inside one round
// can outlast the time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() >= end || ReportUnexpectedBoxes())
            return false;
        // Woken by any message; the short wait only lets done() look again at what changed
        // without a message (a file, another thread's note).
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Application().ProcessMessages();
    }
    return true;
}

// Windows may refuse or delay the change of foreground window, so success is judged by the state
// reached. SetFocus works only for windows of the calling thread.
bool Activate(HWND window, HWND control) {
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(control);
    return PumpUntil([&] { return GetForegroundWindow() == window && GetFocus() == control; },
                     60'000);
}

namespace {

void SendKey(WORD virtualKey, WORD scan, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void SendMouse(DWORD flags, LONG x = 0, LONG y = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

}  // namespace

// Sent as characters, not keys, so Cyrillic arrives whatever the keyboard layout. A character
// outside the basic plane goes as its two UTF-16 units.
void TypeText(std::u16string_view text) {
    for (char16_t unit : text) {
        SendKey(0, unit, KEYEVENTF_UNICODE);
        SendKey(0, unit, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
    }
}

void PressKey(WORD virtualKey) {
    SendKey(virtualKey, WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)), 0);
    SendKey(virtualKey, WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP);
}

// Moves the real pointer to the window's centre, so whatever lies on top there gets the click.
void Click(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    const LONG x = (rect.left + rect.right) / 2;
    const LONG y = (rect.top + rect.bottom) / 2;
    const LONG width = GetSystemMetrics(SM_CXSCREEN);
    const LONG height = GetSystemMetrics(SM_CYSCREEN);
    // Absolute positions are in 1/65536 of the screen.
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (x * 65536 + width / 2) / width,
              (y * 65536 + height / 2) / height);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
}

// Row by row from the top, without padding, since 32-bit rows are always aligned: pixel (x, y) is
// at y * width + x.
std::vector<std::uint32_t> ScreenPixels(const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // CAPTUREBLT takes in layered windows, as the demonstrator's is.
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    // GDI may batch its calls; the copy must be finished before the bits are read directly.
    GdiFlush();
    std::vector<std::uint32_t> pixels(static_cast<std::uint32_t*>(bits),
                                      static_cast<std::uint32_t*>(bits) + width * height);
    // The copy gives the top byte no dependable value, so it is set: 0x00123456 becomes
    // 0xFF123456.
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    // A bitmap still selected cannot be deleted, and its bits go with it, hence the copy into the
    // vector first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

namespace {

// While a MessageBoxCloser lives, its boxes are expected ones.
std::atomic<int> closers = 0;

// Guards the list that the watcher thread fills and the test's thread empties.
std::mutex unexpectedMutex;
std::vector<MessageBoxCloser::Box> unexpected;

// #32770 is the system's window class for dialogs, message boxes among them.
bool IsShownDialog(HWND hwnd) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    return std::wstring(name) == L"#32770" && IsWindowVisible(hwnd);
}

// A dialog's title, and the texts of its static controls (a message box's text is one).
MessageBoxCloser::Box ReadDialog(HWND dialog) {
    wchar_t title[256] = {};
    GetWindowTextW(dialog, title, 256);
    MessageBoxCloser::Box box{title, {}};
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t name[16] = {};
            wchar_t text[1024] = {};
            GetClassNameW(child, name, 16);
            GetWindowTextW(child, text, 1024);
            auto& all = reinterpret_cast<MessageBoxCloser::Box*>(data)->text;
            // Several texts are joined, "A" and "B" as "A | B"; a static without text, such as an
            // icon, adds nothing.
            if (_wcsicmp(name, L"Static") == 0 && text[0] != L'\0')
                all += (all.empty() ? L"" : L" | ") + std::wstring(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&box));
    return box;
}

// Closes it as its OK (or Cancel) button does, and waits until it is gone.
void CloseDialog(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    // Without this wait the next look would find the same box and record it twice.
    while (IsWindow(dialog) && IsWindowVisible(dialog))
        Sleep(10);
}

}  // namespace

std::string Utf8FromWide(const std::wstring& text) {
    // The first call only measures. The length is passed explicitly, so no terminator is counted,
    // and an empty text gives an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

UnexpectedBoxWatcher::UnexpectedBoxWatcher() : watcher_([this] { Watch(); }) {}

UnexpectedBoxWatcher::~UnexpectedBoxWatcher() {
    stop_ = true;
    watcher_.join();
}

void UnexpectedBoxWatcher::Watch() {
    while (!stop_) {
        HWND found = nullptr;
        if (closers == 0) {
            EnumWindows(
                [](HWND hwnd, LPARAM data) -> BOOL {
                    DWORD process = 0;
                    GetWindowThreadProcessId(hwnd, &process);
                    // EnumWindows lists the top-level windows of all processes; only this one's
                    // dialogs count.
                    if (process != GetCurrentProcessId() || !IsShownDialog(hwnd))
                        return TRUE;
                    *reinterpret_cast<HWND*>(data) = hwnd;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&found));
        }
        if (found) {
            const MessageBoxCloser::Box box = ReadDialog(found);
            {
                const std::lock_guard lock(unexpectedMutex);
                // Noted before the box is closed, so the note is there when the test's thread
                // leaves the box's loop.
                unexpected.push_back(box);
            }
            CloseDialog(found);
        }
        Sleep(10);
    }
}

bool ReportUnexpectedBoxes() {
    std::vector<MessageBoxCloser::Box> boxes;
    {
        const std::lock_guard lock(unexpectedMutex);
        // Taking the whole list reports each box once, and the failures are raised with the mutex
        // free.
        boxes.swap(unexpected);
    }
    for (const MessageBoxCloser::Box& box : boxes)
        ADD_FAILURE() << "a box the test did not expect: \"" << Utf8FromWide(box.title) << "\": \""
                      << Utf8FromWide(box.text) << '"';
    return !boxes.empty();
}

MessageBoxCloser::MessageBoxCloser()
    : thread_(GetCurrentThreadId()), watcher_([this] { Watch(); }) {
    ++closers;
}

MessageBoxCloser::~MessageBoxCloser() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Joined with the mutex released, as Watch needs it to see stop_. The count drops only
    // afterwards, when this watcher handles no more boxes.
    watcher_.join();
    --closers;
}

std::vector<MessageBoxCloser::Box> MessageBoxCloser::Boxes() const {
    const std::lock_guard lock(mutex_);
    // A copy, since the watcher may add to the list at any time.
    return boxes_;
}

void MessageBoxCloser::Watch() {
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        struct Found {
            HWND box = nullptr;
        } found;
        EnumThreadWindows(
            thread_,
            [](HWND hwnd, LPARAM data) -> BOOL {
                wchar_t name[16] = {};
                GetClassNameW(hwnd, name, 16);
                if (std::wstring(name) == L"#32770" && IsWindowVisible(hwnd)) {
                    reinterpret_cast<Found*>(data)->box = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (found.box) {
            wchar_t title[256] = {};
            wchar_t text[1024] = {};
            GetWindowTextW(found.box, title, 256);
            GetDlgItemTextW(found.box, 0xFFFF, text, 1024);  // the box's text
            Box box{title, text};
            GetWindowRect(found.box, &box.frame);
            box.owner = GetWindow(found.box, GW_OWNER);
            // The box's icon (control 20 on Windows, 1088 under Wine) against the system's error
            // (hand) icon.
            const HICON error = LoadIconW(nullptr, MAKEINTRESOURCEW(32513));
            for (const int id : {20, 1088}) {
                const HICON shown =
                    reinterpret_cast<HICON>(SendDlgItemMessageW(found.box, id, STM_GETICON, 0, 0));
                // A match under either control number is kept; a missing icon never counts as one.
                box.errorIcon = box.errorIcon || (shown && shown == error);
            }
            {
                const std::lock_guard lock(mutex_);
                // Recorded before closing, so a test that sees the box's handler return finds it
                // in Boxes().
                boxes_.push_back(box);
            }
            // As its OK button does; then wait until it is gone.
            PostMessageW(found.box, WM_COMMAND, IDOK, 0);
            while (IsWindow(found.box) && IsWindowVisible(found.box))
                Sleep(10);
        }
        Sleep(10);
    }
}

// A window without an accessible object gives found = false. A property that cannot be read keeps
// its default, without affecting the others.
Accessible ReadAccessible(HWND hwnd) {
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)com;
    Accessible read;
    IAccessible* object = nullptr;
    const HRESULT got = AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_IAccessible,
                                                   reinterpret_cast<void**>(&object));
    if (FAILED(got) || !object)
        return read;
    read.found = true;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK && text)
        read.name = text;
    SysFreeString(text);
    text = nullptr;
    if (object->get_accDescription(self, &text) == S_OK && text)
        read.description = text;
    SysFreeString(text);
    if (object->get_accValue(self, &text) == S_OK && text)
        read.value = text;
    SysFreeString(text);
    text = nullptr;
    VARIANT role;
    VariantInit(&role);
    // A role may also come as a string; only the numeric form is taken.
    if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4)
        read.role = role.lVal;
    VARIANT state;
    VariantInit(&state);
    if (object->get_accState(self, &state) == S_OK && state.vt == VT_I4)
        read.state = state.lVal;
    object->Release();
    return read;
}

// A file that cannot be opened gives the same empty result as an empty file.
std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    DWORD got = 0;
    // A successful read of 0 bytes is the end: 150000 bytes come as 65536, 65536 and 18928, then
    // 0.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    return bytes;
}

// The current directory belongs to the whole process, so files written under relative names land
// here. A name already taken moves the counter on to the next.
InTemporaryDirectory::InTemporaryDirectory() {
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    previous_ = current;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    static int counter = 0;
    for (;;) {
        path_ = std::wstring(temp) + L"tamrin-gui-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(++counter);
        if (CreateDirectoryW(path_.c_str(), nullptr))
            break;
    }
    SetCurrentDirectoryW(path_.c_str());
}

InTemporaryDirectory::~InTemporaryDirectory() {
    // Left first, because Windows does not remove a directory that is a process's current one. It
    // must also be empty, hence the deletions.
    SetCurrentDirectoryW(previous_.c_str());
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path_ + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..")
                DeleteFileW((path_ + L"\\" + name).c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(path_.c_str());
}

}  // namespace tamrin::windows::test
