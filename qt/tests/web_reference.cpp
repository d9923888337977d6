// The desktop program as the browser tests' reference: runs Tamrin or TamrinCompact on Qt's
// offscreen platform, on a screen of the page's device size with no window frame, and writes
// what its window surface holds at chosen frames and at the end, as the page's canvas would
// hold it (RGBA, the see-through colour with alpha and colour 0). The run's picture files land
// in the output folder, written by the program itself.
//
//   tamrin_web_reference --program tamrin|compact --size WxH --out DIR
//       [--text T | --text-utf16 HEX] [--erase 0|1] [--face RRGGBB] [--face-text RRGGBB]
//       [--at FRAME:esc | FRAME:toggle | FRAME:enter:TEXT]... [--snapshot FRAME]...
//   tamrin_web_reference --program tamrin|compact --size WxH --out DIR --window-shot FILE.png
//       (no run: the shown window with its controls, as the screen would show it)
//   tamrin_web_reference --colors      (prints the offscreen platform's own system colours)
//
// Device size: with QT_SCALE_FACTOR=2 in the environment, the window is half of it in logical
// pixels, as a page at devicePixelRatio 2 is.

#include "application.h"
#include "desktop_colors.h"
#include "gui_support.h"

#include "compact_form.h"
#include "demonstrator_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tamrin::test {
namespace {

struct FrameAction {
    enum class Kind { Esc, Toggle, Enter } kind;
    std::string text;  // for Enter: the field's new text
};

struct Options {
    bool compact = false;
    int width = 0;
    int height = 0;
    std::string out;
    std::string text;
    bool erase = true;
    std::optional<TColor> face;
    std::optional<TColor> faceText;
    std::map<int, FrameAction> actions;
    std::set<int> snapshots;
    std::string windowShot;
};

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "tamrin_web_reference: %s\n", why.c_str());
    std::exit(2);
}

TColor ParseColor(const std::string& hex) {
    if (hex.size() != 6)
        Usage("a colour is RRGGBB: " + hex);
    const unsigned long value = std::stoul(hex, nullptr, 16);
    return RGB(int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF));
}

FrameAction ParseAction(const std::string& what) {
    if (what == "esc")
        return {FrameAction::Kind::Esc, {}};
    if (what == "toggle")
        return {FrameAction::Kind::Toggle, {}};
    if (what.rfind("enter:", 0) == 0)
        return {FrameAction::Kind::Enter, what.substr(6)};
    Usage("unknown action: " + what);
}

// A text no command line can carry (a NUL), as its UTF-16 code units in hex, 4 digits each.
std::string Utf16HexToUtf8(const std::string& hex) {
    if (hex.size() % 4 != 0)
        Usage("--text-utf16 takes 4 hex digits a code unit");
    QString text;
    for (std::size_t i = 0; i < hex.size(); i += 4)
        text += QChar(char16_t(std::stoul(hex.substr(i, 4), nullptr, 16)));
    return text.toStdString();
}

Options ParseOptions(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            Usage(name + " needs a value");
        const std::string value = argv[++i];
        if (name == "--program") {
            options.compact = value == "compact";
        } else if (name == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2)
                Usage("--size is WxH");
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--text") {
            options.text = value;
        } else if (name == "--text-utf16") {
            options.text = Utf16HexToUtf8(value);
        } else if (name == "--erase") {
            options.erase = value != "0";
        } else if (name == "--face") {
            options.face = ParseColor(value);
        } else if (name == "--face-text") {
            options.faceText = ParseColor(value);
        } else if (name == "--at") {
            const auto colon = value.find(':');
            if (colon == std::string::npos)
                Usage("--at is FRAME:ACTION");
            options.actions[std::stoi(value.substr(0, colon))] =
                ParseAction(value.substr(colon + 1));
        } else if (name == "--window-shot") {
            options.windowShot = value;
        } else if (name == "--snapshot") {
            options.snapshots.insert(std::stoi(value));
        } else {
            Usage("unknown option " + name);
        }
    }
    if (options.width <= 0 || options.height <= 0 || options.out.empty())
        Usage("--size and --out are required");
    return options;
}

// An offscreen screen of the device size, without frame margins, as the page's viewport is.
void UseScreenOfSize(const Options& options) {
    const std::string config = options.out + "/offscreen.json";
    std::ofstream(config) << "{ \"windowFrameMargins\": false, \"screens\": [ { \"name\": "
                             "\"page\", \"x\": 0, \"y\": 0, \"width\": "
                          << options.width << ", \"height\": " << options.height
                          << ", \"logicalDpi\": 96 } ] }\n";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
}

// The page takes clMenuBar and clBtnFace from ButtonFace and clWindowText from ButtonText.
void UsePageColors(const Options& options) {
    QPalette palette = QApplication::palette();
    if (options.face) {
        const QColor face = QColor::fromRgb(PixelBuffer::Encode(*options.face));
        palette.setColor(QPalette::Window, face);
        palette.setColor(QPalette::Button, face);
    }
    if (options.faceText)
        palette.setColor(QPalette::WindowText,
                         QColor::fromRgb(PixelBuffer::Encode(*options.faceText)));
    QApplication::setPalette(palette);
}

