#pragma once
// ZorvaEngine.Experimental.VFX.VFXSpawnerState: the script view of one spawner's running state. The runtime
// makes its states through CreateSpawnerStateWrapper, borrowing, and points them at its record before each
// script callback (SetWrapValue); a state made with the owning flag destroys its record once and refuses to be
// pointed elsewhere.

#include "ScriptAPI/VFX/VFXEventAttribute.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine::Experimental::VFX
{
class VFXSpawnerState final : public Tarvik::Object
{
    TARVIK_CLASS(VFXSpawnerState, Tarvik::Object)

public:
    VFXSpawnerState(void* nativePtr, bool owns) : m_NativePtr(nativePtr), m_Owns(owns) {}
    void Finalize() override;

    // An owned record goes back through "Internal_Destroy"; the address is 0 afterwards in every case.
    void Release();
    void Dispose();

    // Engine entry points: a new borrowing state at address 0, and the address the runtime hands over. An owning
    // state raises System.Exception and keeps its own.
    static VFXSpawnerState* CreateSpawnerStateWrapper();
    void SetWrapValue(void* nativePtr);

    static constexpr const char* kOwnedStateRefusal =
        "This VFXSpawnerState owns its native state and cannot be pointed at another one";

    void* m_NativePtr = nullptr;
    bool m_Owns = false;
};
} // namespace ZorvaEngine::Experimental::VFX
