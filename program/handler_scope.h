#pragma once

#include <exception>
#include <utility>

namespace tamrin {

// The extent of a program's event handlers, nested ones included (a run hands messages to
// handlers from inside its own): no exception unwinds out of a handler into the window system's
// frames, and the program ends only once control is back where no handler runs, so that a run
// in progress and every handler it was called from go on to their end first, error boxes
// included.
//
// Host is the front end, which does what the nesting decides:
//   void ShowError(const char* text);  an exception escaped a handler: its text in the front
//                                      end's error box; the program goes on afterwards.
//   void EndProgram();                 a Terminate is carried out (once): the outermost
//                                      handler has returned, or none was running.
template <typename Host>
class HandlerNesting {
public:
    explicit HandlerNesting(Host& host) : host_(&host) {}

    template <typename Handler>
    void Run(Handler&& handler) {
        ++depth_;
        // The error box is shown inside the handler's extent: a handler its own message loop
        // dispatches must not end the program under it.
        try {
            try {
                std::forward<Handler>(handler)();
            } catch (const std::exception& error) {
                host_->ShowError(error.what());
            } catch (...) {
                host_->ShowError("Unknown error");
            }
        } catch (...) {
            // The error box itself failed (out of memory): nothing is left to report it with.
        }
        --depth_;
        EndIfTerminated();
    }

    // The program ends once no handler runs: now, if none does.
    void Terminate() {
        terminated_ = true;
        EndIfTerminated();
    }
    bool Terminated() const { return terminated_; }
    // True once the end has been carried out.
    bool Ended() const { return ended_; }
    int Depth() const { return depth_; }

private:
    void EndIfTerminated() {
        if (!terminated_ || ended_ || depth_ > 0)
            return;
        ended_ = true;
        host_->EndProgram();
    }

    Host* host_;
    int depth_ = 0;
    bool terminated_ = false;
    bool ended_ = false;
};

}  // namespace tamrin
