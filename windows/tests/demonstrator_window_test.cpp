// Tamrin's window on Win32, driven as a user drives it, against the Linux desktop's runs.

#include "demonstrator_form.h"
#include "figure.h"
#include "picture_file_name.h"
#include "texts.h"
#include "wide_text.h"
#include "window_fixture.h"

#include <gtest/gtest-spi.h>

#include <algorithm>

namespace tamrin::windows::test {
namespace {

// Frames of a run that nothing stops; a run ended by Esc must stay below it.
constexpr int kFullRun = 6284;

class DemonstratorWindowTest : public WindowTest<demonstrator::TFrmMain> {
protected:
    bool Show() {
        return ShowAndActivate(sizes.demonstratorWidth, sizes.demonstratorHeight, form->Edit1);
    }

    // Types the text into the (focused, empty) field and presses Enter, once the field shows
    // it: under load the keys can take long to arrive, and Enter must not overtake them.
    void Start(const std::string& text) {
        const std::wstring typed = WideFromUtf8(text);
        TypeText(U16FromWide(typed));
        EXPECT_TRUE(PumpUntil([&] {
            const std::wstring shown = FieldText();
            return shown.size() >= typed.size() &&
                   shown.compare(shown.size() - typed.size(), typed.size(), typed) == 0;
        })) << "the field shows \""
            << Utf8FromWide(FieldText()) << "\", not the typed \"" << text << '"';
        PressKey(VK_RETURN);
    }

    std::wstring FieldText() const {
        std::wstring text(std::size_t(GetWindowTextLengthW(form->Edit1)) + 1, L'\0');
        text.resize(std::size_t(GetWindowTextW(form->Edit1, text.data(), int(text.size()))));
        return text;
    }

    // The picture the run wrote against the Linux desktop's, byte for byte.
    void ExpectPictureOf(const std::string& run, const std::string& text) {
        // The text 0,5 gives F_0,5.bmp, both for the reference and for the written file, which is
        // looked for in the current directory.
        const std::wstring name = L"F_" + WideFromUtf8(text) + L".bmp";
        const std::vector<std::uint8_t> expected = ReferenceFile(run, name);
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_FALSE(expected.empty()) << "no reference picture for " << run;
        const std::vector<std::uint8_t> written = ReadFileBytes(name);
        ASSERT_FALSE(written.empty()) << "no picture written";
        // Only for the failure message: every mismatch in the common length is counted, and the
        // index is kept for the first alone. Mismatches at 60 and 75 give 2 and 60. The verdict
        // comes from comparing the whole vectors, so a difference in length fails too.
        std::size_t differing = 0, first = 0;
        for (std::size_t i = 0; i < std::min(written.size(), expected.size()); ++i)
            if (written[i] != expected[i] && differing++ == 0)
                first = i;
        EXPECT_TRUE(written == expected)
            << "the picture differs from the desktop's: " << written.size() << " bytes against "
            << expected.size() << ", " << differing << " differ, the first at " << first;
    }

    // The framebuffer now against the case's at that frame.
    void ExpectFramebufferOf(const std::string& run, int frame) {
        EXPECT_EQ(
            DifferingPixels(run, L"frame-" + std::to_wstring(frame) + L".rgba", form->Framebuffer(),
                            sizes.demonstratorWidth, sizes.demonstratorHeight, clOlive),
            0)
            << "pixels differing from the desktop's frame " << frame;
    }

