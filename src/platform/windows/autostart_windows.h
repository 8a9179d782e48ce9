#pragma once

// Free of Qt, like the key sender, so that `make check-windows` compiles it
// with a bare MinGW toolchain.

#include "platform/autostart.h"

#include <string>

// A value in the per-user Run key,
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, whose data
// Explorer runs as a command line when the user logs on.
class RunKeyAutostart final : public Autostart {
public:
    explicit RunKeyAutostart(std::wstring value_name = L"Lumaroo");

    bool set_enabled(bool on) override;

private:
    std::wstring value_name_;
};

// The Run value's data for `executable`: the path in double quotes, so that a
// folder with a space in its name ("C:\Program Files\...") is not split into a
// program and its arguments.
std::wstring run_command(const std::wstring &executable);
