#pragma once
// Fixed array of at most 128 plain functions announced together when an event fires, in registration order.
// Registration during an invocation takes effect in the same pass; a function removed during an invocation
// is not called afterwards and its slot is compacted away when the invocation ends. Nothing allocates.
// Not locked: ThreadSafeCallbackArray is the variant for arrays invoked from several threads. Both construct
// as constants, so an array in static storage needs no constructor run and costs no page until it is used.

#include "Runtime/Threads/Mutex.h"

#include <cstdint>

// Posts "Callback registration failed. Increase kMaxCallback.".
void ReportCallbackArrayFull();

template <class... Args> class CallbackArray
{
public:
    typedef void (*Function)(Args...);
    typedef void (*FunctionWithUserData)(const void* userData, Args...);
    static constexpr uint32_t kMaxCallback = 128;

    constexpr CallbackArray() = default;
    CallbackArray(const CallbackArray&) = delete;
    CallbackArray& operator=(const CallbackArray&) = delete;

    // Exactly one of the two functions is given. Refused with an error when all 128 slots are in use.
    bool Register(Function function, FunctionWithUserData functionWithUserData = nullptr,
                  const void* userData = nullptr)
    {
        if (m_Count >= kMaxCallback)
        {
            ReportCallbackArrayFull();
            return false;
        }
        Slot& slot = m_Slots[m_Count++];
        slot.userData = userData;
        if (function)
        {
            slot.function = reinterpret_cast<GenericFunction>(function);
            slot.takesUserData = false;
        }
        else
        {
            slot.function = reinterpret_cast<GenericFunction>(functionWithUserData);
            slot.takesUserData = true;
        }
        return true;
    }
    bool Register(FunctionWithUserData function, const void* userData) { return Register(nullptr, function, userData); }

    // Removes the first slot whose function and user data both match.
    void Unregister(Function function, const void* userData = nullptr)
    {
        UnregisterGeneric(reinterpret_cast<GenericFunction>(function), userData);
    }
    void Unregister(FunctionWithUserData function, const void* userData)
    {
        UnregisterGeneric(reinterpret_cast<GenericFunction>(function), userData);
    }

    bool IsRegistered(Function function, const void* userData = nullptr) const
    {
        return Find(reinterpret_cast<GenericFunction>(function), userData) >= 0;
    }
    bool IsRegistered(FunctionWithUserData function, const void* userData) const
    {
        return Find(reinterpret_cast<GenericFunction>(function), userData) >= 0;
    }

    void Invoke(Args... args)
    {
        CallbackArray* previous = m_BeingInvoked;
        m_BeingInvoked = this;
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            const Slot& slot = m_Slots[i];
            if (!slot.function)
                continue;
            if (slot.takesUserData)
                reinterpret_cast<FunctionWithUserData>(slot.function)(slot.userData, args...);
            else
                reinterpret_cast<Function>(slot.function)(args...);
        }
        m_BeingInvoked = previous;
        if (!previous)
            CleanupAfterInvoke();
    }

    // Removes the slots emptied during an invocation, keeping the order of the others.
    void CleanupAfterInvoke()
    {
        if (!m_NeedsCleanup)
            return;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Slots[i].function)
                m_Slots[kept++] = m_Slots[i];
        }
        for (uint32_t i = kept; i < m_Count; ++i)
            m_Slots[i] = Slot();
        m_Count = kept;
        m_NeedsCleanup = false;
    }

    uint32_t GetNumRegistered() const { return m_Count; }
    bool IsBeingInvoked() const { return m_BeingInvoked != nullptr; }

private:
    typedef void (*GenericFunction)();
    struct Slot
    {
        GenericFunction function = nullptr;
        const void* userData = nullptr;
        bool takesUserData = false;
    };

    int Find(GenericFunction function, const void* userData) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Slots[i].function == function && m_Slots[i].userData == userData)
                return (int)i;
        }
        return -1;
    }

    void UnregisterGeneric(GenericFunction function, const void* userData)
    {
        if (!function)
            return;
        int index = Find(function, userData);
        if (index < 0)
            return;
        m_Slots[index] = Slot();
        if (m_BeingInvoked)
        {
            m_NeedsCleanup = true;
            return;
        }
        for (uint32_t i = (uint32_t)index + 1; i < m_Count; ++i)
            m_Slots[i - 1] = m_Slots[i];
        m_Slots[--m_Count] = Slot();
    }

    Slot m_Slots[kMaxCallback];
    uint32_t m_Count = 0;
    CallbackArray* m_BeingInvoked = nullptr;
    bool m_NeedsCleanup = false;
};

// A callback array that any thread may invoke while others register and remove functions. One recursive
// mutex serialises them, so a function removed on one thread is not running on another once Unregister
// returns; a function may still remove itself or others while it is being called.
template <class... Args> class ThreadSafeCallbackArray
{
public:
    typedef typename CallbackArray<Args...>::Function Function;
    typedef typename CallbackArray<Args...>::FunctionWithUserData FunctionWithUserData;
    static constexpr uint32_t kMaxCallback = CallbackArray<Args...>::kMaxCallback;

    constexpr ThreadSafeCallbackArray() = default;
    ThreadSafeCallbackArray(const ThreadSafeCallbackArray&) = delete;
    ThreadSafeCallbackArray& operator=(const ThreadSafeCallbackArray&) = delete;

    bool Register(Function function, FunctionWithUserData functionWithUserData = nullptr,
                  const void* userData = nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Array.Register(function, functionWithUserData, userData);
    }
    bool Register(FunctionWithUserData function, const void* userData) { return Register(nullptr, function, userData); }
    void Unregister(Function function, const void* userData = nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Array.Unregister(function, userData);
    }
    void Unregister(FunctionWithUserData function, const void* userData)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Array.Unregister(function, userData);
    }
    bool IsRegistered(Function function, const void* userData = nullptr) const
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Array.IsRegistered(function, userData);
    }
    void Invoke(Args... args)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Array.Invoke(args...);
    }
    uint32_t GetNumRegistered() const
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Array.GetNumRegistered();
    }

private:
    mutable Mutex m_Mutex;
    CallbackArray<Args...> m_Array;
};
