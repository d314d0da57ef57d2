#pragma once
// What the script side of every feature module shares around its internal calls (the calls themselves go
// through Tarvik::InternalCall: resolved by name once, then one load and one indirect call):
// - out-structure results: a zero-filled local goes to the engine by address and comes back by value, so a
//   call that writes nothing answers zeros;
// - handle objects: script objects that own a native record other than an engine object keep its address
//   in their first field and give it back once, whether their release or their finaliser comes first.

#include "Tarvik/Object.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace ZorvaEngine
{
template <class T, class Call> T OutStructureResult(Call&& call)
{
    static_assert(std::is_trivially_copyable_v<T>, "out-structures are plain records");
    T result;
    std::memset(static_cast<void*>(&result), 0, sizeof(T));
    std::forward<Call>(call)(&result);
    return result;
}

// Clears the handle before giving the record back: a second release finds nothing to free.
template <class Release> void ReleaseNativeHandle(void*& handle, Release&& release)
{
    void* record = std::exchange(handle, nullptr);
    if (record != nullptr)
        std::forward<Release>(release)(record);
}

// A handle object's finaliser: its release, then the base finaliser, which runs also when the release raises.
template <class Release> void FinalizeAfterRelease(Tarvik::Object* self, Release&& release)
{
    try
    {
        std::forward<Release>(release)();
    }
    catch (...)
    {
        self->Tarvik::Object::Finalize();
        throw;
    }
    self->Tarvik::Object::Finalize();
}
} // namespace ZorvaEngine