    // What the screen shows over the window, outside its controls: the framebuffer, and through
    // the olive pixels what lies below (the backdrop).
    long ScreenDifferences(TColor below) {
        // The client area is taken to start at the screen's origin, as it does for a borderless
        // window maximised on the primary screen. Client and screen coordinates are then the same,
        // and the control rectangles need no mapping.
        const RECT screen{0, 0, form->ClientWidth(), form->ClientHeight()};
        const std::vector<std::uint32_t> shown = ScreenPixels(screen);
        std::vector<RECT> controls;
        // The memo is left out because it lies inside Panel1, whose rectangle already covers it.
        for (HWND control :
             {form->Button1, form->Edit1, form->Panel1, form->CheckBox, form->Button2}) {
            RECT rect;
            GetWindowRect(control, &rect);
            controls.push_back(rect);
        }
        long differing = 0;
        const PixelGrid& pixels = form->Framebuffer();
        for (int y = 0; y < pixels.Height(); ++y) {
            for (int x = 0; x < pixels.Width(); ++x) {
                const POINT point{x, y};
                if (std::any_of(controls.begin(), controls.end(),
                                [&](const RECT& rect) { return PtInRect(&rect, point); }))
                    continue;
                const TColor drawn = pixels.Pixel(x, y);
                // Olive is the window's colour key, so such a pixel must show the colour below;
                // any other must show itself.
                const TColor expected = drawn == clOlive ? below : drawn;
                if (PixelBuffer::Decode(
                        shown[std::size_t(y) * std::size_t(pixels.Width()) + std::size_t(x)]) !=
                    expected)
                    ++differing;
            }
        }
        return differing;
    }

    // Lives as long as the fixture of one test, so no test sees the pictures of another.
    InTemporaryDirectory dir;
};

TEST_F(DemonstratorWindowTest, ABorderlessSeeThroughMaximisedWindowWithItsControls) {
    ASSERT_TRUE(Show());
    const HWND window = form->Handle();
    EXPECT_TRUE(IsZoomed(window));
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    COLORREF key = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window, &key, nullptr, &flags));
    EXPECT_EQ(flags, DWORD(LWA_COLORKEY));
    EXPECT_EQ(key, COLORREF(0x00008080)) << "olive, 128 128 0";

    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    EXPECT_EQ(std::wstring(caption), WideFromUtf8(kWindowCaption));

