#pragma once
// ZorvaEngine.Experimental.VFX.VFXEventAttribute: the script view of one event's attribute record. An attribute
// the script made owns its record and destroys it once, by Release, Dispose or, when forgotten, the finaliser;
// one handed out by the visual-effect runtime borrows it and only forgets the address.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
constexpr const char* kVFXModuleImage = "ZorvaEngine.VFXModule.dll";

namespace Experimental::VFX
{
class VFXEventAttribute final : public Tarvik::Object
{
    TARVIK_CLASS(VFXEventAttribute, Tarvik::Object)

public:
    VFXEventAttribute(void* nativePtr, bool owns) : m_NativePtr(nativePtr), m_Owns(owns) {}
    void Finalize() override;

    // An owned record goes back through "Internal_Destroy"; the address is 0 afterwards in every case.
    void Release();
    void Dispose();

    void* m_NativePtr = nullptr;
    bool m_Owns = false;
};
} // namespace Experimental::VFX
} // namespace ZorvaEngine
