/*
 * Supplies and fills the textures that grab passes copy the current target into. With a
 * GrabPassStorage the work is split: Prepare takes the texture and records its rectangle before
 * the render loop, and Grab copies the pixels when the pass is applied. Without storage Grab does
 * both at once for the current camera. Both routes share the default texture and the list of named
 * grabs held here, which ReleaseTemporaries must empty once the camera is done, since the textures
 * belong to the temporary pool.
 */
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
namespace grab_passes
{
struct NamedGrab
{
    int32_t name;
    RenderTexture* texture;
};

RenderTexture* s_DefaultTexture = nullptr;
dynamic_array<NamedGrab>& NamedGrabs()
{
    static dynamic_array<NamedGrab> grabs(kMemRenderer);
    return grabs;
}

// Looked up on the first call and not during static start-up, when the name table may not exist
// yet.
int32_t DefaultName()
{
    static const int32_t name = GetPropertyID("_GrabTexture");
    return name;
}

int32_t TextureNameOf(const ShaderPass& pass)
{
    return pass.GetGrabTextureName() == -1 ? DefaultName() : pass.GetGrabTextureName();
}

// The camera's pixel rectangle; a negative corner shortens the rectangle instead.
RectInt CameraGrabRect(const Camera& camera)
{
    // A corner at x = -10 with width 100 becomes x = 0 with width 90, so the right edge stays
    // where it was.
    RectInt rect = camera.GetScreenViewportRectInt();
    if (rect.x < 0)
    {
        rect.width += rect.x;
        rect.x = 0;
    }
    if (rect.y < 0)
    {
        rect.height += rect.y;
        rect.y = 0;
    }
    return rect;
}

RenderTexture* TakeTexture(const Camera& camera, const RectInt& rect)
{
    // An active render target decides size and format, so the copy matches what is being drawn
    // into; the camera's rectangle and HDR setting count only when there is none.
    int32_t width = rect.width, height = rect.height;
    uint32_t format = 0;
    if (const RenderTexture* active = RenderTexture::GetActive(0))
    {
        width = active->GetWidth();
        height = active->GetHeight();
        format = active->GetColorFormat();
    }
    else
        format = GetGraphicsCaps().GetDefaultFormat(camera.GetHDR() ? kDefaultFormatHDR : kDefaultFormatLDR);
    if (width <= 0 || height <= 0 || GetRenderBufferManagerPtr() == nullptr)
        return nullptr;
    return GetRenderBufferManager().GetTempBuffer(width, height, kDepthFormatNone, format, 0, 1, 0);
}

// The texture of a name for this frame: the default name always takes a new one (the previous goes back to the
// pool), a named grab keeps the one it took. `shared` tells that a named texture was taken before.
RenderTexture* GetTexture(int32_t name, const Camera& camera, const RectInt& rect, bool fillNow, bool& shared)
{
    shared = false;
    RenderTexture* texture = nullptr;
    if (name == DefaultName())
    {
        // The previous default grab is returned before a new one is taken, so the default name
        // holds at most one pooled texture at a time.
        if (s_DefaultTexture != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(s_DefaultTexture);
        s_DefaultTexture = texture = TakeTexture(camera, rect);
    }
    else
    {
        dynamic_array<NamedGrab>& grabs = NamedGrabs();
        for (const NamedGrab& grab : grabs)
            if (grab.name == name)
            {
                shared = true;
                return grab.texture;
            }
        // Recorded before Create is tried, so that ReleaseTemporaries returns the texture to the
        // pool even if creation fails.
        texture = TakeTexture(camera, rect);
        if (texture != nullptr)
            grabs.push_back({name, texture});
    }
    if (texture == nullptr)
        return nullptr;
    texture->SetName("GrabPass Temp");
    if (!texture->Create())
        return nullptr;
    // Prepare passes false because the scene has not been drawn yet at that point; Grab copies
    // later. The route without storage passes true, since it already runs at the moment of the
    // grab.
    if (fillNow)
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    texture->SetFilterMode(kTexFilterBilinear);
    return texture;
}

void Publish(ShaderPassContext& context, int32_t name, RenderTexture* texture)
{
    TexturePropertyKey key(name);
    context.m_Properties.SetTexture(key, texture);
}
} // namespace grab_passes
} // namespace

using namespace grab_passes;

