#pragma once
// Equality of the script classes that own a native value (curves, gradients): the same object or the same
// native value is equal; otherwise the engine compares the two values. The hash is the native address's
// low 32 bits, so objects equal by content usually hash apart.

#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
// Equals(object): null and objects of another runtime class are unequal; the typed form decides the rest.
template <class T> bool NativeValueEquals(T* self, Tarvik::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == self)
        return true;
    if (other->GetClass() != self->GetClass())
        return false;
    return self->Equals(Tarvik::Cast<T>(other));
}

// Equals(typed): the engine's comparison of the two native values (of type Native) through internalEquals.
template <class Native, class T, class InternalEquals>
bool NativeValueEquals(T* self, T* other, InternalEquals& internalEquals)
{
    if (other == nullptr)
        return false;
    if (other == self || other->m_NativePtr == self->m_NativePtr)
        return true;
    return internalEquals(ToScriptingObject(self), static_cast<Native*>(other->m_NativePtr));
}

inline int32_t NativeValueHash(const void* nativePtr)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(nativePtr));
}
} // namespace ZorvaEngine
