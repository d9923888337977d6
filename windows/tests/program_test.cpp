// Tamrin.exe itself, in a process of its own, as a user meets it: started, typed into and
// clicked with the system's input, and judged by the screen, its files and its windows as any
// other program sees them. Nothing of it runs in this process.

#include "gui_driver.h"
#include "reference_runs.h"
#include "wide_text.h"

#include "win32.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tamrin::windows::test {
namespace {

// Long enough for a whole run under Wine on a loaded machine (about 5 s on a quiet one).
constexpr DWORD kRunMs = 180'000;

// 96-dpi places, as the window was designed.
struct Place {
    int left, top, width, height;
};
constexpr Place kButton1At96{8, 168, 65, 25};
constexpr Place kEdit1At96{8, 120, 65, 21};
constexpr Place kPanel1At96{744, 0, 265, 737};
constexpr Place kCheckBoxAt96{8, 144, 65, 17};
constexpr Place kButton2At96{8, 88, 65, 25};

TColor ColorOf(COLORREF color) {
    return TColor((color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF));
}

int AtDpi(int at96, int dpi) {
    return (at96 * dpi + 48) / 96;  // rounded half up, as lengths on the screen are
}

// The program's path, in Wine's spelling of the Unix one TAMRIN_DEMONSTRATOR names.
std::wstring ProgramPath() {
    const char* unix = std::getenv("TAMRIN_DEMONSTRATOR");
    if (!unix || !*unix)
        return {};
    std::wstring path = L"Z:" + WideFromUtf8(unix);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// The window of a class among a process's top-level ones, or a child of a window with that
// class and caption (nullptr: any caption).
HWND FindTopLevel(DWORD process, const wchar_t* windowClass) {
    struct Search {
        DWORD process;
        const wchar_t* windowClass;
        HWND found = nullptr;
    } search{process, windowClass};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (owner == s->process && _wcsicmp(name, s->windowClass) == 0 &&
                IsWindowVisible(hwnd)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindChild(HWND parent, const wchar_t* windowClass, const wchar_t* caption) {
    struct Search {
        const wchar_t* windowClass;
        const wchar_t* caption;
        HWND found = nullptr;
    } search{windowClass, caption};
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            wchar_t text[64] = {};
            GetWindowTextW(hwnd, text, 64);
            if (_wcsicmp(name, s->windowClass) == 0 &&
                (!s->caption || wcscmp(text, s->caption) == 0)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Where a child lies in its parent's client area.
RECT PlaceIn(HWND control, HWND parent) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The control of another process's window that has the keyboard's focus.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

void PressShiftTab() {
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_SHIFT, VK_TAB, VK_TAB, VK_SHIFT};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.wScan = WORD(MapVirtualKeyW(codes[i], MAPVK_VK_TO_VSC));
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof keys[0]);
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        const std::wstring program = ProgramPath();
        ASSERT_FALSE(program.empty()) << "TAMRIN_DEMONSTRATOR names no Tamrin.exe";
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, dir.Path().c_str(), &startup, &process_))
            << "cannot start " << Utf8(program);
        ASSERT_TRUE(PumpUntil([&] {
            window = FindTopLevel(process_.dwProcessId, L"TamrinForm");
            return window && IsZoomed(window);
        })) << "no maximised window";
        button1 = FindChild(window, L"Button", L"Start");
        edit1 = FindChild(window, L"Edit", nullptr);
        panel1 = FindChild(window, L"TamrinPanel", nullptr);
        memo = panel1 ? FindChild(panel1, L"Edit", nullptr) : nullptr;
        checkBox = FindChild(window, L"Button", L"\u0421\u0442\u0438\u0440\u0430\u0442\u044c");
        button2 = FindChild(window, L"Button", L"Button2");
        ASSERT_TRUE(button1 && edit1 && panel1 && memo && checkBox && button2)
            << "a control is missing";
        // Up when its field has the focus, as the program starts.
        ASSERT_TRUE(PumpUntil([&] { return FocusOf(window) == edit1; }));
        SetForegroundWindow(window);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window; }));
    }

    void TearDown() override {
        if (!process_.hProcess)
            return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            // As a user ends it: its exit button.
            Click(button2);
            if (WaitForSingleObject(process_.hProcess, kInputMs) == WAIT_TIMEOUT) {
                ADD_FAILURE() << "the exit button did not end the program";
                TerminateProcess(process_.hProcess, 1);
                WaitForSingleObject(process_.hProcess, INFINITE);
            }
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    static std::string Utf8(const std::wstring& text) {
        std::string out;
        for (wchar_t unit : text)
            out += unit < 0x80 ? char(unit) : '?';
        return out;
    }

    bool Running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    // The window's client area left of the panel and right of the controls: where the figure
    // is drawn, in screen coordinates.
    RECT FigureArea() const {
        RECT controls = PlaceIn(button1, window);
        RECT panel = PlaceIn(panel1, window);
        RECT area{controls.right + 4, 0, panel.left - 4, panel.bottom};
        MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
        return area;
    }

    bool PictureWritten(const std::wstring& name) const {
        return GetFileAttributesW((dir.Path() + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // The field's text as the program has it.
    std::u16string FieldText() const {
        wchar_t text[256] = {};
        SendMessageW(edit1, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
        return std::u16string(reinterpret_cast<const char16_t*>(text));
    }

    // Clicks the (empty) field and types the text into it; false if the text did not reach it.
    // Right after the program's start Wine may hand the first keys to no window although the
    // field has the focus: when none arrived, the text is typed again.
    bool TypeIntoField(std::u16string_view text) {
        for (int attempt = 0; attempt < 3 && FieldText().empty(); ++attempt) {
            Click(edit1);
            if (!PumpUntil([&] { return FocusOf(window) == edit1; }))
                return false;
            TypeText(text);
            if (PumpUntil([&] { return FieldText() == text; }, 10'000))
                return true;
        }
        return FieldText() == text;
    }

    // The text typed into the field, and Enter.
    bool Start(std::u16string_view text) {
        if (!TypeIntoField(text))
            return false;
        PressKey(VK_RETURN);
        return true;
    }

    // Starts a run of "0,5", does end once the run shows its progress, and expects the program
    // to end only after the whole run and its picture.
    void EndDuringARun(const std::function<void()>& end);

    InTemporaryDirectory dir;
    PROCESS_INFORMATION process_{};
    HWND window = nullptr, button1 = nullptr, edit1 = nullptr, panel1 = nullptr, memo = nullptr,
         checkBox = nullptr, button2 = nullptr;
};

// The run is seen on the screen while it goes: the figure changes again and again before the
// run's picture is written.
TEST_F(ProgramTest, ARunShowsAsItGoes) {
    const RECT area = FigureArea();
    std::vector<std::uint32_t> last = ScreenPixels(area);
    ASSERT_TRUE(Start(u"0,5")) << "the keys went elsewhere";
    int changes = 0;
    bool writtenFirst = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (PictureWritten(L"F_0,5.bmp"))
                return writtenFirst = true;
            std::vector<std::uint32_t> now = ScreenPixels(area);
            if (now != last) {
                ++changes;
                last = std::move(now);
            }
            return changes >= 3;
        },
        kRunMs));
    EXPECT_FALSE(writtenFirst) << "the screen changed " << changes
                               << " times before the run's end: no frames were shown";
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return PictureWritten(L"F_0,5.bmp"); }, kRunMs));
}

