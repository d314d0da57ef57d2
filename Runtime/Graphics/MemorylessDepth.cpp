/*
 * Answers whether depth is memoryless by combining the mode, read afresh from the player settings
 * on each query, with one shared flag byte that callers can clear through the pointer they are
 * given.
 */
#include "Runtime/Graphics/MemorylessDepth.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
struct MemorylessDepthFlag
{
    uint8_t value = 1;

    MemorylessDepthFlag() { GetModuleCallbackRecord().sceneUnloaded.Register(&OnSceneUnloaded, this); }
    ~MemorylessDepthFlag() { GetModuleCallbackRecord().sceneUnloaded.Unregister(&OnSceneUnloaded, this); }

    static void OnSceneUnloaded(const void* self, ZorvaScene*)
    {
        static_cast<MemorylessDepthFlag*>(const_cast<void*>(self))->value = 1;
    }
};

RuntimeStatic<MemorylessDepthFlag> s_Flag(kMemGfxDevice, alignof(MemorylessDepthFlag), "Rendering",
                                          "MemorylessDepthFlag");

int32_t MemorylessMode()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without player settings the mode is 0, so both queries answer false.
    return settings != nullptr ? settings->framebufferDepthMemorylessMode : 0;
}
} // namespace

uint8_t* GetMemorylessDepthFlag()
{
    return &s_Flag.Get()->value;
}

bool IsMemorylessDepth(const uint8_t* flag)
{
    const int32_t mode = MemorylessMode();
    // Mode 1 ignores the flag, so null is fine there; in mode 2 a null flag counts as cleared.
    return mode == 1 || (mode == 2 && flag != nullptr && *flag == 1);
}

bool IsMemorylessDepthMode1()
{
    return MemorylessMode() == 1;
}