// The framebuffer as the page's canvas holds it after a present: RGBA, see-through pixels 0.
void WriteCanvas(const PixelBuffer& pixels, std::optional<TColor> seeThrough,
                 const std::string& path) {
    std::vector<unsigned char> rgba;
    rgba.reserve(std::size_t(pixels.Width()) * std::size_t(pixels.Height()) * 4);
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            const TColor color = pixels.Pixel(x, y);
            const std::uint32_t value = PixelBuffer::Encode(color);
            const bool clear = seeThrough && color == *seeThrough;
            rgba.push_back(clear ? 0 : std::uint8_t(value >> 16));
            rgba.push_back(clear ? 0 : std::uint8_t(value >> 8));
            rgba.push_back(clear ? 0 : std::uint8_t(value));
            rgba.push_back(clear ? 0 : 0xFF);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
}

// What a program's window offers the run: its form, the field, and how a run is started.
struct Window {
    TForm* form = nullptr;
    QLineEdit* edit = nullptr;
    QCheckBox* eraseBox = nullptr;  // none in the compact window
    std::function<void()> start;
    std::optional<TColor> seeThrough;
};

Window MakeDemonstrator(std::unique_ptr<TForm>& owner) {
    auto* form = new demonstrator::TFrmMain;
    owner.reset(form);
    return {form, form->Edit1, form->CheckBox,
            [form] {
                form->Edit1->setFocus();
                PostKey(*form, Qt::Key_Return);
            },
            clOlive};
}

Window MakeCompact(std::unique_ptr<TForm>& owner) {
    auto* form = new compact::TFrmMain;
    owner.reset(form);
    return {form, form->Edit1, nullptr, [form] { PostClick(*form->Button1); }, std::nullopt};
}

void Perform(const FrameAction& action, Window& window) {
    switch (action.kind) {
        case FrameAction::Kind::Esc:
            PostKey(*window.form, Qt::Key_Escape);
            break;
        case FrameAction::Kind::Toggle:
            if (window.eraseBox)
                window.eraseBox->toggle();
            break;
        case FrameAction::Kind::Enter:
            window.edit->setText(QString::fromStdString(action.text));
            PostKey(*window.form, Qt::Key_Return);
            break;
    }
}

int Run(const Options& options) {
    std::vector<std::string> errors;
    Application().OnException = [&](const std::exception& error) {
        errors.push_back(error.what());
    };
    UsePageColors(options);

    std::unique_ptr<TForm> owner;
    Window window = options.compact ? MakeCompact(owner) : MakeDemonstrator(owner);
    if (!ShowMaximizedAndActivate(*window.form))
        Usage("the window was never shown");
    QCoreApplication::processEvents();
    if (window.form->ClientWidth() != options.width ||
        window.form->ClientHeight() != options.height)
        Usage("the window is not the screen's size");
    if (!options.windowShot.empty())
        return window.form->grab().save(QString::fromStdString(options.windowShot)) ? 0 : 1;

    FrameScript script(*window.form);
    for (const auto& [frame, action] : options.actions)
        script.At(frame, [&window, action = action] { Perform(action, window); });
    for (const int frame : options.snapshots) {
        const auto earlier = options.actions.find(frame);
        // The snapshot is taken before the frame's action, which acts on the frames after it.
        script.At(frame, [&window, &options, frame,
                          action = earlier == options.actions.end()
                                       ? std::optional<FrameAction>()
                                       : std::optional<FrameAction>(earlier->second)] {
            WriteCanvas(window.form->Framebuffer(), window.seeThrough,
                        options.out + "/frame-" + std::to_string(frame) + ".rgba");
            if (action)
                Perform(*action, window);
        });
    }

    window.edit->setText(QString::fromStdString(options.text));
    if (window.eraseBox)
        window.eraseBox->setChecked(options.erase);
    window.start();
    // The run happens inside the start's handler: once a frame was seen, it has returned.
    if (!WaitUntil([&] { return script.Frames() > 0; }, 60000))
        Usage("the run never started");
    QTest::qWait(50);  // the repaint a run may ask for at its end
    WriteCanvas(window.form->Framebuffer(), window.seeThrough, options.out + "/end.rgba");
    std::ofstream(options.out + "/frames.txt") << script.Frames() << '\n';
    std::ofstream errorFile(options.out + "/errors.txt");
    for (const std::string& error : errors)
        errorFile << error << '\n';
    return 0;
}

int PrintColors() {
    const SystemColors colors = DesktopColors();
    std::printf("clMenuBar %06x clBtnFace %06x clWindowText %06x\n",
                unsigned(PixelBuffer::Encode(colors.clMenuBar) & 0xFFFFFF),
                unsigned(PixelBuffer::Encode(colors.clBtnFace) & 0xFFFFFF),
                unsigned(PixelBuffer::Encode(colors.clWindowText) & 0xFFFFFF));
    return 0;
}

}  // namespace
}  // namespace tamrin::test

int main(int argc, char* argv[]) {
    using namespace tamrin::test;
    if (argc == 2 && std::string(argv[1]) == "--colors") {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        tamrin::TApplication application(argc, argv);
        return PrintColors();
    }
    const Options options = ParseOptions(argc, argv);
    QDir().mkpath(QString::fromStdString(options.out));
    UseScreenOfSize(options);
    tamrin::TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Tamrin"));
    QDir::setCurrent(QString::fromStdString(options.out));
    return Run(options);
}