// Keys typed during a run are handled during it: a new text and Enter, queued behind the Enter
// that started the run, start a nested run inside it, after which the outer one ends at once;
// both write the picture of the field's text as it is then, and the first text's picture is
// never written.
TEST_F(ProgramTest, KeysDuringARunAreHandledAtOnce) {
    ASSERT_TRUE(TypeIntoField(u"0,5")) << "the keys went elsewhere";
    PressKey(VK_RETURN);
    for (int i = 0; i < 3; ++i)
        PressKey(VK_BACK);
    TypeText(u"0,3");
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil(
        [&] { return PictureWritten(L"F_0,3.bmp") || PictureWritten(L"F_0,5.bmp"); }, kRunMs));
    EXPECT_FALSE(PictureWritten(L"F_0,5.bmp"))
        << "the run ended before the keys typed during it were handled";
    EXPECT_TRUE(PictureWritten(L"F_0,3.bmp"));
}

// Ending the program during a run, with its exit button or by closing its window: the run goes
// on to its end on its window and writes its picture, the desktop's byte for byte, and only
// then does the program end.
void ProgramTest::EndDuringARun(const std::function<void()>& end) {
    const std::optional<ProbedSizes> sizes = ReadProbedSizes();
    ASSERT_TRUE(sizes) << "no probed sizes in TAMRIN_WINDOWS_REFERENCE: run it through "
                          "windows/tests/run_gui_tests.sh (ctest -R WindowsGui)";
    RECT frame;
    GetWindowRect(window, &frame);
    ASSERT_EQ(frame.right - frame.left, sizes->demonstratorWidth);
    ASSERT_EQ(frame.bottom - frame.top, sizes->demonstratorHeight);
    const std::vector<std::uint8_t> expected = ReferenceFile("comma", L"F_0,5.bmp");
    ASSERT_FALSE(expected.empty()) << "no reference picture";

    ASSERT_TRUE(Start(u"0,5")) << "the keys went elsewhere";
    const std::wstring going =
        L"\u0418\u0434\u0451\u0442 "
        L"\u043f\u043e\u0441\u0442\u0440\u043e\u0435\u043d\u0438\u0435: ";
    ASSERT_TRUE(PumpUntil(
        [&] {
            return ReadAccessible(window).description.rfind(going, 0) == 0 ||
                   PictureWritten(L"F_0,5.bmp");
        },
        kRunMs));
    ASSERT_FALSE(PictureWritten(L"F_0,5.bmp")) << "the run ended before it could be ended";
    end();
    // The window the run draws on lives until the run has written its picture.
    bool windowGoneFirst = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (PictureWritten(L"F_0,5.bmp"))
                return true;
            return windowGoneFirst = !IsWindow(window) && !PictureWritten(L"F_0,5.bmp");
        },
        kRunMs));
    EXPECT_FALSE(windowGoneFirst) << "the window was destroyed before the run's end";
    ASSERT_EQ(WaitForSingleObject(process_.hProcess, kRunMs), WAIT_OBJECT_0)
        << "the program did not end";
    DWORD status = 1;
    GetExitCodeProcess(process_.hProcess, &status);
    EXPECT_EQ(status, 0u);
    const std::vector<std::uint8_t> written = ReadFileBytes(dir.Path() + L"\\F_0,5.bmp");
    ASSERT_FALSE(written.empty()) << "no picture written: the run did not go on to its end";
    EXPECT_TRUE(written == expected) << "the picture is not the whole run's";
}

