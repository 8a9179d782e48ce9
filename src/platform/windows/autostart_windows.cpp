#include "platform/windows/autostart_windows.h"

#include <windows.h>

namespace {

constexpr wchar_t k_run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The running executable's full path; empty when Windows cannot give it.
// GetModuleFileNameW truncates a path that does not fit and then returns the
// buffer's size, so the buffer grows until the path fits with room to spare.
std::wstring executable_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0)
            return {};
        if (length < size) {
            path.resize(length);
            return path;
        }
        // Paths reach at most 32 767 characters with the \\?\ prefix.
        if (size >= 32'768)
            return {};
        path.resize(size * 2);
    }
}

// Closes the key however the function is left.
class OpenKey {
public:
    OpenKey() = default;
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;
    ~OpenKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    HKEY *out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool add_value(const std::wstring &name, const std::wstring &command)
{
    OpenKey run;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, k_run_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, run.out(), nullptr) != ERROR_SUCCESS)
        return false;
    // A REG_SZ's size is in bytes and counts the terminating null.
    const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(run.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(command.c_str()),
                          bytes) == ERROR_SUCCESS;
}

bool remove_value(const std::wstring &name)
{
    OpenKey run;
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, k_run_key, 0, KEY_SET_VALUE, run.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;  // no Run key, so no value in it
    if (opened != ERROR_SUCCESS)
        return false;
    const LSTATUS deleted = RegDeleteValueW(run.get(), name.c_str());
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

}  // namespace

RunKeyAutostart::RunKeyAutostart(std::wstring value_name) : value_name_(std::move(value_name)) {}

bool RunKeyAutostart::set_enabled(bool on)
{
    if (!on)
        return remove_value(value_name_);
    const std::wstring executable = executable_path();
    return !executable.empty() && add_value(value_name_, run_command(executable));
}

std::wstring run_command(const std::wstring &executable)
{
    return L"\"" + executable + L"\"";
}

std::shared_ptr<Autostart> make_platform_autostart()
{
    return std::make_shared<RunKeyAutostart>();
}