    struct Expected {
        HWND control;
        HWND parent;
        const wchar_t* windowClass;
        const char* text;
        RECT place;  // at 96 dpi
    };
    const Expected controls[] = {
        {form->Button1, window, L"Button", "Start", {8, 168, 73, 193}},
        {form->Edit1, window, L"Edit", "", {8, 120, 73, 141}},
        {form->Panel1, window, nullptr, "", {744, 0, 1009, 737}},
        {form->Memo, form->Panel1, L"Edit", nullptr, {8, 8, 257, 729}},
        {form->CheckBox, window, L"Button", "Стирать", {8, 144, 73, 161}},
        {form->Button2, window, L"Button", "Button2", {8, 88, 73, 113}},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.text ? expected.text : "Memo");
        EXPECT_EQ(GetParent(expected.control), expected.parent);
        if (expected.windowClass) {
            wchar_t name[32] = {};
            GetClassNameW(expected.control, name, 32);
            EXPECT_EQ(_wcsicmp(name, expected.windowClass), 0);
        }
        if (expected.text) {
            wchar_t text[64] = {};
            GetWindowTextW(expected.control, text, 64);
            EXPECT_EQ(std::wstring(text), WideFromUtf8(expected.text));
        }
        RECT rect;
        GetWindowRect(expected.control, &rect);
        MapWindowPoints(HWND_DESKTOP, expected.parent, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, AtScreenDpi(expected.place.left));
        EXPECT_EQ(rect.top, AtScreenDpi(expected.place.top));
        EXPECT_EQ(rect.bottom, AtScreenDpi(expected.place.bottom));
        // The check box may grow to the right for its caption.
        if (expected.control == form->CheckBox)
            EXPECT_GE(rect.right, AtScreenDpi(expected.place.right));
        else
            EXPECT_EQ(rect.right, AtScreenDpi(expected.place.right));
    }
    EXPECT_EQ(SendMessageW(form->CheckBox, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetFocus(), form->Edit1);

    // The memo: the explanation, editable, wrapped, no scroll bars, bold blue Arial 15 px.
    std::wstring memo(std::size_t(GetWindowTextLengthW(form->Memo)) + 1, L'\0');
    memo.resize(std::size_t(GetWindowTextW(form->Memo, memo.data(), int(memo.size()))));
    EXPECT_EQ(memo, WideFromU16(DemonstratorProgram::Explanation()));
    const LONG_PTR memoStyle = GetWindowLongPtrW(form->Memo, GWL_STYLE);
    EXPECT_TRUE(memoStyle & ES_MULTILINE);
    EXPECT_FALSE(memoStyle & (ES_READONLY | ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL));
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->Memo, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"Arial");
    EXPECT_EQ(font.lfHeight, -AtScreenDpi(15));
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    HDC dc = GetDC(form->Memo);
    SendMessageW(form->Panel1, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(form->Memo));
    EXPECT_EQ(FromColorRef(GetTextColor(dc)), clBlue);
    EXPECT_EQ(FromColorRef(GetBkColor(dc)), clYellow);
    ReleaseDC(form->Memo, dc);

    // The whole explanation shows: its last line lies inside the memo, unscrolled, and the
    // screen has the memo's blue ink there.
    EXPECT_EQ(SendMessageW(form->Memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    const LRESULT last = SendMessageW(form->Memo, EM_POSFROMCHAR, WPARAM(memo.size() - 1), 0);
    const int lastTop = short(HIWORD(last));
    TEXTMETRICW metrics{};
    dc = GetDC(form->Memo);
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(form->Memo, WM_GETFONT, 0, 0)));
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, oldFont);
    ReleaseDC(form->Memo, dc);
    RECT client;
    GetClientRect(form->Memo, &client);
    ASSERT_NE(last, -1) << "the last character has no place";
    EXPECT_GE(lastTop, 0);
    EXPECT_LE(lastTop + metrics.tmHeight, client.bottom)
        << "the last line is cut off: it begins at " << lastTop << " in a memo " << client.bottom
        << " high";
    RECT band{0, std::max(0, lastTop), client.right,
              std::min<LONG>(client.bottom, lastTop + metrics.tmHeight)};
    MapWindowPoints(form->Memo, HWND_DESKTOP, reinterpret_cast<POINT*>(&band), 2);
    const auto ink = [&] {
        if (band.bottom <= band.top)
            return 0L;
        const std::vector<std::uint32_t> shown = ScreenPixels(band);
        return long(std::count_if(shown.begin(), shown.end(), [](std::uint32_t pixel) {
            return PixelBuffer::Decode(pixel) == clBlue;
        }));
    };
    EXPECT_TRUE(PumpUntil([&] { return ink() >= 50; }, 60'000))
        << "no text where the last line should be: " << ink() << " blue pixels";
}

// Checks the scaling twice: at rest from the starting scale to 192 dpi, and inside a run down to
// 144.
TEST_F(DemonstratorWindowTest, ADpiChangePlacesTheControlsAndFontsAtTheNewScale) {
    ASSERT_TRUE(Show());
    RECT frame;
    GetWindowRect(form->Handle(), &frame);
    // The last parameter points to the suggested window rectangle. Passing the present one changes
    // the scale but proposes no new size. SendMessageW returns after the handling, so the checks
    // can follow at once.
    SendMessageW(form->Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192),
                 reinterpret_cast<LPARAM>(&frame));
    EXPECT_EQ(form->Dpi(), 192);
    RECT rect;
    GetWindowRect(form->Button1, &rect);
    MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&rect), 2);
    // Twice the places at 96 dpi: left 8 gives 16, top 168 gives 336, width 65 gives 130 and
    // height 25 gives 50.
    EXPECT_EQ(rect.left, 16);
    EXPECT_EQ(rect.top, 336);
    EXPECT_EQ(rect.right - rect.left, 130);
    EXPECT_EQ(rect.bottom - rect.top, 50);
    GetWindowRect(form->Panel1, &rect);
    MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&rect), 2);
    // The panel's left edge, 744 * 2.
    EXPECT_EQ(rect.left, 1488);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->Memo, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, -30);

    // During a run: the run goes on, on the same surface, and its picture is the desktop's.
    At(300, [&] {
        SendMessageW(form->Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144),
                     reinterpret_cast<LPARAM>(&frame));
    });
    Start("0,5");
    ASSERT_TRUE(AwaitRunEnd());
    EXPECT_EQ(frames, kFullRun);
    // The same reference serves the runs without a change of scale, so scaling the controls must
    // leave the drawing as it is.
    ExpectPictureOf("comma", "0,5");
    GetWindowRect(form->Button2, &rect);
    MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&rect), 2);
    // 88 * 1.5. Had the 144 been applied to the already doubled place, the result would differ.
    EXPECT_EQ(rect.top, 132);
    EXPECT_EQ(rect.bottom - rect.top, 38);  // 25 * 1.5, rounded
}

