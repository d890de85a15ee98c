#pragma once
// A kernel object handle closed when it goes out of scope. Both null and INVALID_HANDLE_VALUE
// count as no handle, since Win32 calls use either for failure.

#include <windows.h>

#include <utility>

namespace platform::win {

class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE value) : value(value) {}
    ~ScopedHandle() { reset(); }
    ScopedHandle(ScopedHandle&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            value = std::exchange(other.value, nullptr);
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE get() const { return value; }
    bool valid() const { return value && value != INVALID_HANDLE_VALUE; }
    void reset()
    {
        if (valid())
            CloseHandle(value);
        value = nullptr;
    }

private:
    HANDLE value = nullptr;
};

} // namespace platform::win
