/*
 * Serves two static Graphics calls: the instance limit, which native code can also read through
 * GraphicsScripting, and a region copy between two textures. Neither has a self object to resolve,
 * so the copy only turns its two texture references into native pointers and passes the rest on.
 */
#include "Runtime/Export/Graphics/GraphicsBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/Texture.h"

namespace GraphicsScripting
{
int32_t GetMaxDrawMeshInstanceCount()
{
    // With this limit, 2000 instances need two draws, for example 1023 and 977.
    return 1023;
}
} // namespace GraphicsScripting

int32_t Graphics_CUSTOM_Internal_GetMaxDrawMeshInstanceCount()
{
    return GraphicsScripting::GetMaxDrawMeshInstanceCount();
}

// Null or destroyed textures reach the copy as null, which reports them itself.
void Graphics_CUSTOM_CopyTexture_Region(ScriptingObjectPtr source_, int32_t sourceElement, int32_t sourceMip,
                                        int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                                        ScriptingObjectPtr destination_, int32_t destinationElement,
                                        int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    // Declared before the native pointers so that both slots stay in scope until CopyTexture has
    // returned.
    ScriptingReferenceSlot source(source_), destination(destination_);
    Texture* from = static_cast<Texture*>(static_cast<Object*>(source.GetCachedPtr()));
    Texture* to = static_cast<Texture*>(static_cast<Object*>(destination.GetCachedPtr()));
    CopyTexture(from, sourceElement, sourceMip, sourceX, sourceY, width, height, to, destinationElement, destinationMip,
                destinationX, destinationY);
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Graphics, Internal_GetMaxDrawMeshInstanceCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Graphics, CopyTexture_Region)
