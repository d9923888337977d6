#include "wayland_transfer.h"

#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace tamrin {

namespace {

// Proxies of the presenter's own, on an event queue of its own, so that Qt's thread never
// dispatches their events and this thread never dispatches Qt's.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto& globals = *static_cast<Globals*>(data);
    const std::string_view which(interface);
    if (which == wl_compositor_interface.name && version >= 4)
        globals.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (which == wl_subcompositor_interface.name)
        globals.subcompositor = static_cast<wl_subcompositor*>(
            wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (which == wl_shm_interface.name)
        globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void Release(const Globals& globals) {
    if (globals.shm)
        wl_shm_destroy(globals.shm);
    if (globals.subcompositor)
        wl_subcompositor_destroy(globals.subcompositor);
    if (globals.compositor)
        wl_compositor_destroy(globals.compositor);
}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

using Clock = std::chrono::steady_clock;

// A compositor that is alive releases a buffer within a frame or two; one that holds both
// longer leaves the transfer behind, to catch up later, rather than the presenter stuck.
constexpr auto kReleaseWait = std::chrono::milliseconds(50);
// The GUI thread's wait for the compositor's globals when a transfer is made.
constexpr auto kOpenWait = std::chrono::seconds(2);

enum class Wait { Events, TimedOut, Lost };

// Reads the connection's events until the deadline and dispatches those of the queue. Other
// threads (Qt's) read the same connection: the read is prepared, so that either reads for all.
Wait DispatchBefore(wl_display* display, wl_event_queue* queue, Clock::time_point deadline) {
    while (wl_display_prepare_read_queue(display, queue) != 0) {
        if (wl_display_dispatch_queue_pending(display, queue) < 0)
            return Wait::Lost;
    }
    wl_display_flush(display);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd connection{wl_display_get_fd(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&connection, 1, int(left.count())) <= 0) {
        wl_display_cancel_read(display);
        return wl_display_get_error(display) != 0 ? Wait::Lost : Wait::TimedOut;
    }
    if (wl_display_read_events(display) < 0 ||
        wl_display_dispatch_queue_pending(display, queue) < 0)
        return Wait::Lost;
    return Wait::Events;
}

void OnDone(void* data, wl_callback*, std::uint32_t) {
    *static_cast<bool*>(data) = true;
}

constexpr wl_callback_listener kDoneListener{OnDone};

// A round trip on the queue (wrapper is the display's proxy on it) that gives up at the deadline.
bool RoundTripBefore(wl_display* display, wl_display* wrapper, wl_event_queue* queue,
                     Clock::time_point deadline) {
    bool done = false;
    wl_callback* callback = wl_display_sync(wrapper);
    wl_callback_add_listener(callback, &kDoneListener, &done);
    while (!done && DispatchBefore(display, queue, deadline) == Wait::Events) {
    }
    wl_callback_destroy(callback);
    return done;
}

// One shared-memory buffer of the subsurface's size, and what it lacks of the newest picture.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
    bool busy = false;  // the compositor may read it until it releases it
    QRegion stale;
};

void OnRelease(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->busy = false;
}

constexpr wl_buffer_listener kBufferListener{OnRelease};

int RoundUp(int value, int multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

class WaylandTransfer : public PixelTransfer {
public:
    WaylandTransfer(wl_display* display, wl_event_queue* queue, Globals globals, wl_surface* parent,
                    QPoint position, int scale, std::optional<TColor> seeThrough)
        : display_(display), queue_(queue), globals_(globals), scale_(scale) {
        if (seeThrough)
            seeThrough_ = PixelBuffer::Encode(*seeThrough);
        surface_ = wl_compositor_create_surface(globals_.compositor);
        subsurface_ = wl_subcompositor_get_subsurface(globals_.subcompositor, surface_, parent);
        wl_subsurface_set_position(subsurface_, position.x(), position.y());
        wl_subsurface_place_below(subsurface_, parent);
        wl_subsurface_set_desync(subsurface_);
        wl_region* nothing = wl_compositor_create_region(globals_.compositor);
        wl_surface_set_input_region(surface_, nothing);
        wl_region_destroy(nothing);
        wl_surface_set_buffer_scale(surface_, scale_);
        wl_display_flush(display_);
    }

    ~WaylandTransfer() override {
        DestroyBuffers();
        wl_subsurface_destroy(subsurface_);
        wl_surface_destroy(surface_);
        Release(globals_);
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }

    bool PaintsOverControls() const override { return false; }
    TransferState State() const override { return state_; }

    // The snapshot goes into the newest picture first, so that a present the compositor keeps
    // waiting is not lost but shown with the next.
    void Put(const Snapshot& snapshot) override {
        if (state_ == TransferState::Failed)
            return;
        if (snapshot.surfaceWidth != width_ || snapshot.surfaceHeight != height_)
            Reallocate(snapshot.surfaceWidth, snapshot.surfaceHeight);
        if (state_ == TransferState::Failed)
            return;
        QRegion changed;
        const std::uint32_t* pixels = snapshot.pixels.data();
        for (const DirtyRect& rect : snapshot.rects) {
            Convert(pixels, rect);
            pixels += std::size_t(rect.width) * std::size_t(rect.height);
            changed += Padded(rect);
        }
        for (ShmBuffer& buffer : buffers_)
            buffer.stale += changed;
        unshown_ += changed;
        Show(Clock::now() + kReleaseWait);
    }

    void CatchUp() override {
        if (state_ == TransferState::Behind)
            Show(Clock::now() + kReleaseWait);
    }

private:
    void Show(Clock::time_point deadline) {
        if (unshown_.isEmpty()) {
            state_ = TransferState::Shown;
            return;
        }
        ShmBuffer* target = FreeBuffer(deadline);
        if (!target)
            return;
        for (const QRect& rect : target->stale)
            CopyRect(picture_.data(), target->pixels, rect);
        target->stale = QRegion();
        wl_surface_attach(surface_, target->buffer, 0, 0);
        for (const QRect& rect : unshown_)
            wl_surface_damage_buffer(surface_, rect.x(), rect.y(), rect.width(), rect.height());
        wl_surface_commit(surface_);
        target->busy = true;
        unshown_ = QRegion();
        state_ = TransferState::Shown;
        wl_display_flush(display_);
    }

    // A buffer the compositor has released, waiting for one until the deadline; null, and the
    // transfer behind or failed, when none comes.
    ShmBuffer* FreeBuffer(Clock::time_point deadline) {
        if (wl_display_dispatch_queue_pending(display_, queue_) < 0) {
            state_ = TransferState::Failed;
            return nullptr;
        }
        for (;;) {
            for (ShmBuffer& buffer : buffers_)
                if (!buffer.busy)
                    return &buffer;
            switch (DispatchBefore(display_, queue_, deadline)) {
                case Wait::Events:
                    break;
                case Wait::TimedOut:
                    state_ = TransferState::Behind;
                    return nullptr;
                case Wait::Lost:
                    state_ = TransferState::Failed;
                    return nullptr;
            }
        }
    }

    void Reallocate(int width, int height) {
        DestroyBuffers();
        width_ = width;
        height_ = height;
        // A buffer must be a whole number of surface pixels: the framebuffer's last column and
        // row, its background, are repeated up to the next multiple of the scale.
        bufferWidth_ = RoundUp(width, scale_);
        bufferHeight_ = RoundUp(height, scale_);
        unshown_ = QRegion();
        picture_.clear();
        const bool allocated = width > 0 && height > 0 &&
                               std::all_of(buffers_.begin(), buffers_.end(),
                                           [this](ShmBuffer& buffer) { return Allocate(buffer); });
        if (!allocated) {
            DestroyBuffers();
            state_ = TransferState::Failed;
            return;
        }
        picture_.assign(std::size_t(bufferWidth_) * std::size_t(bufferHeight_), 0);
    }

    bool Allocate(ShmBuffer& buffer) {
        const std::size_t bytes = std::size_t(bufferWidth_) * std::size_t(bufferHeight_) * 4;
        if (bytes > std::size_t(std::numeric_limits<std::int32_t>::max()))
            return false;
        const int fd = memfd_create("tamrin-surface", MFD_CLOEXEC);
        if (fd < 0)
            return false;
        // Beyond the file-size limit this fails with EFBIG: the presenter's thread blocks SIGXFSZ.
        void* memory = ftruncate(fd, off_t(bytes)) == 0
                           ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                           : MAP_FAILED;
        if (memory == MAP_FAILED) {
            close(fd);
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(globals_.shm, fd, int(bytes));
        buffer.buffer = wl_shm_pool_create_buffer(pool, 0, bufferWidth_, bufferHeight_,
                                                  bufferWidth_ * 4, WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
        buffer.pixels = static_cast<std::uint32_t*>(memory);
        buffer.bytes = bytes;
        buffer.busy = false;
        buffer.stale = QRegion(0, 0, bufferWidth_, bufferHeight_);
        return true;
    }

    void DestroyBuffers() {
        for (ShmBuffer& buffer : buffers_) {
            if (buffer.buffer)
                wl_buffer_destroy(buffer.buffer);
            if (buffer.pixels)
                munmap(buffer.pixels, buffer.bytes);
            buffer = ShmBuffer{};
        }
    }

    std::uint32_t* Row(int y) {
        return picture_.data() + std::size_t(y) * std::size_t(bufferWidth_);
    }

    // The rectangle in the buffer: at the framebuffer's edges it takes the repeated pixels in.
    QRect Padded(const DirtyRect& rect) const {
        const int right = rect.x + rect.width == width_ ? bufferWidth_ : rect.x + rect.width;
        const int bottom = rect.y + rect.height == height_ ? bufferHeight_ : rect.y + rect.height;
        return QRect(QPoint(rect.x, rect.y), QPoint(right - 1, bottom - 1));
    }

    void CopyRect(const std::uint32_t* from, std::uint32_t* to, const QRect& rect) const {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const std::size_t offset =
                std::size_t(y) * std::size_t(bufferWidth_) + std::size_t(rect.x());
            std::memcpy(to + offset, from + offset, std::size_t(rect.width()) * 4);
        }
    }

    // Into the newest picture. Opaque pixels are the same words in ARGB8888; the see-through
    // colour becomes alpha 0.
    void Convert(const std::uint32_t* packed, const DirtyRect& rect) {
        if (rect.width <= 0 || rect.height <= 0)
            return;
        const QRect padded = Padded(rect);
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            std::uint32_t* row = Row(y) + rect.x;
            if (!seeThrough_) {
                std::memcpy(row, packed, std::size_t(rect.width) * 4);
            } else {
                const std::uint32_t key = *seeThrough_;
                for (int x = 0; x < rect.width; ++x)
                    row[x] = packed[x] == key ? 0u : packed[x];
            }
            std::fill(row + rect.width, row + padded.width(), row[rect.width - 1]);
            packed += rect.width;
        }
        for (int y = rect.y + rect.height; y <= padded.bottom(); ++y)
            std::copy_n(Row(height_ - 1) + rect.x, padded.width(), Row(y) + rect.x);
    }

    wl_display* display_;
    wl_event_queue* queue_;
    Globals globals_;
    int scale_ = 1;
    std::optional<std::uint32_t> seeThrough_;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    TransferState state_ = TransferState::Shown;
    // The framebuffer's size, and the buffers', a multiple of the scale.
    int width_ = 0;
    int height_ = 0;
    int bufferWidth_ = 0;
    int bufferHeight_ = 0;
    std::vector<std::uint32_t> picture_;  // the newest picture, at the buffers' size
    QRegion unshown_;                     // what changed since the last commit
    std::array<ShmBuffer, 2> buffers_;
};

}  // namespace

std::unique_ptr<PixelTransfer> OpenWaylandTransfer(QWidget& window,
                                                   std::optional<TColor> seeThrough) {
    if (QGuiApplication::platformName() != QStringLiteral("wayland"))
        return nullptr;
    QWindow* handle = window.windowHandle();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!handle || !handle->handle() || !native)
        return nullptr;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* parent = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", handle));
    if (!display || !parent)
        return nullptr;

    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    Globals globals;
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    const bool answered = RoundTripBefore(display, wrapper, queue, Clock::now() + kOpenWait);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    if (!answered || !globals.compositor || !globals.subcompositor || !globals.shm) {
        Release(globals);
        wl_event_queue_destroy(queue);
        return nullptr;
    }
    // One buffer pixel is one device pixel of the window: the scale is the output's, its
    // screen's ratio (Qt's own scaling comes on top of it and changes only how many device
    // pixels a logical one has). Qt 6.4 keeps the platform window's and the window's ratio as
    // they were when it was made, so neither follows a change of the output's scale.
    const QScreen* screen = window.screen();
    const qreal outputRatio = screen && screen->handle() ? screen->handle()->devicePixelRatio() : 1;
    const int scale = std::max(1, int(std::lround(outputRatio)));
    const QMargins margins = handle->frameMargins();
    const qreal toSurface = window.devicePixelRatioF() / scale;
    const QPoint position(int(std::lround(margins.left() * toSurface)),
                          int(std::lround(margins.top() * toSurface)));
    return std::make_unique<WaylandTransfer>(display, queue, globals, parent, position, scale,
                                             seeThrough);
}

}  // namespace tamrin
