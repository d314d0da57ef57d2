/*
 * Makes texture IDs by adding 11 to the handles of one shared handle manager and takes 11 off
 * again on free, both under the same lock. It also owns the texture map, emptied by a registered
 * cleanup callback.
 */
#include "Runtime/GfxDevice/TextureIDs.h"

#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/Threads/CountingLock.h"
#include "Runtime/Utilities/HandleManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
constexpr uint32_t kFirstTextureID = 11;
constexpr uint32_t kTextureIDReuseDelay = 1024;

struct TextureIDAllocator
{
    // Set on construction, so the delay already applies to the first ID freed.
    TextureIDAllocator() { handles.SetReuseDelay(kTextureIDReuseDelay); }

    HandleManager handles;
    CountingLock lock;
};

RuntimeStatic<TextureIDAllocator> s_Allocator(kMemGfxDevice, alignof(TextureIDAllocator), "GfxDevice", "TextureIDs");
GfxResourceIDMap s_TextureIDMap;

void ClearTextureIDMap(void*)
{
    s_TextureIDMap.Clear();
}

RuntimeInitCallbackRegistration s_TextureIDMapCleanup(nullptr, &ClearTextureIDMap, 0);
} // namespace

TextureID CreateTextureID()
{
    TextureIDAllocator& allocator = *s_Allocator;
    CountingLock::AutoLock lock(allocator.lock);
    return allocator.handles.Allocate() + kFirstTextureID;
}

void FreeTextureID(TextureID id)
{
    TextureIDAllocator& allocator = *s_Allocator;
    CountingLock::AutoLock lock(allocator.lock);
    // Without the test, 0 - 11 would wrap to 4294967285 and be freed as a handle.
    if (id != 0)
        allocator.handles.Free(id - kFirstTextureID);
}

GfxResourceIDMap& GetTextureIDMap()
{
    return s_TextureIDMap;
}
