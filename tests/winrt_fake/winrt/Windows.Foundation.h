#pragma once

#include "winrt/base.h"

namespace fake_winrt {
void note_wait(winrt::Windows::Foundation::TimeSpan timeout);
void note_cancel();
}  // namespace fake_winrt

namespace winrt::Windows::Foundation {

// IAsyncOperation<T> and IAsyncOperationWithProgress<T, P> alike: a status the
// test chose and, once Completed, a result.
template <typename T> struct FakeAsync {
    AsyncStatus status = AsyncStatus::Completed;
    T result{};

    AsyncStatus wait_for(TimeSpan const &timeout) const
    {
        fake_winrt::note_wait(timeout);
        return status;
    }
    T GetResults() const
    {
        if (status != AsyncStatus::Completed)
            throw hresult_error{};
        return result;
    }
    void Cancel() const { fake_winrt::note_cancel(); }
};

template <typename T> using IAsyncOperation = FakeAsync<T>;
template <typename T, typename P> using IAsyncOperationWithProgress = FakeAsync<T>;

}  // namespace winrt::Windows::Foundation
