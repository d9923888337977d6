// A window manager that ignores the state a window asks for until it is mapped, as a busy one can
// miss or undo it: it maps every window at the size it asked for and answers that it is not
// maximised. Requests made once the window is mapped (_NET_WM_STATE client messages) it grants:
// a maximised window covers the whole screen. It frames nothing. Prints "managing" once it manages the screen, and
// one line for every maximise it is asked for, on standard output.
//   x11_stubborn_wm

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

// The only action value told apart: GrantStateRequest takes every other one as a maximise.
constexpr std::uint32_t kNetWmStateRemove = 0;

// Filled by position in main, so the order of the fields must match the order of the Intern calls
// there.
struct Atoms {
    xcb_atom_t supported, check, name, utf8, state, maxVert, maxHorz;
};

// Waits for the server's reply, one round trip for each name. The 0 (only_if_exists) has the
// server create an atom no client has used yet; a failed request gives XCB_ATOM_NONE.
xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Replaces the whole list, so any other state in it goes too. With a count of 0 the property stays
// on the window as an empty list, which reads as "not maximised".
void SetState(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window,
              bool maximized) {
    const xcb_atom_t states[] = {atoms.maxVert, atoms.maxHorz};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.state, XCB_ATOM_ATOM, 32,
                        maximized ? 2 : 0, states);
}

// What Qt looks for before it trusts a window manager with its windows' states.
void AnnounceSupport(xcb_connection_t* connection, const xcb_screen_t& screen, const Atoms& atoms) {
    const xcb_window_t check = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, check, screen.root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The root and the check window both name the check window. A client follows the root's
    // property and finds the same id there, which tells a live manager from a property left behind
    // by a dead one.
    for (const xcb_window_t window : {screen.root, check})
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.check,
                            XCB_ATOM_WINDOW, 32, 1, &check);
    const char name[] = "stubborn";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, check, atoms.name, atoms.utf8, 8,
                        sizeof name - 1, name);
    const xcb_atom_t supported[] = {atoms.supported, atoms.check, atoms.state, atoms.maxVert,
                                    atoms.maxHorz};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen.root, atoms.supported,
                        XCB_ATOM_ATOM, 32, 5, supported);
}

// Handles one _NET_WM_STATE message: data32[0] is the action, and the next two are the states to
// change, so one message can maximise both ways. Either state in either place is enough, and both
// are then set or cleared together.
void GrantStateRequest(xcb_connection_t* connection, const xcb_screen_t& screen,
                       const Atoms& atoms, const xcb_client_message_event_t& message) {
    const std::uint32_t action = message.data.data32[0];
    const xcb_atom_t first = message.data.data32[1];
    const xcb_atom_t second = message.data.data32[2];
    const bool aboutMaximizing = first == atoms.maxVert || first == atoms.maxHorz ||
                                 second == atoms.maxVert || second == atoms.maxHorz;
    if (!aboutMaximizing)
        return;
    const bool maximize = action != kNetWmStateRemove;
    std::printf("%s requested\n", maximize ? "maximize" : "restore");
    std::fflush(stdout);
    if (maximize) {
        const std::uint32_t whole[] = {0, 0, screen.width_in_pixels, screen.height_in_pixels};
        xcb_configure_window(connection, message.window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             whole);
    }
    SetState(connection, atoms, message.window, maximize);
}

// Under the redirect a client's own configure request has no effect until the manager repeats it.
// Only place and size are passed on; border width and stacking are masked out.
void Configure(xcb_connection_t* connection, const xcb_configure_request_event_t& request) {
    std::vector<std::uint32_t> values;
    const std::uint16_t mask = request.value_mask &
                               (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                XCB_CONFIG_WINDOW_HEIGHT);
    // The server reads one value for each bit set, from the lowest bit up, so the pushes must keep
    // the order x, y, width, height. A request for size alone has mask 4 | 8 = 12 and sends just
    // {width, height}.
    if (mask & XCB_CONFIG_WINDOW_X)
        values.push_back(std::uint32_t(request.x));
    if (mask & XCB_CONFIG_WINDOW_Y)
        values.push_back(std::uint32_t(request.y));
    if (mask & XCB_CONFIG_WINDOW_WIDTH)
        values.push_back(request.width);
    if (mask & XCB_CONFIG_WINDOW_HEIGHT)
        values.push_back(request.height);
    xcb_configure_window(connection, request.window, mask, values.data());
}

}  // namespace

// Takes the redirect on the root, announces support, then answers events until the connection
// ends.
int main() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "x11_stubborn_wm: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display name picks the screen: ":0.1" gives screenNumber 1, so one step along the list.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t& screen = *screens.data;
    const Atoms atoms = {Intern(connection, "_NET_SUPPORTED"),
                         Intern(connection, "_NET_SUPPORTING_WM_CHECK"),
                         Intern(connection, "_NET_WM_NAME"),
                         Intern(connection, "UTF8_STRING"),
                         Intern(connection, "_NET_WM_STATE"),
                         Intern(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                         Intern(connection, "_NET_WM_STATE_MAXIMIZED_HORZ")};

    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The server lets only one client at a time hold the substructure redirect on a window, so an
    // error here means that another has it. The checked request waits for the verdict; null means
    // granted.
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> refused(
        xcb_request_check(connection, xcb_change_window_attributes_checked(
                                          connection, screen.root, XCB_CW_EVENT_MASK, &redirect)),
        &std::free);
    if (refused) {
        std::fprintf(stderr, "x11_stubborn_wm: another window manager runs\n");
        return 1;
    }
    AnnounceSupport(connection, screen, atoms);
    xcb_flush(connection);
    // Printed only after the redirect is granted, so whoever waits for this line can map windows
    // at once. The flush matters when stdout is a pipe, which is buffered in blocks.
    std::printf("managing\n");
    std::fflush(stdout);

    std::set<xcb_window_t> mapped;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        // The top bit marks events sent by another client, as client messages are: 33 | 0x80 = 161
        // comes back to 33, XCB_CLIENT_MESSAGE.
        switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const auto* request = reinterpret_cast<xcb_map_request_event_t*>(event);
                // The state the window was mapped with is not looked at: the answer is "normal".
                SetState(connection, atoms, request->window, false);

                // Comes after SetState, so the window already reads as normal when it appears. The
                // client's own map request was held back by the redirect, so without this call the
                // window would stay hidden.
                xcb_map_window(connection, request->window);
                mapped.insert(request->window);
                break;
            }
            case XCB_CONFIGURE_REQUEST:
                Configure(connection, *reinterpret_cast<xcb_configure_request_event_t*>(event));
                break;
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // What a window asks before it is mapped is part of its first request.
                if (message->type == atoms.state && mapped.contains(message->window))
                    GrantStateRequest(connection, screen, atoms, *message);
                break;
            }
            default:
                break;
        }
        // The request and message pointers above point into this event, so it is freed only after
        // the switch.
        std::free(event);
        // Sends the answers before the loop blocks again; left in the buffer, they would keep the
        // client waiting.
        xcb_flush(connection);
    }
    return 0;
}
