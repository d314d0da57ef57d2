/*
 * Ties the module to three engine events: initialising raises the loaded flag and seeds the shared
 * effect generator, and clean-up lowers the flag and cleans up the animation binding, so the flag
 * is true between those two events.
 */
#include "Modules/VFX/VFXModule.h"

#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAnimationBinding.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"

namespace
{
bool s_VFXModuleLoaded = false;

void VFXModuleHook() {}

void InitializeVFXModule()
{
    s_VFXModuleLoaded = true;
    SeedGlobalEffectRandom();
}

void CleanupVFXModule()
{
    s_VFXModuleLoaded = false;
    CleanupVisualEffectAnimationBinding();
}
} // namespace

bool IsVFXModuleLoaded()
{
    return s_VFXModuleLoaded;
}

void RegisterVFXModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.moduleHook.Register(&VFXModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&InitializeVFXModule, nullptr, nullptr);
    events.moduleCleanup.Register(&CleanupVFXModule, nullptr, nullptr);
}
