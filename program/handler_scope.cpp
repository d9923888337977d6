/*
 * Records a request to end and carries it out once, when no handler runs.
 */
#include "handler_scope.h"

namespace tamrin {

void HandlerNesting::Terminate() {
    terminated_ = true;
    EndIfTerminated();
}

void HandlerNesting::EndIfTerminated() {
    if (!terminated_ || ended_ || depth_ > 0)
        return;
    ended_ = true;
    host_->EndProgram();
}

}  // namespace tamrin
