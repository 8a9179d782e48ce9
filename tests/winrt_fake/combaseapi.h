#pragma once

// Stand-in for the one COM call src/platform/windows/ makes outside C++/WinRT,
// with the Windows SDK's signature; the test counts it through
// fake_winrt::mta_usages().

#include <cstdint>

using HRESULT = std::int32_t;
using CO_MTA_USAGE_COOKIE = struct CO_MTA_USAGE_COOKIE__ *;
inline constexpr HRESULT S_OK = 0;

HRESULT CoIncrementMTAUsage(CO_MTA_USAGE_COOKIE *cookie);
