#pragma once
// A persistent reference to an engine object: in memory the instance ID, on the wire a file-local
// identifier {m_FileID, m_PathID} (or the instance ID itself when the data does not belong to a file).

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"

template <class T> class PPtr
{
public:
    PPtr() : m_InstanceID(kInstanceIDNone) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : kInstanceIDNone) {}
    static PPtr FromInstanceID(InstanceID instanceID)
    {
        PPtr reference;
        reference.m_InstanceID = instanceID;
        return reference;
    }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == kInstanceIDNone; }

    // The live object, or null when none of this class is registered under the ID.
    T* Dereference() const
    {
        return m_InstanceID != kInstanceIDNone ? object_cast<T>(Object::IDToPointer(m_InstanceID)) : nullptr;
    }
    operator T*() const { return Dereference(); }
    T* operator->() const { return Dereference(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

    // "PPtr<" + class name + ">"; script classes name themselves with "PPtr<$".
    static const char* GetTypeString()
    {
        static const core::string name = core::string("PPtr<") + T::GetClassStringStatic() + ">";
        return name.c_str();
    }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(m_InstanceID); }

private:
    InstanceID m_InstanceID;
};
