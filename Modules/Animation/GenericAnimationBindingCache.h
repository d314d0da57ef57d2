#pragma once
// The engine's one registry of custom animation bindings: each module's binding for the properties of a
// class (and the classes derived from it) that are not plain fields, under its custom binding index.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IAnimationBinding;
struct RuntimeType;

class GenericAnimationBindingCache
{
public:
    static constexpr uint32_t kCustomBindingCount = 41;

    GenericAnimationBindingCache();

    // Appends (class, index) and stores the binding at the index; the caller keeps ownership. A null binding
    // empties the index and drops its registrations (a module that goes away unregisters so).
    void RegisterIAnimationBinding(const RuntimeType* type, uint32_t index, IAnimationBinding* binding);

    // The binding at `index`; null past the table or where none is registered.
    IAnimationBinding* GetCustomBinding(uint32_t index) const
    {
        return index < kCustomBindingCount ? m_CustomBindings[index] : nullptr;
    }
    struct Registration
    {
        const RuntimeType* type;
        uint32_t index;
    };
    // In registration order.
    const dynamic_array<Registration>& GetRegistrations() const { return m_Registrations; }

private:
    dynamic_array<Registration> m_Registrations;
    dynamic_array<IAnimationBinding*> m_CustomBindings;
};

// Null before start-up and after shutdown.
GenericAnimationBindingCache* GetGenericAnimationBindingCache();