TEST_F(ProgramTest, TheExitButtonDuringARunEndsTheProgramAfterTheRunAndItsPicture) {
    EndDuringARun([&] { Click(button2); });
}

TEST_F(ProgramTest, ClosingTheWindowDuringARunEndsTheProgramAfterTheRunAndItsPicture) {
    EndDuringARun([&] { PostMessageW(window, WM_CLOSE, 0, 0); });
}

// A DPI change the system sends places the controls at the new scale: the 96-dpi places times
// 144/96.
TEST_F(ProgramTest, ADpiChangePlacesTheControlsAtTheNewScale) {
    constexpr int kDpi = 144;
    SendMessageW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(kDpi, kDpi), 0);
    struct Expected {
        HWND control;
        HWND parent;
        Place at96;
        const char* name;
    };
    for (const Expected& e : {Expected{button1, window, kButton1At96, "Start"},
                              Expected{edit1, window, kEdit1At96, "field"},
                              Expected{panel1, window, kPanel1At96, "panel"},
                              Expected{checkBox, window, kCheckBoxAt96, "check box"},
                              Expected{button2, window, kButton2At96, "Button2"}}) {
        SCOPED_TRACE(e.name);
        const RECT rect = PlaceIn(e.control, e.parent);
        EXPECT_EQ(rect.left, AtDpi(e.at96.left, kDpi));
        EXPECT_EQ(rect.top, AtDpi(e.at96.top, kDpi));
        EXPECT_EQ(rect.bottom - rect.top, AtDpi(e.at96.height, kDpi));
        // The check box may be wider, for its whole caption.
        if (e.control == checkBox)
            EXPECT_GE(rect.right - rect.left, AtDpi(e.at96.width, kDpi));
        else
            EXPECT_EQ(rect.right - rect.left, AtDpi(e.at96.width, kDpi));
    }
}

