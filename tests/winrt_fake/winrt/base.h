#pragma once

// Stand-ins for the few C++/WinRT names that src/platform/windows/ uses (the
// media session and the media pause), with the signatures of the Windows SDK's
// projection (values instead of COM references; an empty object is the
// projection's null). They let the Linux build run those files' logic; what each call does is scripted by the
// test through fake_winrt::world(). Only the test includes them.

#include <chrono>
#include <cstdint>
#include <memory>
#include <ratio>
#include <string>

namespace winrt {

namespace Windows::Foundation {
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
enum class AsyncStatus : std::int32_t { Started = 0, Completed = 1, Canceled = 2, Error = 3 };
}  // namespace Windows::Foundation

struct hresult_error {
    std::int32_t code = static_cast<std::int32_t>(0x80004005);  // E_FAIL
};

class hstring {
public:
    hstring() = default;
    hstring(std::wstring text) : text_(std::move(text)) {}
    const wchar_t *c_str() const noexcept { return text_.c_str(); }
    std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(text_.size()); }

private:
    std::wstring text_;
};

template <typename T> class array_view {
public:
    array_view(T *first, T *last) noexcept : data_(first), size_(static_cast<std::uint32_t>(last - first)) {}
    T *data() const noexcept { return data_; }
    std::uint32_t size() const noexcept { return size_; }

private:
    T *data_;
    std::uint32_t size_;
};

enum class apartment_type : std::int32_t { single_threaded = 0, multi_threaded = 1 };
void init_apartment(apartment_type type);
void uninit_apartment() noexcept;

}  // namespace winrt
