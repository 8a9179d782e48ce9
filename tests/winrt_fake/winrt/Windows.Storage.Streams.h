/*
 * IBuffer keeps its bytes behind a shared_ptr, so every copy of one buffer sees the same string:
 * Buffer's conversion, the value ReadAsync returns and the copy DataReader keeps. Capacity is what
 * a read may fill and Length what it delivered. Streams and references use a present flag for
 * null.
 */
#pragma once

#include "winrt/Windows.Foundation.h"

#include <string>

namespace winrt::Windows::Storage::Streams {

enum class InputStreamOptions : std::uint32_t { None = 0, Partial = 1, ReadAhead = 2 };

struct IBuffer {
    std::shared_ptr<std::string> bytes;  // null: the projection's null
    std::uint32_t capacity = 0;

    explicit operator bool() const noexcept { return bytes != nullptr; }
    std::uint32_t Capacity() const { return capacity; }
    // Dereferences bytes, so it needs a non-null buffer.
    std::uint32_t Length() const { return static_cast<std::uint32_t>(bytes->size()); }
};

struct Buffer {
    IBuffer buffer;
    // Buffer(4096) starts with Capacity 4096 and Length 0.
    explicit Buffer(std::uint32_t capacity) : buffer{std::make_shared<std::string>(), capacity} {}
    operator IBuffer() const { return buffer; }
};

struct IRandomAccessStreamWithContentType {
    bool present = false;
    explicit operator bool() const noexcept { return present; }
    std::uint64_t Size() const;
    Foundation::IAsyncOperationWithProgress<IBuffer, std::uint32_t>
    ReadAsync(IBuffer const &buffer, std::uint32_t const &count, InputStreamOptions const &options) const;
};

struct IRandomAccessStreamReference {
    bool present = false;
    explicit operator bool() const noexcept { return present; }
    Foundation::IAsyncOperation<IRandomAccessStreamWithContentType> OpenReadAsync() const;
};

struct DataReader {
    IBuffer buffer;
    // The copy shares the bytes, so ReadBytes sees what ReadAsync wrote into them.
    static DataReader FromBuffer(IBuffer const &buffer) { return DataReader{buffer}; }
    void ReadBytes(array_view<std::uint8_t> value) const;
};

}  // namespace winrt::Windows::Storage::Streams