// Tab and Shift+Tab go along the tab order, both ways, through every control; Space works the
// check box.
TEST_F(ProgramTest, TheKeyboardReachesEveryControlBothWays) {
    const HWND order[] = {button1, edit1, memo, checkBox, button2};
    // From the field forwards, round to it again.
    for (int step = 1; step <= 5; ++step) {
        PressKey(VK_TAB);
        const HWND expected = order[(1 + step) % 5];
        ASSERT_TRUE(PumpUntil([&] { return FocusOf(window) == expected; })) << "Tab " << step;
    }
    for (int step = 1; step <= 5; ++step) {
        PressShiftTab();
        const HWND expected = order[(1 + 5 - step) % 5];
        ASSERT_TRUE(PumpUntil([&] { return FocusOf(window) == expected; })) << "Shift+Tab " << step;
    }
    // Two back from the field: the check box.
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return FocusOf(window) == checkBox; }));
    PressKey(VK_SPACE);
    EXPECT_TRUE(
        PumpUntil([&] { return SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
}

// The panel shows the raised outer and sunken inner bevel the system draws.
TEST_F(ProgramTest, ThePanelHasItsThreeDimensionalEdge) {
    RECT panel;
    GetWindowRect(panel1, &panel);
    const int width = panel.right - panel.left, height = panel.bottom - panel.top;
    // The system's own drawing of that edge on the button face, at the panel's size.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(memory, &all, BDR_RAISEDOUTER | BDR_SUNKENINNER, BF_RECT);
    GdiFlush();
    std::vector<std::uint32_t> expected(static_cast<std::uint32_t*>(bits),
                                        static_cast<std::uint32_t*>(bits) + width * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // The edge: two pixels round the panel, away from the memo inside; and it is an edge, not
    // all button face.
    const TColor face = ColorOf(GetSysColor(COLOR_BTNFACE));
    long faceInEdge = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
                faceInEdge +=
                    PixelBuffer::Decode(
                        expected[std::size_t(y) * std::size_t(width) + std::size_t(x)]) == face;
    EXPECT_EQ(faceInEdge, 0) << "the system's bevel is no bevel here";
    long differing = 0, edge = 0;
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<std::uint32_t> shown = ScreenPixels(panel);
        differing = edge = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (x >= 2 && y >= 2 && x < width - 2 && y < height - 2)
                    continue;
                ++edge;
                const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
                differing += PixelBuffer::Decode(shown[i]) != PixelBuffer::Decode(expected[i]);
            }
        return differing == 0;
    })) << differing
        << " of the edge's " << edge << " pixels are not the system's bevel";
}

// The figure's changes a screen reader hears of, from the program's process.
int g_figureChanges = 0;
HWND g_figure = nullptr;
void CALLBACK CountFigureChange(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                                DWORD) {
    if (hwnd == g_figure && object == OBJID_CLIENT && child == CHILDID_SELF)
        ++g_figureChanges;
}

