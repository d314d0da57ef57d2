#pragma once
// A class's animation binding kept in a slot: made and registered with the animation module at class
// initialisation, only while that module is present and the slot is empty; unregistered and freed (under
// kMemAnimation) at clean-up.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cstdint>

template <class Binding>
void RegisterAnimationBindingSlot(const RuntimeType* type, int32_t kind, Binding*& slot, Binding* (*create)())
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || slot != nullptr)
        return;
    slot = create();
    animation->RegisterAnimationBinding(type, kind, slot);
}

template <class Binding> void UnregisterAnimationBindingSlot(const RuntimeType* type, int32_t kind, Binding*& slot)
{
    if (slot == nullptr)
        return;
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(type, kind, nullptr);
    ZORVA_DELETE(slot, kMemAnimation);
    slot = nullptr;
}
