#pragma once
// One kind's descriptors as read from one manifest: the kind's list key and the descriptors themselves, which
// live in this object's array. The manager keeps the object while any of its lists points at one of them.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class XRSubsystemDescriptor;

class XRJsonObject
{
public:
    explicit XRJsonObject(const char* key) : m_Key(key) {}
    virtual ~XRJsonObject() = default;
    XRJsonObject(const XRJsonObject&) = delete;
    XRJsonObject& operator=(const XRJsonObject&) = delete;

    virtual uint32_t GetDescriptorCount() const = 0;
    virtual XRSubsystemDescriptor* GetDescriptor(uint32_t index) = 0;

    const char* GetKey() const { return m_Key; }

private:
    const char* m_Key;
};

// A kind's list object over its own descriptor class. Descriptors are made in place once, at their final
// addresses, and never moved.
template <class Descriptor> class XRJsonObjectOf : public XRJsonObject
{
public:
    explicit XRJsonObjectOf(const char* key) : XRJsonObject(key) {}

    uint32_t GetDescriptorCount() const override { return static_cast<uint32_t>(m_Descriptors.size()); }
    XRSubsystemDescriptor* GetDescriptor(uint32_t index) override
    {
        return index < m_Descriptors.size() ? &m_Descriptors[index] : nullptr;
    }
    Descriptor& At(uint32_t index) { return m_Descriptors[index]; }

    // Makes count default descriptors; only once, on an empty object.
    void MakeDescriptors(uint32_t count)
    {
        dynamic_array<Descriptor> made(count, kMemVR);
        m_Descriptors.swap(made);
    }

private:
    dynamic_array<Descriptor> m_Descriptors{kMemVR};
};