GrabPassProperties* GrabPassStorage::Find(int32_t name)
{
    // Map nodes do not move, so the returned pointer survives later inserts and is lost only when
    // the storage is cleared or destroyed.
    GrabMap::iterator it = m_Grabs.find(name);
    return it != m_Grabs.end() ? &it->second : nullptr;
}

GrabPassProperties& GrabPassStorage::Insert(int32_t name, const GrabPassProperties& properties)
{
    return m_Grabs[name] = properties;
}

namespace GrabPasses
{
bool Prepare(GrabPassStorage& storage, const ShaderPass& pass, Camera& camera)
{
    const int32_t name = TextureNameOf(pass);
    const RenderTexture* active = RenderTexture::GetActive(0);
    const uint32_t descFlags = active != nullptr ? active->GetRenderTextureDesc().flags & kRenderTextureSRGB : 0u;
    if (GrabPassProperties* existing = storage.Find(name))
    {
        // A second pass with the same name shares the recorded texture and rectangle; only the
        // sRGB bit follows the target that is active now.
        existing->descFlags = descFlags;
        return true;
    }
    const RectInt rect = CameraGrabRect(camera);
    bool shared = false;
    RenderTexture* texture = GetTexture(name, camera, rect, false, shared);
    if (texture == nullptr || texture->GetColorSurface() == nullptr)
        return false;
    GrabPassProperties properties;
    properties.texture = texture;
    properties.rect = rect;
    // Holds the reciprocal size followed by the size: an 800 by 400 texture gives (0.00125,
    // 0.0025, 800, 400).
    properties.texelSize = Vector4f(1.0f / float(texture->GetWidth()), 1.0f / float(texture->GetHeight()),
                                    float(texture->GetWidth()), float(texture->GetHeight()));
    properties.name = name;
    // A named texture that was already taken since the last release starts out as grabbed, so Grab
    // will publish it without copying again. The default name is never reported as shared.
    properties.flags =
        (name == DefaultName() ? GrabPassProperties::kDefaultName : 0u) | (shared ? GrabPassProperties::kGrabbed : 0u);
    properties.descFlags = descFlags;
    storage.Insert(name, properties);
    if (ShaderPassContext* global = GetGlobalPassContextPtr())
        Publish(*global, name, texture);
    return true;
}

void Grab(const ShaderPass& pass, ShaderPassContext& context, GrabPassStorage* storage)
{
    const int32_t name = TextureNameOf(pass);
    if (storage != nullptr)
    {
        GrabPassProperties* properties = storage->Find(name);
        if (properties == nullptr)
            return;
        const uint32_t flags = properties->flags;
        // Flags of 2 (a named grab already copied) skip the copy. Flags of 3 (the default name
        // after its first copy) do not, so each use of the default name sees what has been drawn
        // up to then.
        const bool onceDone =
            (flags & GrabPassProperties::kGrabbed) != 0 && (flags & GrabPassProperties::kDefaultName) == 0;
        if (!onceDone)
        {
            const RectInt& rect = properties->rect;
            properties->texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
            properties->flags |= GrabPassProperties::kGrabbed;
        }
        // Published even when the copy was skipped, because this context may not be the global one
        // Prepare published to.
        Publish(context, name, properties->texture);
        return;
    }
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    // The shared result needs no check here: for a named grab taken earlier GetTexture returns
    // before its copy step, which keeps that grab to one copy.
    bool shared = false;
    if (RenderTexture* texture = GetTexture(name, *camera, CameraGrabRect(*camera), true, shared))
        Publish(context, name, texture);
}

void ReleaseTemporaries()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool != nullptr && s_DefaultTexture != nullptr)
        pool->ReleaseTempBuffer(s_DefaultTexture);
    // The pointers are dropped even when the pool is gone. Keeping them would let a later
    // GetTexture hand out, or release a second time, a texture the pool may have given to someone
    // else.
    s_DefaultTexture = nullptr;
    for (const NamedGrab& grab : NamedGrabs())
        if (pool != nullptr)
            pool->ReleaseTempBuffer(grab.texture);
    NamedGrabs().clear();
}

void Reset()
{
    s_DefaultTexture = nullptr;
    NamedGrabs().clear_dealloc();
}

RenderTexture* GetGrabTexture(int32_t name)
{
    if (name == DefaultName())
        return s_DefaultTexture;
    for (const NamedGrab& grab : NamedGrabs())
        if (grab.name == name)
            return grab.texture;
    return nullptr;
}
} // namespace GrabPasses
