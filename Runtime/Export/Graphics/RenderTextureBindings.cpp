/*
 * Forwards script calls on a render texture to the native object, one native method per call.
 * Reads and writes resolve the script object through RunCheckedInternalCall, while creation uses
 * the unchecked form because there is no native texture to find yet. The only conversion of values
 * with cases of its own is from depth bits to a depth format. Descriptors cross by pointer, since
 * they are structures read or written whole.
 */
#include "Runtime/Export/Graphics/RenderTextureBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

int32_t DepthBufferFormatFromBits(int32_t bits)
{
    // Negative values are treated like 0 and mean no depth buffer.
    if (bits <= 0)
        return kDepthFormatNone;
    // Requests are rounded up to the next format: 1 to 16 give the 16-bit one, while 24 and 32
    // both give 24 bits with stencil, the largest choice here.
    return bits <= 16 ? kDepthFormat16 : kDepthFormat24Stencil;
}

int32_t RenderTexture_CUSTOM_get_width(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<RenderTexture, int32_t>(self, [](RenderTexture& texture, ScriptingExceptionPtr&)
                                                          { return texture.GetWidth(); });
}

void RenderTexture_CUSTOM_set_width(ScriptingObjectPtr self, int32_t width)
{
    // The width is passed on as given; any limit on it is up to the texture, not this layer.
    RunCheckedInternalCall<RenderTexture>(self, [&](RenderTexture& texture, ScriptingExceptionPtr&)
                                          { texture.SetWidth(width); });
}

int32_t RenderTexture_CUSTOM_get_height(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<RenderTexture, int32_t>(self, [](RenderTexture& texture, ScriptingExceptionPtr&)
                                                          { return texture.GetHeight(); });
}

void RenderTexture_CUSTOM_set_height(ScriptingObjectPtr self, int32_t height)
{
    RunCheckedInternalCall<RenderTexture>(self, [&](RenderTexture& texture, ScriptingExceptionPtr&)
                                          { texture.SetHeight(height); });
}

void RenderTexture_CUSTOM_set_graphicsFormat(ScriptingObjectPtr self, int32_t format)
{
    RunCheckedInternalCall<RenderTexture>(self, [&](RenderTexture& texture, ScriptingExceptionPtr&)
                                          { texture.SetColorFormat(uint32_t(format)); });
}

void RenderTexture_CUSTOM_SetSRGBReadWrite(ScriptingObjectPtr self, bool sRGB)
{
    RunCheckedInternalCall<RenderTexture>(self, [&](RenderTexture& texture, ScriptingExceptionPtr&)
                                          { texture.SetSRGBReadWrite(sRGB); });
}

void RenderTexture_CUSTOM_Internal_Create(ScriptingObjectPtr self_)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr&)
        {
            // The script reference is held in a slot while the native texture is produced and is
            // read back through Get() only when the two are attached.
            ScriptingReferenceSlot self(self_);
            RenderTexture* texture =
                static_cast<RenderTexture*>(Object::Produce(TypeOf<RenderTexture>(), TypeOf<RenderTexture>(),
                                                            kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // Leaving here keeps the script object unattached, and no exception is raised.
            if (texture == nullptr)
                return;
            // The mark is set before Reset and AwakeFromLoad, so both run on a texture already
            // known to come from a script. Attaching also precedes the awake step, which therefore
            // finds the script object in place.
            texture->MarkCreatedFromScript();
            texture->Reset();
            AttachScriptingWrapper(self.Get(), texture);
            texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        });
}

void RenderTexture_CUSTOM_SetRenderTextureDescriptor_Injected(ScriptingObjectPtr self, const RenderTextureDesc* desc)
{
    // The descriptor is dereferenced only inside the body, after the script object has been
    // resolved.
    RunCheckedInternalCall<RenderTexture>(self, [&](RenderTexture& texture, ScriptingExceptionPtr&)
                                          { texture.SetRenderTextureDescFromScript(*desc); });
}

void RenderTexture_CUSTOM_GetDescriptor_Injected(ScriptingObjectPtr self, RenderTextureDesc* ret)
{
    // When there is no native texture the body does not run and *ret is left untouched.
    RunCheckedInternalCall<RenderTexture>(self, [&](RenderTexture& texture, ScriptingExceptionPtr&)
                                          { *ret = texture.GetRenderTextureDesc(); });
}

void RenderTexture_CUSTOM_set_depth(ScriptingObjectPtr self, int32_t bits)
{
    // Scripts give a bit count but the texture stores a format, so 24 arrives as
    // kDepthFormat24Stencil.
    RunCheckedInternalCall<RenderTexture>(self, [&](RenderTexture& texture, ScriptingExceptionPtr&)
                                          { texture.SetDepthFormat(DepthBufferFormatFromBits(bits)); });
}

// These names must match the RenderTexture_CUSTOM_ functions and the Register_ declarations in the
// header.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, get_width)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, set_width)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, get_height)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, set_height)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, set_graphicsFormat)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, SetSRGBReadWrite)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, Internal_Create)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, SetRenderTextureDescriptor_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, GetDescriptor_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RenderTexture, set_depth)
