/*
 * Shows snapshots in a Wayland subsurface below the window's own surface, through two
 * shared-memory buffers. OpenWaylandTransfer binds the globals on a private event queue and hands
 * both to the transfer, which owns them from then on. Each Put picks a buffer the compositor does
 * not hold, completes it from the other buffer and the snapshot, and commits it. The stale regions
 * carry over from one Put to the next what each buffer still lacks. Release events are handled
 * only while FreeBuffer dispatches the queue.
 */
#include "wayland_transfer.h"

#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <QGuiApplication>
#include <QRegion>
#include <QWindow>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tamrin {

namespace {

// Proxies of the presenter's own, on an event queue of its own, so that Qt's thread never
// dispatches their events and this thread never dispatches Qt's.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
};

// Runs once for each global the registry announces, during the roundtrip in OpenWaylandTransfer.
// The compositor must offer version 4, the first whose surfaces accept wl_surface_damage_buffer,
// which Put uses; an older one leaves the pointer null, and opening fails.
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

// Skips null members, so it also serves an opening that bound only some of the globals.
void Release(const Globals& globals) {
    if (globals.shm)
        wl_shm_destroy(globals.shm);
    if (globals.subcompositor)
        wl_subcompositor_destroy(globals.subcompositor);
    if (globals.compositor)
        wl_compositor_destroy(globals.compositor);
}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

// One shared-memory buffer of the subsurface's size, and what it lacks of the newest picture.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
    bool busy = false;  // the compositor may read it until it releases it
    // In buffer pixels: where this buffer differs from the picture last committed.
    QRegion stale;
};

void OnRelease(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->busy = false;
}

constexpr wl_buffer_listener kBufferListener{OnRelease};

class WaylandTransfer : public PixelTransfer {
public:
    WaylandTransfer(wl_display* display, wl_event_queue* queue, Globals globals, wl_surface* parent,
                    QPoint position, int scale, std::optional<TColor> seeThrough)
        : display_(display), queue_(queue), globals_(globals), scale_(scale) {
        if (seeThrough)
            seeThrough_ = PixelBuffer::Encode(*seeThrough);
        surface_ = wl_compositor_create_surface(globals_.compositor);
        // Objects made from the globals inherit their event queue, so the buffers' release events
        // arrive on queue_ too.
        subsurface_ = wl_subcompositor_get_subsurface(globals_.subcompositor, surface_, parent);
        wl_subsurface_set_position(subsurface_, position.x(), position.y());
        wl_subsurface_place_below(subsurface_, parent);
        // Desynchronised, a commit of this surface takes effect without waiting for a commit of
        // the parent, which belongs to Qt's thread.
        wl_subsurface_set_desync(subsurface_);
        // An empty input region lets pointer and touch events pass to the surfaces of the window.
        // The request copies the region, so it can be destroyed at once.
        wl_region* nothing = wl_compositor_create_region(globals_.compositor);
        wl_surface_set_input_region(surface_, nothing);
        wl_region_destroy(nothing);
        wl_surface_set_buffer_scale(surface_, scale_);
        wl_display_flush(display_);
    }

    ~WaylandTransfer() override {
        // The order matters: the subsurface goes before its surface, and the queue goes last,
        // after every proxy attached to it.
        DestroyBuffers();
        wl_subsurface_destroy(subsurface_);
        wl_surface_destroy(surface_);
        Release(globals_);
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }

    bool PaintsOverControls() const override { return false; }

    void Put(const Snapshot& snapshot) override {
        if (snapshot.surfaceWidth != width_ || snapshot.surfaceHeight != height_)
            Reallocate(snapshot.surfaceWidth, snapshot.surfaceHeight);
        // Reallocate leaves either both buffers or none, so testing the first is enough; without
        // them the snapshot is dropped.
        if (!buffers_[0].buffer)
            return;
        ShmBuffer& target = FreeBuffer();
        ShmBuffer& other = buffers_[&target == &buffers_[0] ? 1 : 0];
        QRegion changed;
        for (const DirtyRect& rect : snapshot.rects)
            changed += QRect(rect.x, rect.y, rect.width, rect.height);
        // What the other buffer got since this one was last shown, unless this snapshot
        // brings it anew.
        for (const QRect& rect : target.stale - changed)
            CopyRect(other.pixels, target.pixels, rect);
        const std::uint32_t* pixels = snapshot.pixels.data();
        for (const DirtyRect& rect : snapshot.rects) {
            Convert(pixels, target.pixels, rect);
            pixels += std::size_t(rect.width) * std::size_t(rect.height);
        }
        target.stale = QRegion();
        // Added to, not replaced, since one buffer may be used several times running. Say buffer 0
        // takes rectangle A, then B: buffer 1 then lacks A and B. If its turn comes with a
        // snapshot of B alone, it copies A outside B from buffer 0 and takes B from the snapshot.
        other.stale += changed;

        wl_surface_attach(surface_, target.buffer, 0, 0);
        // Only the snapshot's rectangles are damage. The areas copied from the other buffer were
        // already on the screen, though new to this buffer.
        for (const DirtyRect& rect : snapshot.rects)
            wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.width, rect.height);
        wl_surface_commit(surface_);
        target.busy = true;
        // Requests only collect in the client's memory until a flush sends them.
        wl_display_flush(display_);
    }

