#pragma once
// Untyped, reference-counted references as the platform's C interfaces hand them out: each one made here holds
// one reference to its object until CFRelease gives it back; CFRetain adds one. Callers keep them as void*.

#include <atomic>
#include <cstdint>
#include <memory>

namespace ios
{
typedef void* CFTypeRef;

struct CFObject
{
    virtual ~CFObject() = default;
    std::atomic<int32_t> retainCount{1};
};

template <class T> struct CFObjectOf final : CFObject
{
    explicit CFObjectOf(std::shared_ptr<T> held) : object(std::move(held)) {}
    std::shared_ptr<T> object;
};

// Null for a null object.
template <class T> CFTypeRef CFBridgingRetain(std::shared_ptr<T> object)
{
    return object != nullptr ? static_cast<CFObject*>(new CFObjectOf<T>(std::move(object))) : nullptr;
}

// The object behind a reference, null for null or a reference to something else.
template <class T> std::shared_ptr<T> CFBridge(CFTypeRef ref)
{
    const auto* held = dynamic_cast<const CFObjectOf<T>*>(static_cast<const CFObject*>(ref));
    return held != nullptr ? held->object : nullptr;
}

inline CFTypeRef CFRetain(CFTypeRef ref)
{
    if (ref != nullptr)
        static_cast<CFObject*>(ref)->retainCount.fetch_add(1, std::memory_order_relaxed);
    return ref;
}

inline void CFRelease(CFTypeRef ref)
{
    if (ref != nullptr && static_cast<CFObject*>(ref)->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete static_cast<CFObject*>(ref);
}
} // namespace ios
