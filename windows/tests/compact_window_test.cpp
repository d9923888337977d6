// TamrinCompact's window on Win32, driven as a user drives it, against the Linux desktop's run
// in a window of the same outer size.

#include "compact_form.h"
#include "texts.h"
#include "wide_text.h"
#include "window_fixture.h"

#include <oleacc.h>

namespace tamrin::windows::test {
namespace {

// Frames of one undisturbed run; the click test below counts runs in multiples of it.
constexpr int kFullRun = 6284;

using CompactWindowTest = WindowTest<compact::TFrmMain>;

// The parts build on each other: the window's look, one run against the desktop's, then two runs
// back to back. The text typed before the first run stays in the field for the later ones.
TEST_F(CompactWindowTest, APlainMaximisedWindowWhoseRunIsTheDesktopsAndCannotBeInterrupted) {
    ASSERT_TRUE(ShowAndActivate(sizes.compactOuterWidth, sizes.compactOuterHeight, form->Edit1));
    const HWND window = form->Handle();
    EXPECT_TRUE(IsZoomed(window));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    EXPECT_EQ(std::wstring(caption), WideFromUtf8(kWindowCaption));
    wchar_t text[8] = {};
    GetWindowTextW(form->Button1, text, 8);
    EXPECT_EQ(std::wstring(text), L"V");
    RECT rect;
    GetWindowRect(form->Button1, &rect);
    // Two points make the RECT's corners, turned from screen to client coordinates. The expected
    // places are for 96 dpi, so at 144 dpi a left edge of 984 becomes 1476.
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, AtScreenDpi(984));
    EXPECT_EQ(rect.right - rect.left, AtScreenDpi(25));
    GetWindowRect(form->Edit1, &rect);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, AtScreenDpi(856));
    EXPECT_EQ(rect.right - rect.left, AtScreenDpi(121));
    EXPECT_EQ(form->Framebuffer().Pixel(0, 0), sizes.buttonFace);

    TypeText(u"0,5");
    // Enter in the field does nothing.
    PressKey(VK_RETURN);
    // The keys are only queued until messages are pumped; three characters mean that "0,5" has
    // arrived.
    ASSERT_TRUE(PumpUntil([&] { return GetWindowTextLengthW(form->Edit1) == 3; }));
    EXPECT_EQ(frames, 0);

    const int width = sizes.compactOuterWidth;
    const int height = sizes.compactOuterHeight;
    // Set before the click, because the comparison has to happen while the run is still drawing.
    // No colour is given as see-through, unlike the demonstrator's olive, since this window is not
    // layered.
    At(2000, [&] {
        EXPECT_EQ(DifferingPixels("compact", L"frame-2000.rgba", form->Framebuffer(), width, height,
                                  std::nullopt),
                  0)
            << "frame 2000 differs from the desktop's";
    });
    Click(form->Button1);
    ASSERT_TRUE(AwaitRunEnd());
    EXPECT_EQ(frames, ReferenceFrames("compact"));
    EXPECT_EQ(
        DifferingPixels("compact", L"end.rgba", form->Framebuffer(), width, height, std::nullopt),
        0)
        << "the end of the run differs from the desktop's";

    // The screen shows it, outside the controls.
    RECT client;
    GetClientRect(window, &client);
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    RECT button, edit;
    GetWindowRect(form->Button1, &button);
    GetWindowRect(form->Edit1, &edit);
    // Framebuffer pixel (x, y) lies at the client area's screen corner plus (x, y). The controls
    // draw over it and are left out; the first other pixel that differs ends the look.
    const auto shown = [&] {
        const std::vector<std::uint32_t> pixels = ScreenPixels(client);
        const PixelGrid& drawn = form->Framebuffer();
        for (int y = 0; y < drawn.Height(); ++y)
            for (int x = 0; x < drawn.Width(); ++x) {
                const POINT point{client.left + x, client.top + y};
                if (PtInRect(&button, point) || PtInRect(&edit, point))
                    continue;
                if (PixelBuffer::Decode(
                        pixels[std::size_t(y) * std::size_t(drawn.Width()) + std::size_t(x)]) !=
                    drawn.Pixel(x, y))
                    return false;
            }
        return true;
    };
    // Polled, as the screen can show the last frame later than the framebuffer holds it.
    EXPECT_TRUE(PumpUntil(shown, 60'000));

    // A click during a run waits for its end, then starts exactly one more.
    frames = 0;
    // The second click is injected at frame 300 of the first run, so it is already queued when
    // that run ends.
    At(300, [&] { Click(form->Button1); });
    Click(form->Button1);
    // The handler depth is also 0 before the first run and may be between the two. More than 6284
    // frames proves that the second has begun, and depth 0 then that it has ended.
    ASSERT_TRUE(
        PumpUntil([&] { return Application().HandlerDepth() == 0 && frames > kFullRun; }, kHangMs));
    EXPECT_EQ(frames, 2 * kFullRun);
    // Nothing else is waiting: no third run comes.
    EXPECT_TRUE(PumpUntil([] { return GetQueueStatus(QS_ALLINPUT) == 0; }));
    EXPECT_EQ(frames, 2 * kFullRun);
}

// A screen reader is told what the button and the field do; the captions stay.
TEST_F(CompactWindowTest, AScreenReaderIsToldWhatTheControlsDo) {
    const Accessible button = ReadAccessible(form->Button1);
    ASSERT_TRUE(button.found);
    // The name differs from the caption "V", so it cannot simply be the button's window text.
    EXPECT_EQ(button.name,
              L"\u041d\u0430\u0447\u0430\u0442\u044c "
              L"\u043f\u043e\u0441\u0442\u0440\u043e\u0435\u043d\u0438\u0435");
    EXPECT_EQ(button.role, ROLE_SYSTEM_PUSHBUTTON);
    const Accessible field = ReadAccessible(form->Edit1);
    ASSERT_TRUE(field.found);
    // Only the range is looked for, which leaves the rest of the wording free to change.
    EXPECT_NE(field.name.find(L"-0,999 \u0434\u043e 0,999"), std::wstring::npos) << "no range";
    EXPECT_EQ(field.role, ROLE_SYSTEM_TEXT);
    wchar_t caption[8] = {};
    GetWindowTextW(form->Button1, caption, 8);
    EXPECT_EQ(std::wstring(caption), L"V");
}

}  // namespace
}  // namespace tamrin::windows::test
