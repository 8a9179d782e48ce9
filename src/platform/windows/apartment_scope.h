#pragma once

#include <winrt/base.h>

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
