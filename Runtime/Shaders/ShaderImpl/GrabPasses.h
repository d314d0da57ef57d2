#pragma once
// Grab passes copy what has been drawn so far into a texture for later passes: "_GrabTexture" at every use,
// a named texture once per camera. The grab textures of a frame come from the temporary render-texture pool
// and go back to it after the camera (ReleaseTemporaries). Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <map>

class Camera;
class RenderTexture;
class ShaderPass;
class ShaderPassContext;

// What a camera's grab of one name holds.
struct GrabPassProperties
{
    enum : uint32_t
    {
        kDefaultName = 1u << 0,
        kGrabbed = 1u << 1,
    };
    RenderTexture* texture = nullptr;
    RectInt rect;
    Vector4f texelSize;
    int32_t name = -1;
    uint32_t flags = 0;
    // Bit 2 (sRGB) of the target's descriptor flags when the camera last prepared it.
    uint32_t descFlags = 0;
};

// The grabs of one camera's render loop, by texture name.
class GrabPassStorage
{
public:
    GrabPassStorage() = default;
    GrabPassStorage(const GrabPassStorage&) = delete;
    GrabPassStorage& operator=(const GrabPassStorage&) = delete;

    GrabPassProperties* Find(int32_t name);
    GrabPassProperties& Insert(int32_t name, const GrabPassProperties& properties);
    size_t GetCount() const { return m_Grabs.size(); }
    void Clear() { m_Grabs.clear(); }

private:
    typedef std::map<int32_t, GrabPassProperties, std::less<int32_t>,
                     stl_allocator<std::pair<const int32_t, GrabPassProperties>, kMemRendererId>>
        GrabMap;
    GrabMap m_Grabs;
};

namespace GrabPasses
{
// Before a camera's render loop: the pass's grab texture recorded and published in the global properties.
// True when the storage holds a grab for the pass (false: there is no texture to grab into).
bool Prepare(GrabPassStorage& storage, const ShaderPass& pass, Camera& camera);
// At apply time. With storage a named grab copies once, the default one every time; without storage the render
// manager's current camera (none: nothing) gives the rectangle.
void Grab(const ShaderPass& pass, ShaderPassContext& context, GrabPassStorage* storage);
// After the camera: every grab texture back to the pool.
void ReleaseTemporaries();
// Forgets the textures without returning them (the pool went away).
void Reset();
// The texture grabbed into for a name this frame; null when there is none.
RenderTexture* GetGrabTexture(int32_t name);
} // namespace GrabPasses