// What a screen reader in another process is told: each control's name says what it does (the
// captions stay), its role what it is; the explanation reads as text; the figure says what it
// shows and, during a run, how far the run has gone, and is announced at the run's start and
// end only.
TEST_F(ProgramTest, AScreenReaderIsToldWhatEachControlDoes) {
    struct Expected {
        HWND control;
        const char* name;
        long role;
    };
    for (const Expected& e : {
             Expected{button1, "Начать построение", ROLE_SYSTEM_PUSHBUTTON},
             Expected{edit1,
                      "Расстояние от центра окружности до второго фокуса эллипса, от -0,999 до "
                      "0,999",
                      ROLE_SYSTEM_TEXT},
             Expected{memo, "Пояснение", ROLE_SYSTEM_TEXT},
             Expected{checkBox, "Стирать прежний треугольник", ROLE_SYSTEM_CHECKBUTTON},
             Expected{button2, "Закрыть программу", ROLE_SYSTEM_PUSHBUTTON},
         }) {
        SCOPED_TRACE(e.name);
        const Accessible read = ReadAccessible(e.control);
        ASSERT_TRUE(read.found) << "no accessible object";
        EXPECT_EQ(read.name, WideFromUtf8(e.name));
        EXPECT_EQ(read.role, e.role);
    }
    wchar_t caption[64] = {};
    GetWindowTextW(button2, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Button2");
    const Accessible explanation = ReadAccessible(memo);
    EXPECT_NE(
        explanation.value.find(L"\u0432\u043f\u0438\u0441\u0430\u043d \u0432 "
                               L"\u043e\u043a\u0440\u0443\u0436\u043d\u043e\u0441\u0442\u044c "
                               L"\u042d\u0439\u043b\u0435\u0440\u0430."),
        std::wstring::npos)
        << "the explanation does not read to its end";
    EXPECT_TRUE(ReadAccessible(checkBox).state & STATE_SYSTEM_CHECKED);

    const Accessible figure = ReadAccessible(window);
    ASSERT_TRUE(figure.found);
    EXPECT_EQ(figure.role, ROLE_SYSTEM_GRAPHIC);
    EXPECT_NE(figure.name.find(L"\u044d\u043b\u043b\u0438\u043f\u0441"), std::wstring::npos)
        << "the figure's name says nothing of its ellipse";

    g_figure = window;
    g_figureChanges = 0;
    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                        CountFigureChange, process_.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_TRUE(hook);
    ASSERT_TRUE(Start(u"0,5")) << "the keys went elsewhere";
    const std::wstring going =
        L"\u0418\u0434\u0451\u0442 \u043f\u043e\u0441\u0442\u0440\u043e\u0435\u043d\u0438\u0435: ";
    std::wstring during;
    ASSERT_TRUE(PumpUntil(
        [&] {
            during = ReadAccessible(window).description;
            return during.rfind(going, 0) == 0 || PictureWritten(L"F_0,5.bmp");
        },
        kRunMs));
    ASSERT_EQ(during.rfind(going, 0), 0u) << "the run's progress was never told";
    const int percent = std::stoi(during.substr(going.size()));
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    EXPECT_EQ(during.substr(during.size() - 2), L" %");
    const int atStart = g_figureChanges;
    ASSERT_TRUE(PumpUntil([&] { return PictureWritten(L"F_0,5.bmp"); }, kRunMs));
    const std::wstring ended =
        L"\u041f\u043e\u0441\u0442\u0440\u043e\u0435\u043d\u0438\u0435 "
        L"\u0437\u0430\u043a\u043e\u043d\u0447\u0435\u043d\u043e";
    EXPECT_TRUE(PumpUntil([&] { return ReadAccessible(window).description == ended; }));
    EXPECT_TRUE(PumpUntil([&] { return g_figureChanges >= 4; }));
    UnhookWinEvent(hook);
    EXPECT_LE(atStart, 2) << "more than the run's start was announced while it ran";
    EXPECT_EQ(g_figureChanges, 4) << "the run's start and end, its name and description each";
}

}  // namespace
}  // namespace tamrin::windows::test