// The pictures of whole runs started by typing and Enter.
TEST_F(DemonstratorWindowTest, EveryTypedTextGivesTheDesktopsPicture) {
    // Each in a program of its own, as the desktop's were made: a picture keeps what earlier
    // runs drew outside the circle.
    for (const char* run : {"negative", "empty", "not-a-number", "point", "cyrillic"}) {
        SCOPED_TRACE(run);
        Reopen();
        ASSERT_TRUE(Show());
        // Both the text and the frame count come from the reference run, so the list above need
        // only name the runs.
        const std::string text = FindReferenceRun(run).text;
        Start(text);
        ASSERT_TRUE(AwaitRunEnd());
        EXPECT_EQ(frames, ReferenceFrames(run));
        ExpectPictureOf(run, text);
    }
}

TEST_F(DemonstratorWindowTest, ARunMidwayAndItsPictureAreTheDesktopsAndTheOliveIsSeeThrough) {
    // Something plain behind the window, to see through its olive pixels.
    constexpr TColor kBelow = 0xFF00FF;
    HBRUSH brush = CreateSolidBrush(ToColorRef(kBelow));
    WNDCLASSW backdropClass{};
    // The default procedure erases the window with the class brush, which is all the painting the
    // backdrop needs.
    backdropClass.lpfnWndProc = DefWindowProcW;
    backdropClass.hInstance = GetModuleHandleW(nullptr);
    backdropClass.hbrBackground = brush;
    backdropClass.lpszClassName = L"TamrinTestBackdrop";
    RegisterClassW(&backdropClass);
    HWND backdrop = CreateWindowExW(WS_EX_TOOLWINDOW, L"TamrinTestBackdrop", L"", WS_POPUP, 0, 0,
                                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(backdrop, SW_SHOWNOACTIVATE);
    UpdateWindow(backdrop);
    ASSERT_TRUE(Show());
    // Puts the backdrop directly behind the form. This has to follow Show, which brings the form
    // to the front, and must not activate the backdrop, or the typed text would miss the field.
    SetWindowPos(backdrop, form->Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // Presents the form once, then compares the screen again and again until the desktop has
    // caught up or a minute has passed.
    const auto screenShows = [&] {
        form->Present();
        return PumpUntil([&] { return ScreenDifferences(kBelow) == 0; }, 60'000);
    };
    EXPECT_TRUE(screenShows()) << "before the run";
    // Proves that the hook ran: if the run never came to frame 2000, the checks inside it would be
    // skipped without a failure.
    bool midway = false;
    At(2000, [&] {
        ExpectFramebufferOf("comma", 2000);
        midway = true;
        EXPECT_TRUE(screenShows()) << "at frame 2000";
    });
    Start("0,5");
    ASSERT_TRUE(AwaitRunEnd());
    EXPECT_TRUE(midway);
    EXPECT_EQ(frames, ReferenceFrames("comma"));
    ExpectPictureOf("comma", "0,5");
    // The background comes back once the handler has returned.
    EXPECT_TRUE(screenShows()) << "after the run";
    const PixelGrid& pixels = form->Framebuffer();
    // One probe where the background has the menu bar's colour and one in the corner, which must
    // still have the key colour.
    EXPECT_EQ(pixels.Pixel(pixels.Width() / 3, pixels.Height() / 2), sizes.menuBar);
    EXPECT_EQ(pixels.Pixel(0, 0), clOlive);
    DestroyWindow(backdrop);
    DeleteObject(brush);
}

// Here the size comes from the reference run, so the surface, the drawing and the picture must all
// follow the window instead of the screen.
TEST_F(DemonstratorWindowTest, AResizedWindowRunsAndWritesItsPictureAtItsNewSize) {
    ASSERT_TRUE(Show());
    const ReferenceRun& run = FindReferenceRun("resized");
    // A maximised window has to be restored before it is given a size of its own.
    ShowWindow(form->Handle(), SW_RESTORE);
    SetWindowPos(form->Handle(), nullptr, 0, 0, run.width, run.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Without a border the client area is as large as the window, so both must reach the
    // reference's width before the run may start.
    ASSERT_TRUE(PumpUntil([&] {
        return form->ClientWidth() == run.width && form->ClientHeight() == run.height &&
               form->Width() == run.width;
    }));
    // The background, at the new size, is back.
    const PixelGrid& pixels = form->Framebuffer();
    EXPECT_EQ(pixels.Pixel(0, 0), clOlive);
    EXPECT_EQ(pixels.Pixel(run.width / 2, run.height / 2), sizes.menuBar);
    // The field must have the focus again before Start types into it.
    ASSERT_TRUE(Activate(form->Handle(), form->Edit1));
    At(1000, [&] {
        EXPECT_EQ(DifferingPixels("resized", L"frame-1000.rgba", form->Framebuffer(), run.width,
                                  run.height, clOlive),
                  0);
    });
    Start(run.text);
    ASSERT_TRUE(AwaitRunEnd());
    EXPECT_EQ(frames, ReferenceFrames("resized"));
    ExpectPictureOf("resized", run.text);
}

// Two runs in one window: the first with the box clear throughout, the second with the box changed
// half-way.
TEST_F(DemonstratorWindowTest, TheEraseBoxIsReadAtEveryFrame) {
    ASSERT_TRUE(Show());
    // Cleared before the run: every triangle stays.
    Click(form->CheckBox);
    ASSERT_TRUE(PumpUntil(
        [&] { return SendMessageW(form->CheckBox, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
    // The click moved the focus to the check box; typed text would go there without this.
    ASSERT_TRUE(Activate(form->Handle(), form->Edit1));
    At(2000, [&] { ExpectFramebufferOf("no-erase", 2000); });
    Start("0,5");
    ASSERT_TRUE(AwaitRunEnd());
    EXPECT_EQ(frames, ReferenceFrames("no-erase"));

    // Checked before the run, cleared by a click at frame 1000.
    Click(form->CheckBox);
    ASSERT_TRUE(
        PumpUntil([&] { return SendMessageW(form->CheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    ASSERT_TRUE(Activate(form->Handle(), form->Edit1));
    // The counter goes on from the first run, so it is set back for the second run's total to be
    // comparable.
    frames = 0;
    // The click is only queued, so the hook pumps until the box is clear. The frames after 1000
    // then surely see the new state.
    At(1000, [&] {
        Click(form->CheckBox);
        EXPECT_TRUE(PumpUntil(
            [&] { return SendMessageW(form->CheckBox, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
    });
    At(2000, [&] { ExpectFramebufferOf("toggle", 2000); });
    // The field still holds 0,5 from the first run, so Enter alone starts the second.
    PressKey(VK_RETURN);
    ASSERT_TRUE(AwaitRunEnd());
    EXPECT_EQ(frames, ReferenceFrames("toggle"));
}

TEST_F(DemonstratorWindowTest, EscStopsTheRunWhichStillWritesItsPicture) {
    ASSERT_TRUE(Show());
    // Pumping until the stop is noted ties the key to frame 300; otherwise the frame at which the
    // run ends could vary and not match the reference.
    At(300, [&] {
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(PumpUntil([&] { return form->Run().StopRequested; }));
    });
    Start("0,5");
    ASSERT_TRUE(AwaitRunEnd());
    EXPECT_EQ(frames, ReferenceFrames("esc"));
    // Guards against a reference that was itself never stopped.
    EXPECT_LT(frames, kFullRun);
    ExpectPictureOf("esc", "0,5");
}

TEST_F(DemonstratorWindowTest, StartByClickEscFromTheStartButtonStopsButNotFromTheCheckBox) {
    ASSERT_TRUE(Show());
    TypeText(u"0,5");
    // The click leaves the focus on the button, whose Esc stops the run.
    At(300, [&] {
        EXPECT_EQ(GetFocus(), form->Button1);
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(PumpUntil([&] { return form->Run().StopRequested; }));
    });
    // The hook above is already set when this click starts the run.
    Click(form->Button1);
    ASSERT_TRUE(AwaitRunEnd());
    // The same reference as for Esc in the field: where the focus was must make no difference.
    EXPECT_EQ(frames, ReferenceFrames("esc"));
    ExpectPictureOf("esc", "0,5");

    // Tab goes along the tab order; on the check box, Esc is nobody's key.
    frames = 0;
    ASSERT_TRUE(Activate(form->Handle(), form->Edit1));
    PressKey(VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form->Memo; }));
    PressKey(VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form->CheckBox; }));
    // The earlier steps show the order field, memo, check box. Three Tabs from Start therefore go
    // to the field, the memo and then the check box.
    At(300, [&] {
        // The click on Start took the focus: back along the tab order to the check box.
        for (int i = 0; i < 3; ++i)
            PressKey(VK_TAB);
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == form->CheckBox; }));
        PressKey(VK_ESCAPE);
        // An ignored key changes nothing that could be waited for, so wait until the input queue
        // is empty instead.
        EXPECT_TRUE(PumpUntil([] { return GetQueueStatus(QS_INPUT) == 0; }));
    });
    PressKey(VK_SPACE);  // the check box's own key: erasing off
    ASSERT_TRUE(PumpUntil(
        [&] { return SendMessageW(form->CheckBox, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
    Click(form->Button1);
    ASSERT_TRUE(AwaitRunEnd());
    // The full count shows that Esc was ignored. Turning the erasing off changes what is drawn,
    // not the number of frames.
    EXPECT_EQ(frames, kFullRun);
}

TEST_F(DemonstratorWindowTest, EnterDuringARunStartsANestedRunAfterWhichTheOuterEndsAtOnce) {
    ASSERT_TRUE(Show());
    At(300, [&] {
        // A new text, typed over the old one, and Enter.
        PressKey(VK_END);
        // Three backspaces from the end remove the three characters of 0,5, because Start needs an
        // empty field.
        for (int i = 0; i < 3; ++i)
            PressKey(VK_BACK);
        Start("0,3");
        // The nested run happens inside the handling of its Enter.
        EXPECT_TRUE(PumpUntil([] { return GetQueueStatus(QS_INPUT) == 0; }));
        // Frames 0 to 300 make 301 by now. A higher count after the pumping means that the nested
        // run has drawn inside it.
        EXPECT_GT(frames, 301) << "no nested run";
    });
    // The counter spans both runs, so frame 3000 belongs to the nested one.
    At(3000, [&] { ExpectFramebufferOf("nested", 3000); });
    Start("0,5");
    ASSERT_TRUE(AwaitRunEnd());
    EXPECT_EQ(frames, ReferenceFrames("nested"));
    // 301 frames of the outer run and 6284 of the nested one, 6585 in all: the outer run adds none
    // after it resumes.
    EXPECT_EQ(frames, 301 + kFullRun);
    // The run's t is shared, and the nested run has left it past the end, so the outer run finds
    // nothing more to do.
    EXPECT_GT(form->Run().t, 6.283185307179586);
    ExpectPictureOf("nested", "0,3");
    // An empty result means there is no such file. The outer run began with 0,5 but names its
    // picture by what the field holds at its end, 0,3.
    EXPECT_TRUE(ReadFileBytes(L"F_0,5.bmp").empty()) << "the text was read again at the end";
}

// How far a run has gone, as a screen reader is told it when it asks: half way at the run's
// middle frame. (Tamrin.exe's names, roles and announcements: ProgramTest.)
TEST_F(DemonstratorWindowTest, TheFigureTellsAScreenReaderHowFarTheRunHasGone) {
    ASSERT_TRUE(Show());
    std::wstring midway;
    At(3142, [&] { midway = ReadAccessible(form->Handle()).description; });
    Start("0,5");
    ASSERT_TRUE(AwaitRunEnd());
    EXPECT_EQ(midway,
              L"\u0418\u0434\u0451\u0442 "
              L"\u043f\u043e\u0441\u0442\u0440\u043e\u0435\u043d\u0438\u0435: 50 %");
}

// The desktop's error for a name it refuses, with Windows' rule's reason (the name isolated
// from the words around it by the program's own text).
std::string Refused(std::u16string_view name) {
    return CannotCreateFileMessage(name, WhyNoPictureFileName(name, kWindowsFileNames));
}

TEST_F(DemonstratorWindowTest, ErrorsAreShownInTheApplicationsBoxAndTheProgramGoesOn) {
    ASSERT_TRUE(Show());
    const MessageBoxCloser boxes;
    struct Case {
        const char* text;
        std::string error;
        int frames;
    };
    const std::vector<std::string> nearOne = ReferenceErrors("near-one");
    ASSERT_EQ(nearOne.size(), 1u);
    const Case cases[] = {
        {"1e400", FloatingPointOverflow().what(), 0},
        {"0,9998", nearOne.front(), ReferenceFrames("near-one")},
        // Names Windows would store as another file (a stream of F_0) or refuses.
        {"0:5", Refused(u"F_0:5.bmp"), kFullRun},
        {"0?5", Refused(u"F_0?5.bmp"), kFullRun},
        {"a|b", Refused(u"F_a|b.bmp"), kFullRun},
        // A right-to-left override stays inside the name.
        {"\u202E0?5", Refused(u"F_\u202E0?5.bmp"), kFullRun},
    };
    std::size_t shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetWindowTextW(form->Edit1, L"");
        frames = 0;
        // The box that closed last gave the focus back to the window, maybe not to the field.
        ASSERT_TRUE(Activate(form->Handle(), form->Edit1));
        Start(c.text);
        ASSERT_TRUE(PumpUntil(
            [&] { return Application().HandlerDepth() == 0 && boxes.Boxes().size() > shown; },
            120'000));
        const MessageBoxCloser::Box box = boxes.Boxes().back();
        ++shown;
        EXPECT_EQ(box.title, L"Tamrin");
        EXPECT_EQ(box.text, WideFromUtf8(c.error));
        EXPECT_TRUE(box.errorIcon) << "the error icon";
        EXPECT_EQ(box.owner, form->Handle()) << "the window waits for the box";
        EXPECT_EQ(frames, c.frames);
        EXPECT_TRUE(IsWindow(form->Handle()));
    }
    {
        // Over Windows' length for a name: refused with the desktop's reason, in a box that stays
        // on the screen, the name broken into lines.
        SCOPED_TRACE("300 characters");
        SetWindowTextW(form->Edit1, L"");
        const std::u16string text(300, u'\u0439');
        TypeText(text);
        PressKey(VK_RETURN);
        ASSERT_TRUE(PumpUntil(
            [&] { return Application().HandlerDepth() == 0 && boxes.Boxes().size() > shown; },
            120'000));
        const MessageBoxCloser::Box box = boxes.Boxes().back();
        ++shown;
        std::wstring unwrapped;
        for (const wchar_t unit : box.text)
            if (unit != L'\n' && unit != L'\u2068' && unit != L'\u2069')
                unwrapped += unit;
        EXPECT_EQ(unwrapped,
                  L"Cannot create file \"F_" + WideFromU16(text) + L".bmp\". File name too long");
        EXPECT_GE(std::count(box.text.begin(), box.text.end(), L'\n'), 2) << "not wrapped";
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_GE(box.frame.left, work.left);
        EXPECT_LE(box.frame.right, work.right) << "the box is wider than the screen";
        EXPECT_LE(box.frame.bottom, work.bottom);
    }
    // Nothing was written, under any name.
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(L"*", &entry);
    int files = 0;
    if (find != INVALID_HANDLE_VALUE) {
        do
            files += entry.cFileName[0] != L'.';
        while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    EXPECT_EQ(files, 0);
}

// A box the test does not wait for ends its wait at once, as a failure that says what the box
// said, rather than leaving the test waiting behind it until its time-out.
TEST_F(DemonstratorWindowTest, AnUnexpectedBoxEndsTheWaitWithItsText) {
    ASSERT_TRUE(Show());
    testing::TestPartResultArray failures;
    bool ended = true;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        Start("1e400");  // an error box, and no run
        ended = AwaitRunEnd();
    }
    EXPECT_FALSE(ended) << "a wait for frames that never come ended as if they had";
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find(FloatingPointOverflow().what()), std::string::npos) << message;
    EXPECT_NE(message.find("\"Tamrin\""), std::string::npos) << message;
    EXPECT_TRUE(IsWindow(form->Handle()));
}

}  // namespace
}  // namespace tamrin::windows::test
