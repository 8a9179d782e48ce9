#pragma once

// Waiting for one asynchronous step of the Windows Runtime, for the media
// session and the media pause alike. Included before any C++/WinRT header but
// base.h.

#include <winrt/base.h>

// Older Windows SDKs' C++/WinRT headers call wait_for before defining it
// (in winrt/impl/Windows.Foundation.0.h, error C2039: 'wait_for': is not a
// member of 'winrt::impl'); declaring it first lets every SDK compile the files
// that include this one.
namespace winrt::impl {
template <typename Async> auto wait_for(Async const &async, Windows::Foundation::TimeSpan const &timeout);
}  // namespace winrt::impl

#include <winrt/Windows.Foundation.h>

#include <chrono>

// Each asynchronous step gets this long. A step still running after it has
// failed: the poll or the pause must end so that the next one can start.
inline constexpr std::chrono::seconds k_step_timeout{2};

struct StepFailed {};

// The result of `operation` once it has completed, waiting at most
// k_step_timeout. Anything but Completed (still Started, Canceled, Error)
// throws StepFailed; an operation still running is asked to stop, so that it
// does not go on working for a request that has given up on it.
template <typename Operation> auto completed_result(Operation const &operation)
{
    const winrt::Windows::Foundation::AsyncStatus status = operation.wait_for(k_step_timeout);
    if (status == winrt::Windows::Foundation::AsyncStatus::Started) {
        try {
            operation.Cancel();
        } catch (...) {
        }
    }
    if (status != winrt::Windows::Foundation::AsyncStatus::Completed)
        throw StepFailed{};
    return operation.GetResults();
}