private:
    ShmBuffer& FreeBuffer() {
        // Handles releases already read into the queue, without blocking, so that a buffer that
        // has come back is found before any roundtrip.
        wl_display_dispatch_queue_pending(display_, queue_);
        for (;;) {
            for (ShmBuffer& buffer : buffers_)
                if (!buffer.busy)
                    return buffer;
            // Both still with the compositor: wait here, on this thread, for one to come back.
            if (wl_display_roundtrip_queue(display_, queue_) < 0) {
                // No release can arrive any more, and the loop would never end. The memory is
                // still mapped, so Put can go on writing to it.
                buffers_[0].busy = buffers_[1].busy = false;  // the connection is gone
            }
        }
    }

    // The new size is recorded before anything can fail, so Put does not come back here for each
    // snapshot of a size that has no buffers. With scale 2, for example, a width of 1281 gets
    // none.
    void Reallocate(int width, int height) {
        DestroyBuffers();
        width_ = width;
        height_ = height;
        // A buffer must be a whole number of surface pixels.
        if (width <= 0 || height <= 0 || width % scale_ != 0 || height % scale_ != 0)
            return;
        const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
        for (ShmBuffer& buffer : buffers_) {
            const int fd = memfd_create("tamrin-surface", MFD_CLOEXEC);
            if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) {
                if (fd >= 0)
                    close(fd);
                // Also drops a first buffer that succeeded, which keeps the rule of both or none.
                DestroyBuffers();
                return;
            }
            void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (memory == MAP_FAILED) {
                close(fd);
                DestroyBuffers();
                return;
            }
            wl_shm_pool* pool = wl_shm_create_pool(globals_.shm, fd, int(bytes));
            buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4,
                                                      WL_SHM_FORMAT_ARGB8888);
            // The buffer keeps the pool's memory alive in the compositor, and the mapping outlasts
            // its descriptor, so neither the pool nor fd is needed further.
            wl_shm_pool_destroy(pool);
            close(fd);
            // The listener keeps this address, so the elements of buffers_ must not move while
            // their buffers exist.
            wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
            buffer.pixels = static_cast<std::uint32_t*>(memory);
            buffer.bytes = bytes;
            buffer.busy = false;
            // Nothing has been drawn yet, so the whole area counts as missing.
            buffer.stale = QRegion(0, 0, width, height);
        }
    }

    void DestroyBuffers() {
        for (ShmBuffer& buffer : buffers_) {
            if (buffer.buffer)
                wl_buffer_destroy(buffer.buffer);
            if (buffer.pixels)
                munmap(buffer.pixels, buffer.bytes);
            // Clearing the entry makes a second call harmless, as when the destructor follows a
            // failed Reallocate.
            buffer = ShmBuffer{};
        }
    }

    void CopyRect(const std::uint32_t* from, std::uint32_t* to, const QRect& rect) const {
        // QRect's bottom() is the last row itself, hence <=: top 10 and height 5 give bottom 14.
        // Both buffers share one layout, so one offset serves both; at width 1280, pixel (3, 2) is
        // word 2563.
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const std::size_t offset = std::size_t(y) * std::size_t(width_) + std::size_t(rect.x());
            std::memcpy(to + offset, from + offset, std::size_t(rect.width()) * 4);
        }
    }

    // Opaque pixels are the same words in ARGB8888; the see-through colour becomes alpha 0.
    void Convert(const std::uint32_t* packed, std::uint32_t* to, const DirtyRect& rect) const {
        // The source rows lie end to end, rect.width words each, while the target's rows are
        // width_ words apart.
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            std::uint32_t* row = to + std::size_t(y) * std::size_t(width_) + std::size_t(rect.x);
            if (!seeThrough_) {
                std::memcpy(row, packed, std::size_t(rect.width) * 4);
            } else {
                // The whole word becomes 0, not just its alpha, because Wayland expects colours
                // premultiplied by alpha.
                const std::uint32_t key = *seeThrough_;
                for (int x = 0; x < rect.width; ++x)
                    row[x] = packed[x] == key ? 0u : packed[x];
            }
            packed += rect.width;
        }
    }

    wl_display* display_;
    wl_event_queue* queue_;
    Globals globals_;
    int scale_ = 1;
    std::optional<std::uint32_t> seeThrough_;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::array<ShmBuffer, 2> buffers_;
};

}  // namespace

// Returns null when the platform is not Wayland, the window has no native surface yet, or a global
// is missing; what was bound by then is released first.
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
    // The wrapper puts the registry on the private queue from its creation. Were the queue set
    // afterwards, Qt's thread could dispatch the first events before the change.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    Globals globals;
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    // Returns once the compositor has answered, with the announced globals already passed to
    // OnGlobal. The registry goes next, since its listener points at a local variable.
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    if (!globals.compositor || !globals.subcompositor || !globals.shm) {
        Release(globals);
        wl_event_queue_destroy(queue);
        return nullptr;
    }
    // The window's surface scale is the platform window's ratio; Qt's own scaling comes on top
    // of it and changes only how many device pixels a logical one has.
    const int scale = std::max(1, int(std::lround(handle->handle()->devicePixelRatio())));
    const QMargins margins = handle->frameMargins();
    // Turns Qt's logical units into the parent's surface units. With a platform ratio of 2 and a
    // Qt factor of 1.5, the window's ratio is 3 and scale is 2, so a margin of 10 becomes 15.
    const qreal toSurface = handle->devicePixelRatio() / scale;
    const QPoint position(int(std::lround(margins.left() * toSurface)),
                          int(std::lround(margins.top() * toSurface)));
    return std::make_unique<WaylandTransfer>(display, queue, globals, parent, position, scale,
                                             seeThrough);
}

}  // namespace tamrin
