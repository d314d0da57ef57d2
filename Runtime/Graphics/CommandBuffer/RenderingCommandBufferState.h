#pragma once
// What one replay of a command buffer works with, built right before the replay and destroyed right after:
// the buffer's instance-ID lists resolved to objects, the rendering camera's built-in targets, one render
// node per draw source in the given render-node queue, and the temporary render textures the stream made,
// by name. GetAndCheckRT resolves the render-target references of the commands. Main thread only.

#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Material;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedMaterialData;
class Texture;

struct TempRTPair
{
    int32_t nameID;
    RenderTexture* texture;
};
typedef dynamic_array<TempRTPair> TempRTList;

struct RenderingCommandBufferState
{
    static constexpr int32_t kBuiltinCount = 20;

    explicit RenderingCommandBufferState(const RenderingCommandBuffer& source);

    const RenderingCommandBuffer* buffer;
    bool setUp = false;
    TempRTList* tempList;
    TempRTList ownTemps{kMemTempAlloc};
    RenderTexture* builtins[kBuiltinCount] = {};
    dynamic_array<RenderTexture*> renderTextures{kMemTempAlloc};
    dynamic_array<Texture*> textures{kMemTempAlloc};
    dynamic_array<Material*> materials{kMemTempAlloc};
    dynamic_array<Shader*> shaders{kMemTempAlloc};
    dynamic_array<SharedMaterialData*> materialData{kMemTempAlloc};
    dynamic_array<uint32_t> nodeIndices{kMemTempAlloc};
};

// A caller's temporary list keeps its temporaries past the replay; without one the state's own is used.
// A camera target replaces built-in entry 2.
RenderingCommandBufferState* PrepareForExecution(const RenderingCommandBuffer& buffer, RenderNodeQueue& queue,
                                                 TempRTList* temporaries, RenderTexture* cameraTarget);
// Releases the state's own temporaries and its material references, and frees it.
void DestroyState(RenderingCommandBufferState* state);
// `texture` comes in as the list entry the reference's index chose; false (with the warning for a missing
// temporary or built-in target) when the reference cannot be resolved.
bool GetAndCheckRT(RenderingCommandBufferState& state, int32_t builtinType, int32_t nameID, const char* context,
                   RenderTexture*& texture);
TempRTPair* FindTempRTPair(RenderingCommandBufferState& state, int32_t nameID);
// Every temporary of the list back to the pool; the list is emptied.
void ReleaseTemporaryRTs(TempRTList& temporaries);
