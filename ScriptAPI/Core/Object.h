#pragma once
// ZorvaEngine.Object: the script-side base of every engine object that scripts hold. Its one field is the
// native peer's address, which the engine writes when it links a wrapper and clears when the native object
// drops it; a zero peer makes the object count as destroyed.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
constexpr const char* kCoreModuleImage = "ZorvaEngine.CoreModule.dll";

class Object : public Tarvik::Object
{
    TARVIK_CLASS(Object, Tarvik::Object)

public:
    void* GetCachedPtr() const { return m_CachedPtr; }
    bool IsNativeObjectAlive() const { return m_CachedPtr != nullptr; }

    void* m_CachedPtr = nullptr;
};
} // namespace ZorvaEngine
