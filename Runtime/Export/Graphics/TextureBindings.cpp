#include "Runtime/Export/Graphics/TextureBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Constructs and resets T, runs the initialisation; links and wakes it on success, destroys it otherwise.
template <class T, class Initialize> bool CreateTexture(ScriptingObjectPtr self_, Initialize&& initialize)
{
    ScriptingReferenceSlot self(self_);
    T* texture = static_cast<T*>(
        Object::Produce(TypeOf<T>(), TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return false;
    texture->Reset();
    if (!initialize(*texture))
    {
        DestroyObjectHighLevel(texture);
        return false;
    }
    AttachScriptingWrapper(self.Get(), texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return true;
}
} // namespace

bool Cubemap_CUSTOM_Internal_CreateImpl(ScriptingObjectPtr self, int32_t faceSize, int32_t graphicsFormat,
                                        int32_t flags, void* nativeTexture)
{
    return CreateTexture<Cubemap>(
        self, [&](Cubemap& cubemap)
        { return cubemap.InitCubemap(faceSize, faceSize, uint32_t(graphicsFormat), flags, -1, nativeTexture); });
}

bool CubemapArray_CUSTOM_Internal_CreateImpl(ScriptingObjectPtr self, int32_t faceSize, int32_t cubemapCount,
                                             int32_t graphicsFormat, int32_t flags)
{
    return CreateTexture<CubemapArray>(
        self, [&](CubemapArray& array)
        { return array.InitCubemapArray(faceSize, faceSize, cubemapCount, uint32_t(graphicsFormat), flags != 0); });
}

bool Texture3D_CUSTOM_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth,
                                          int32_t graphicsFormat, bool mipChain)
{
    return CreateTexture<Texture3D>(
        self, [&](Texture3D& texture)
        { return texture.InitTexture3D(width, height, depth, uint32_t(graphicsFormat), mipChain); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Cubemap, Internal_CreateImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(CubemapArray, Internal_CreateImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture3D, Internal_CreateImpl)
