#pragma once

#include <combaseapi.h>
#include <winrt/base.h>

// C++/WinRT caches every activation factory it obtains (the session
// manager's among them) for the life of the process, and those factories
// belong to the multi-threaded apartment. Requests enter and leave the
// apartment on their own threads (see ApartmentScope), so between two of them
// nothing but the UI thread, by chance, would keep it alive, and a cached
// factory could outlive it. A usage of the apartment taken once, by the
// back-ends' factories at start, and never given back keeps it for the whole
// process.
inline void keep_multithreaded_apartment()
{
    static const bool kept = [] {
        CO_MTA_USAGE_COOKIE cookie{};
        return CoIncrementMTAUsage(&cookie) == S_OK;
    }();
    static_cast<void>(kept);
}

// Holds the calling thread in the multi-threaded apartment for one request to
// the Windows Runtime (a poll of the media session, one step of a pause).
// Every request runs on a detached worker thread, so the apartment is entered
// and left per request, balanced, on the thread itself: a thread_local guard
// would leave it in a thread-exit destructor, under the loader lock, and a
// process-wide one would tie the Windows Runtime to whichever thread came
// first. Declared before any Windows Runtime object of the request, it is left
// only after all of them are released, so no such object outlives its request.
class ApartmentScope {
public:
    // Throws, without entering, when the thread cannot join the multi-threaded
    // apartment.
    ApartmentScope() { winrt::init_apartment(winrt::apartment_type::multi_threaded); }
    ~ApartmentScope() { winrt::uninit_apartment(); }
    ApartmentScope(const ApartmentScope &) = delete;
    ApartmentScope &operator=(const ApartmentScope &) = delete;
};
