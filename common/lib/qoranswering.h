#pragma once
// Work that may wait on a file server, done while the calling window keeps answering.

#include <functional>
#include <optional>
#include <utility>

namespace QorLib {

// Runs `work` on a thread of its own and returns when it is done; meanwhile the calling thread's
// events run, so a window repaints and its timers fire. The caller guards against what a person
// may do in that time (close the window, start the same action again). Without an application
// object, `work` runs on the calling thread.
void waitanswering(const std::function<void()> &work);

// The same for work that gives a result: what `work` returned.
template <typename Work>
auto answered(Work work)
{
    std::optional<decltype(work())> result;
    waitanswering([&] { result.emplace(work()); });
    return std::move(*result);
}

} // namespace QorLib
