#pragma once
// Weak pointers: the owner of a target creates one shared control block with the target pointer and
// holds the first reference; every weak pointer holds another. When the target dies its owner
// clears the pointer and drops its reference, and the weak pointers then read null. The count
// changes atomically, so weak pointers may be copied and dropped on any thread; reading the target
// is not synchronised with its owner.

#include "Runtime/Utilities/SharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject<WeakPtrSharedData>
{
public:
    explicit WeakPtrSharedData(MemLabelId label) : ThreadSharedObject<WeakPtrSharedData>(label) {}
    virtual void* GetTargetPointer() const = 0;
};

template <class T> class WeakPtr
{
public:
    // The control block of one target.
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(MemLabelId label, T* target) : WeakPtrSharedData(label), m_Target(target) {}
        void* GetTargetPointer() const override { return m_Target; }
        T* GetTarget() const { return m_Target; }
        // Called by the owner when the target is destroyed, before it releases its reference.
        void ClearTarget() { m_Target = nullptr; }

    private:
        T* m_Target;
    };

    // Made by the target's owner, which holds the returned reference.
    static SharedData* CreateSharedData(MemLabelId label, T* target)
    {
        return SharedObjectFactory<WeakPtrSharedData>::template Create<SharedData>(label, target);
    }

    WeakPtr() = default;
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (other.m_Data != nullptr)
            other.m_Data->AddRef();
        Reset();
        m_Data = other.m_Data;
        return *this;
    }
    ~WeakPtr() { Reset(); }

    void Reset()
    {
        if (m_Data != nullptr)
            m_Data->Release();
        m_Data = nullptr;
    }
    // Null once the target is gone.
    T* Get() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    SharedData* m_Data = nullptr;
};
