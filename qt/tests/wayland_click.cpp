// Clicks at points of a Wayland compositor's output through a virtual pointer of its own
// (wlr-virtual-pointer, which sway offers), for the window-system tests:
//   wayland_click WIDTH HEIGHT X Y [X Y ...]
// WIDTH x HEIGHT is the output's size; each X Y gets a left click there, in order, on one
// pointer. The new pointer first goes to the first point, and the clicks wait for a line on the
// standard input (or its end): a client takes the pointer up only as its event loop turns, which
// the client itself sees (the pointer enters its window). Exits 0 once the compositor has had
// them all, 1 where it offers no virtual pointer.

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The protocol's two interfaces, as its definition gives them: requests in order, with their
// signatures; neither has events.
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
extern const wl_interface kVirtualPointer;
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointer};
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kManager = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};
const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},   {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},   {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},       {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes}, {"axis_discrete", "uufi", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 1, 9,
                                      kPointerRequests,          0, nullptr};

enum PointerRequest : std::uint32_t { kMotionAbsolute = 1, kButton = 2, kFrame = 4, kDestroy = 8 };
constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
    auto& globals = *static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals.seat)
        globals.seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, kManager.name) == 0)
        globals.manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManager, 1));
}

void Removed(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {Announced, Removed};

void Move(wl_proxy* pointer, std::uint32_t width, std::uint32_t height, std::uint32_t x,
          std::uint32_t y) {
    wl_proxy_marshal(pointer, kMotionAbsolute, 0u, x, y, width, height);
    wl_proxy_marshal(pointer, kFrame);
}

void Click(wl_proxy* pointer, std::uint32_t width, std::uint32_t height, std::uint32_t x,
           std::uint32_t y) {
    Move(pointer, width, height, x, y);
    wl_proxy_marshal(pointer, kButton, 0u, kLeftButton, kPressed);
    wl_proxy_marshal(pointer, kFrame);
    wl_proxy_marshal(pointer, kButton, 0u, kLeftButton, kReleased);
    wl_proxy_marshal(pointer, kFrame);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT X Y [X Y ...]\n", argv[0]);
        return 2;
    }
    std::vector<std::uint32_t> numbers;
    for (int i = 1; i < argc; ++i)
        numbers.push_back(std::uint32_t(std::strtoul(argv[i], nullptr, 10)));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_click: no compositor\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fprintf(stderr, "wayland_click: the compositor offers no virtual pointer\n");
        return 1;
    }
    auto* pointer =
        wl_proxy_marshal_constructor(globals.manager, 0, &kVirtualPointer, globals.seat, nullptr);
    Move(pointer, numbers[0], numbers[1], numbers[2], numbers[3]);
    wl_display_roundtrip(display);
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
    for (std::size_t i = 2; i + 1 < numbers.size(); i += 2)
        Click(pointer, numbers[0], numbers[1], numbers[i], numbers[i + 1]);
    wl_display_roundtrip(display);
    wl_proxy_marshal(pointer, kDestroy);
    wl_proxy_destroy(pointer);
    wl_proxy_destroy(globals.manager);
    if (globals.seat)
        wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
