/*
 * Renders a camera into the faces of a cube texture, and blends and blurs cube render textures
 * face by face and mip by mip. Blending and blurring share one path: a cached material, a
 * full-screen orthographic matrix, and quads whose texture coordinates are directions into the
 * cube. The capture turns the camera to each face, culls and renders into a temporary target, then
 * copies the image to the face or reads it back into the cubemap. On the way it overrides state of
 * the camera, the render manager and the device, so what it saves and what it restores must stay
 * matched. A separate step draws culled objects with a replacement shader into a world-position
 * texture that the camera keeps.
 */
#include "Runtime/Camera/CubemapRendering.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace cubemap_rendering
{
ProfilerMarker s_CaptureMarker(kProfilerCategoryRender, "Camera.RenderToCubemap");
ProfilerMarker s_ConvolutionMarker(kProfilerCategoryRender, "ReflectionProbes.Convolution");
ProfilerMarker s_BlendMarker(kProfilerCategoryRender, "BlendCubemap");
ProfilerMarker s_ODSWorldMarker(kProfilerCategoryRender, "UpdateODSWorldTexture");
// The four-float render-texture format.
constexpr uint32_t kODSRenderTextureFormat = 11;

// World-to-view rotations in the order +X, -X, +Y, -Y, +Z, -Z. The rows are the view's right, up
// and backward axes: face 0 has (-1, 0, 0) as its third row, so a point on +X gets a negative view
// z and lies in front of the camera. On the four side faces up is -Y, so they render upside down,
// the way cube rows run.
const CubeFaceRotation kFaceRotations[6] = {
    {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}, {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
    {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},   {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
    {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},  {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
};

// Directions to the four corners of each face, in the same face order; one component is constant,
// such as x = 1 for face 0. Interpolated over a quad they give each pixel the direction of its own
// cube texel, so the order of the corners must match the vertex order in DrawCubeFaceQuad.
const float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// 1 - 1/65536: one of the steps that DrawFaces takes, below 1.
constexpr float kFirstFaceDepth = 0.99998474f;
constexpr uint32_t kMaterialHideFlags = 61;

// The values index s_Materials, so the two must keep the same order.
enum CubeMaterial
{
    kCubeBlend = 0,
    kCubeCopy = 1,
    kCubeBlur = 2,
};

// Made on first use from the shaders the script mapper knows; made again when the shader was replaced.
struct CachedMaterial
{
    // The material is held by instance ID, not by pointer: if it is destroyed elsewhere the lookup
    // yields null and GetCubeMaterial makes a new one.
    const char* shaderName;
    InstanceID material;
};
CachedMaterial s_Materials[3] = {
    {"Hidden/CubeBlend", kInstanceIDNone}, {"Hidden/CubeCopy", kInstanceIDNone}, {"Hidden/CubeBlur", kInstanceIDNone}};

// Null when the shader cannot be found, even if a material was cached earlier, so every caller has
// to test the result before drawing.
Material* GetCubeMaterial(int32_t index)
{
    CachedMaterial& cached = s_Materials[index];
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(cached.shaderName) : nullptr;
    Material* material = object_cast<Material>(Object::IDToPointer(cached.material));
    if (shader == nullptr)
        return nullptr;
    if (material != nullptr && material->GetShader() == shader)
        return material;
    // A material made for a replaced shader is destroyed before its ID is overwritten; afterwards
    // nothing here could reach it any more.
    if (material != nullptr)
        DestroyObjectHighLevel(material);
    material = Material::CreateMaterial(shader, kMaterialHideFlags);
    cached.material = material->GetInstanceID();
    return material;
}

// Unlike the usual mip size this is not held at 1, so a zero marks the end of the chain and stops
// the mip loops: width 128 gives 1 at level 7 and 0 at level 8. The test on the level keeps the
// shift within the bits of the type.
int32_t LevelWidth(int32_t width, int32_t level)
{
    return level < 31 ? width >> level : 0;
}

// The product applies from right to left: a point is first moved relative to the camera position,
// then the optional rotation is undone, then the face's turn is applied. Without the inverse
// rotation the faces stay aligned with the world axes however the camera is turned.
Matrix4x4f FaceViewMatrix(int32_t face, const Vector3f& position, const Matrix4x4f* inverseRotation)
{
    const CubeFaceRotation& rotation = kFaceRotations[face];
    Matrix4x4f view = Matrix4x4f::identity;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            view.Get(row, column) = rotation.rows[row][column];
    if (inverseRotation != nullptr)
        view *= *inverseRotation;
    Matrix4x4f translation = Matrix4x4f::identity;
    translation.Get(0, 3) = -position.x;
    translation.Get(1, 3) = -position.y;
    translation.Get(2, 3) = -position.z;
    view *= translation;
    return view;
}

// Draws the faces of the mask at decreasing depths; the material's properties are the caller's.
void DrawFaces(GfxDevice& device, Material& material, RenderTexture* target, int32_t mip, uint32_t faceMask,
               float& depth)
{
    for (int32_t face = 0; face < 6; ++face)
    {
        // Bit n stands for face n, so 63 draws all six.
        if ((faceMask & (1u << face)) == 0)
            continue;
        DrawCubeFaceQuad(device, material, target, mip, face, depth);
        // The depth is the caller's variable and keeps falling across calls, so no two quads drawn
        // with it share a depth: after 0.99998474 comes 0.99996948.
        depth -= 1.0f / 65536.0f;
    }
}
} // namespace cubemap_rendering
} // namespace

// The IDs are cleared as well, so the cache stays usable and the next blend or convolution makes
// its materials again.
void ReleaseCubemapMaterials()
{
    for (cubemap_rendering::CachedMaterial& cached : cubemap_rendering::s_Materials)
    {
        if (Material* material = object_cast<Material>(Object::IDToPointer(cached.material)))
            DestroyObjectHighLevel(material);
        cached.material = kInstanceIDNone;
    }
}

// Out-of-range faces are clamped, so -1 gives face 0 and 9 gives face 5.
const CubeFaceRotation& GetCubeFaceRotation(int32_t face)
{
    return cubemap_rendering::kFaceRotations[std::clamp(face, 0, 5)];
}

// Expects a face from 0 to 5, since it indexes the corner table directly, and an orthographic
// matrix that maps 0 to 1 onto the whole target, which the callers load beforehand. It leaves the
// target active; they unbind it once all quads are drawn.
void DrawCubeFaceQuad(GfxDevice& device, Material& material, RenderTexture* target, int32_t mip, int32_t face,
                      float depth)
{
    using cubemap_rendering::kFaceCorners;
    RenderTexture::SetActive(target, mip, face, 0);
    Shader* shader = material.GetShader();
    if (shader == nullptr)
        return;
    // The material's properties must be set before this, because the pass is applied here. A
    // negative result means the pass cannot be used, and the quad is left out.
    const int32_t channels = material.SetPass(0, GetGlobalPassContext(), shader->GetActiveSubShaderIndex());
    if (channels < 0)
        return;
    const float(&c)[4][3] = kFaceCorners[face];
    // Vertices (0, 0), (0, 1), (1, 1), (1, 0) carry corners c0, c3, c2, c1.
    const float positions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const int32_t corners[4] = {0, 3, 2, 1};
    device.ImmediateBegin(kDynamicVBOQuads, channels > 0 ? uint32_t(channels) : 1u);
    for (int32_t v = 0; v < 4; ++v)
    {
        const float* corner = c[corners[v]];
        // In immediate mode a vertex takes the coordinates current when it is issued, so the
        // direction has to come first.
        device.ImmediateTexCoordAll(corner[0], corner[1], corner[2]);
        device.ImmediateVertex(positions[v][0], positions[v][1], depth);
    }
    device.ImmediateEnd();
}

// The caller passes a cube face, or -1 when the destination is the plain readback target.
void CopyTextureToFace(Material& copy, Texture& source, RenderTexture* target, int32_t face)
{
    ImageFilters::Blit(GetGlobalPassContext(), &source, target, 0, &copy, 0, ImageFilters::kBlitSetRenderTarget, face,
                       Vector2f(1, 1), Vector2f(0, 0));
}

// Mixes two cubes into each mip level of the destination. The weight is clamped, so 1.7 acts as 1.
// False means that nothing was drawn, because the material, the destination or the graphics device
// was not there.
bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float blend)
{
    using namespace cubemap_rendering;
    ProfilerMarkerScope scope(s_BlendMarker);
    Material* material = GetCubeMaterial(kCubeBlend);
    if (material == nullptr || destination == nullptr || !HasGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    material->SetTexture(GetPropertyID("_TexA"), a);
    material->SetTexture(GetPropertyID("_TexB"), b);
    material->SetFloat(GetPropertyID("_value"), std::clamp(blend, 0.0f, 1.0f));
    {
        DeviceMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        const int32_t width = destination->GetWidth();
        // Width 4 draws levels 0, 1 and 2 (4, 2 and 1 texels). A destination without mipmaps stops
        // after level 0, the only one it has.
        for (int32_t level = 0; LevelWidth(width, level) > 0; ++level)
        {
            material->SetFloat(GetPropertyID("_Level"), float(level));
            // Starts over for each level, since each is a surface of its own.
            float depth = kFirstFaceDepth;
            DrawFaces(device, *material, destination, level, 63, depth);
            if (!destination->GetMipMap())
                break;
        }
    }
    RenderTexture::SetActive(nullptr);
    // The cached material outlives this call, so the sources are taken off it instead of staying
    // referenced.
    material->SetTexture(GetPropertyID("_TexA"), nullptr);
    material->SetTexture(GetPropertyID("_TexB"), nullptr);
    return true;
}

// Chooses which level of the blurred chain an output level reads, as a fraction between two mips.
// With width 128, level 6 gives c = 256, so e = 8 and the result is 7. Level 3 gives c of about
// 68.6, so e = 6 and the result is 5 + 4.6 / 64, about 5.07. The last level takes 7 whatever the
// width.
float ConvolveSamplingLevel(int32_t width, int32_t level, bool lastLevel)
{
    if (lastLevel)
        return 7.0f;
    const float b = float(level) / 6.0f;
    const float c = 2.0f * float(width) * std::pow(b, 1.9f);
    // Below 1 no exponent qualifies: narrow cubes sample their top level.
    if (c < 1.0f)
        return 0.0f;
    // Finds the largest power of two not above c. The search starts at 8, so beyond c = 512 the
    // fraction exceeds 1 and the level keeps growing linearly from there.
    int32_t e = 8;
    while (e > 0 && std::ldexp(1.0f, e) > c)
        --e;
    const float low = std::ldexp(1.0f, e);
    // For c from 1 up to 2 the exponent is 0 and the sum starts at -1, so it is held at 0: c = 1.5
    // would otherwise give -0.5.
    return std::max(0.0f, float(e - 1) + (c - low) / (std::ldexp(1.0f, e + 1) - low));
}

// Builds blurred mips of a, with b as the partner texture, limited to the given faces and mip
// range so the work can be split over several calls. -1 means it could not run. A result of 32,
// bit 5 of the face mask, comes only from a call that includes face 5 and whose range wrote a
// one-texel level; other calls return 0.
int32_t CubemapConvolve(RenderTexture* a, RenderTexture* b, uint32_t options, uint32_t faceMask, int32_t firstMip,
                        int32_t lastMip, bool highQuality)
{
    using namespace cubemap_rendering;
    ProfilerMarkerScope scope(s_ConvolutionMarker);
    Material* blur = GetCubeMaterial(kCubeBlur);
    Material* copy = GetCubeMaterial(kCubeCopy);
    if (a == nullptr || b == nullptr || blur == nullptr || copy == nullptr || !HasGfxDevice())
        return -1;
    GfxDevice& device = GetGfxDevice();
    // With point filtering, a read at a whole _Level returns texels of that level alone, unmixed
    // with its neighbours.
    a->SetFilterMode(kTexFilterNearest);
    b->SetFilterMode(kTexFilterNearest);
    // A frame is opened only when none is running, and only the call that opened it closes it; an
    // enclosing frame must not be ended from here.
    const bool beganFrame = !device.GetFrameStats().IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    const int32_t mainTex = GetPropertyID("_MainTex"), levelID = GetPropertyID("_Level");
    const int32_t width = a->GetWidth();
    const bool same = a == b;
    float depth = kFirstFaceDepth;
    int32_t result = 0;
    bool reachedLast = false;
    {
        DeviceMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        if (width >= 2)
        {
            // A face spans 2 units in direction space, so this is the texel size of the level
            // being read: for width 128, 2/128 when level 1 reads level 0, and double that at each
            // further level. It is advanced in the loop header so that levels outside the range
            // still keep it in step.
            float texel = 2.0f / float(width);
            for (int32_t i = 1; LevelWidth(width, i) >= 1; ++i, texel *= 2.0f)
            {
                if (i >= firstMip && i <= lastMip)
                {
                    blur->SetFloat(GetPropertyID("_Texel"), texel);
                    blur->SetFloat(GetPropertyID("_Scale"), 1.0f);
                    blur->SetFloat(GetPropertyID("_Radius"), 3.0f);
                    blur->SetFloat(levelID, float(i - 1));
                    // The textures swap roles at each level: odd levels are read from a and
                    // written to b, even ones the other way round. With two distinct textures no
                    // level is sampled from the texture being drawn to, and each blur starts from
                    // the result of the one before.
                    const bool odd = (i & 1) != 0;
                    blur->SetTexture(mainTex, odd ? a : b);
                    DrawFaces(device, *blur, odd ? b : a, i, faceMask, depth);
                    if (LevelWidth(width, i) == 1)
                        reachedLast = true;
                }
                else if (i == firstMip - 1 && (i & 1) != 0 && !same && (options & 1u) == 0 && i <= lastMip)
                {
                    // When the range begins at an even level, its blur reads the odd level before
                    // it from b, which this call has not written. That level is brought over from
                    // a first: for firstMip 4, level 3 is copied. Bit 0 of the options turns this
                    // off.
                    copy->SetTexture(mainTex, a);
                    copy->SetFloat(levelID, float(i));
                    DrawFaces(device, *copy, b, i, faceMask, depth);
                }
            }
        }
        // The second stage needs the whole chain, so it waits until the one-texel level exists. It
        // gathers all levels in b, then rewrites a from level 1 down; level 0 of a keeps its
        // contents.
        if (highQuality && reachedLast)
        {
            for (int32_t j = 0; LevelWidth(width, j) >= 1; ++j)
                if (j < firstMip || (j & 1) == 0)
                {
                    // Levels below the range and the even levels are current in a. The odd levels
                    // from firstMip on were blurred straight into b and must not be overwritten.
                    copy->SetTexture(mainTex, a);
                    copy->SetFloat(levelID, float(j));
                    DrawFaces(device, *copy, b, j, faceMask, depth);
                }
            // The levels chosen by ConvolveSamplingLevel are fractional, so b now has to blend
            // between mips.
            b->SetFilterMode(kTexFilterTrilinear);
            for (int32_t u = 1; LevelWidth(width, u) >= 1; ++u)
            {
                copy->SetTexture(mainTex, b);
                copy->SetFloat(levelID, ConvolveSamplingLevel(width, u, LevelWidth(width, u) == 1));
                DrawFaces(device, *copy, a, u, faceMask, depth);
            }
            result = int32_t(faceMask & 32u);
        }
        else if (!same && width >= 2)
        {
            // The odd levels were written into B: bring them back into A.
            int32_t lastCopied = -1;
            for (int32_t i = 1; LevelWidth(width, i) >= 1; i += 2)
            {
                // Odd levels outside the range were not blurred in this call, so a keeps what it
                // has there.
                if (i < firstMip || i > lastMip)
                    continue;
                copy->SetTexture(mainTex, b);
                copy->SetFloat(levelID, float(i));
                DrawFaces(device, *copy, a, i, faceMask, depth);
                lastCopied = i;
            }
            // With width 128 and a range that covers the chain, levels 1, 3, 5 and 7 are copied.
            // Level 7 is one texel wide, so a mask with face 5 yields 32.
            result = lastCopied >= 0 && LevelWidth(width, lastCopied) == 1 ? int32_t(faceMask & 32u) : 0;
        }
    }
    RenderTexture::SetActive(nullptr);
    blur->SetTexture(mainTex, nullptr);
    copy->SetTexture(mainTex, nullptr);
    // Smooth filtering comes back only with a non-zero result; until then a stays point filtered
    // for the next partial call.
    if (result != 0)
        a->SetFilterMode(kTexFilterTrilinear);
    if (beganFrame)
        device.EndFrame();
    return result;
}

// Captures the masked faces into a readable Cubemap or a cube render texture. Bad targets are
// refused before any state is changed. Supersampling below 1 counts as 1. An eye other than mono
// renders one eye of a 360-degree capture, with faces that follow the camera's rotation.
bool Camera::RenderToCubemap(Texture* target, uint32_t faceMask, int32_t supersampling, int32_t eye)
{
    using namespace cubemap_rendering;
    ProfilerMarkerScope scope(s_CaptureMarker);
    const char* name = GetName();
    Cubemap* cubemap = dynamic_cast<Cubemap*>(target);
    RenderTexture* cubeTexture = cubemap == nullptr ? dynamic_cast<RenderTexture*>(target) : nullptr;
    const GraphicsCaps& caps = GetGraphicsCaps();
    uint32_t captureFormat = 0;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            ErrorStringObject(Format("Unable to render to cubemap for camera with name '%s'. Make sure it's marked as "
                                     "'Readable'.",
                                     name)
                                  .c_str(),
                              GetInstanceID());
            return false;
        }
        // The faces are read back into it: its format must be one the device reads pixels into.
        const TextureFormat format = cubemap->GetTextureFormat() != 0 ? cubemap->GetTextureFormat() : TextureFormat(5);
        const uint32_t readFormat = TextureFormatToGraphicsFormat(format, cubemap->GetActiveTextureColorSpace() == 1);
        if (!caps.IsFormatSupported(readFormat, kUsageReadPixels, kFormatSupportExact))
        {
            ErrorStringObject(Format("Camera (%s): Unsupported texture format for ReadPixels (%s, %d). Use "
                                     "SystemInfo.IsFormatSupported(format, FormatUsage.ReadPixels) to check supported "
                                     "formats",
                                     name, GetFormatString(readFormat).c_str(), int(format))
                                  .c_str(),
                              GetInstanceID());
            return false;
        }
        captureFormat = caps.GetDefaultFormat(kDefaultFormatLDR);
    }
    else if (cubeTexture != nullptr)
    {
        if (cubeTexture->GetDimension() != kTexDimCube)
        {
            ErrorStringObject(Format("Render texture must be a cubemap for camera with name '%s'", name).c_str(),
                              GetInstanceID());
            return false;
        }
        captureFormat = cubeTexture->GetColorFormat();
    }
    else
    {
        ErrorStringObject(
            Format("A valid cubemap texture or render texture must be provided for camera with name '%s'.", name)
                .c_str(),
            GetInstanceID());
        return false;
    }
    if (!HasGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.GetFrameStats().IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // Pending renderer changes are applied to the scene before the faces are culled against it.
    if (RendererUpdateManager* updates = GetRendererUpdateManagerPtr())
        updates->UpdateAll(GetRendererScene());

    supersampling = std::max(1, supersampling);
    const int32_t faceWidth = target->GetDataWidth();
    // A 128-texel face with supersampling 2 is rendered at 256 and shrunk by the copy that follows
    // each face.
    const int32_t captureWidth = faceWidth * supersampling;
    RenderBufferManager& buffers = GetRenderBufferManager();
    RenderTexture* capture = buffers.GetTempBuffer(captureWidth, captureWidth, kDepthFormat24Stencil, captureFormat, 0,
                                                   cubeTexture != nullptr ? cubeTexture->GetAntiAliasing() : 1, 0);
    if (capture == nullptr)
    {
        ErrorStringObject(Format("Error while rendering to cubemap for camera with name '%s'. Failed to get temporary "
                                 "render texture.",
                                 name)
                              .c_str(),
                          GetInstanceID());
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    // What the capture changes, put back at the end.
    RenderTexture* const savedActive = RenderTexture::GetActive(0);
    const RectInt savedViewport = device.GetViewport();
    Camera* const savedCamera = GetRenderManager().GetCurrentCamera();
    CameraStackRenderingState* const savedStack = GetRenderManager().GetCurrentCameraStack();
    RenderTexture* const savedTarget = GetTargetTexture();
    const int32_t savedPath = m_RenderingPath;
    const float savedFieldOfView = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const bool savedWorldToCameraImplicit = m_WorldToCameraImplicit;
    const Matrix4x4f savedWorldToCamera = m_WorldToCameraMatrix;
    const bool savedBackface = device.GetUserBackfaceMode();
    const bool savedStandalone = m_IsStandaloneRender;

    // The capture becomes the camera's target before BeginSingleCamera, so the local stack state
    // is started from a camera that already points at it.
    SetTargetTexture(capture);
    CameraStackRenderingState state;
    GetRenderManager().SetCurrentCameraStack(&state);
    GetRenderManager().SetCurrentCamera(this);
    state.BeginSingleCamera(*this);
    // Six square views of 90 degrees meet at their edges and cover all directions without gap or
    // overlap. The fields are written directly, so SetDirty has to follow.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    SetDirty();
    // The test is on the path in effect, while the stored setting is what gets replaced; any path
    // but 1 and 3 becomes 1 for the capture.
    const int32_t path = GetRenderingPath();
    if (path != 1 && path != 3)
        m_RenderingPath = 1;
    // The cube faces are laid out mirrored against a camera image on devices that flip render-texture
    // projections; here the rows already run the way the cube samples them.
    device.SetUserBackfaceMode(!caps.hasNoProjectionFlip);
    if (cubeTexture != nullptr)
        cubeTexture->DiscardContents(true, true);
    m_IsStandaloneRender = true;
    // A stereo camera captures as a plain game camera.
    const int32_t savedCameraType = m_CameraType;
    const bool savedStereoEyes = m_RenderingStereoEyes;
    // This test must come before the flag is cleared. Afterwards the capture texture as target
    // makes IsStereoEnabled answer false, and type 1 keeps the camera out of that method's
    // scene-view branch.
    if (IsStereoEnabled())
        m_CameraType = 1;
    m_RenderingStereoEyes = false;

    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    Matrix4x4f inverseRotation = Matrix4x4f::identity;
    if (eye != kEyeMono && transform != nullptr)
    {
        Matrix4x4f rotation;
        // For a unit quaternion the conjugate is the inverse, so this matrix undoes the camera's
        // rotation.
        QuaternionToMatrix(Conjugate(transform->GetRotation()), rotation);
        inverseRotation = rotation;
    }
    // Made before the faces render: the copy material must not first be made while a camera renders.
    Material* copyMaterial = ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialCopy);
    if (copyMaterial == nullptr)
    {
        buffers.ReleaseTempBuffer(capture);
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    RenderTexture* readback = nullptr;
    // Only a Cubemap with supersampling needs a second buffer: pixels are read back one to one, so
    // the large image has to be brought to face size first.
    if (cubemap != nullptr && supersampling >= 2)
        readback = buffers.GetTempBuffer(faceWidth, faceWidth, kDepthFormatNone, captureFormat, 0, 1, 0);

    for (int32_t face = 0; face < 6; ++face)
    {
        if ((faceMask & (1u << face)) == 0)
            continue;
        // Set again for each face, so a target left over from the previous face's render does not
        // carry over.
        m_CurrentTargetTexture = capture;
        ShaderPassContext& context = GetCameraRenderPassContext();
        // One eye of a 360 capture: the keyword that offsets the eye and draws the world-position texture.
        if (eye != kEyeMono)
        {
            context.m_Keywords.Enable(kKeywordStereoCubemapRenderOn);
            device.SetStereoEyeFlag(eye == kEyeRight);
        }
        SetWorldToCameraMatrix(FaceViewMatrix(face, position, eye != kEyeMono ? &inverseRotation : nullptr));
        {
            // The results live only in this block and are gone before the copy. The force flag
            // lets a camera that is not active be captured too.
            CullResults results;
            CullingRequest request;
            request.camera = this;
            request.flags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                            kCullFlagNeedsReflectionProbes | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
            CullWithParameters(*this, request, results, true);
            UpdateVelocity();
            Render(results, context, nullptr, kRenderFlagExplicitlyRendered | kRenderFlagSetRenderTarget,
                   DefaultPerformRenderFunction::Instance());
        }
        // The eye keyword and flag cover the scene render alone and are off again before the face
        // is copied.
        if (eye != kEyeMono)
        {
            context.m_Keywords.Disable(kKeywordStereoCubemapRenderOn);
            device.SetStereoEyeFlag(false);
        }
        if (cubemap != nullptr)
        {
            RenderTexture* source = capture;
            if (supersampling >= 2)
            {
                if (readback == nullptr)
                {
                    ErrorStringObject(Format("Error while rendering to cubemap for camera with name '%s'. Failed to "
                                             "get temporary render texture.",
                                             name)
                                          .c_str(),
                                      GetInstanceID());
                    continue;
                }
                CopyTextureToFace(*copyMaterial, *capture, readback, -1);
                source = readback;
            }
            RenderTexture::SetActive(source);
            cubemap->ReadPixels(face, 0, 0, faceWidth, faceWidth, 0, 0, 0);
        }
        else
        {
            // The blit also scales the supersampled image down to the face.
            CopyTextureToFace(*copyMaterial, *capture, cubeTexture, face);
        }
    }

    m_IsStandaloneRender = savedStandalone;
    m_CameraType = savedCameraType;
    m_RenderingStereoEyes = savedStereoEyes;
    // The matrix and its implicit flag go back together and by direct assignment, so a view that
    // followed the transform does so again instead of staying fixed at the last face.
    m_WorldToCameraMatrix = savedWorldToCamera;
    m_WorldToCameraImplicit = savedWorldToCameraImplicit;
    m_RenderingPath = savedPath;
    m_FieldOfView = savedFieldOfView;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    SetDirty();
    SetTargetTexture(savedTarget);
    m_CurrentTargetTexture = savedTarget;
    device.SetUserBackfaceMode(savedBackface);
    // The stack's temporaries are given back while the local state is still the current one; only
    // then do the saved camera and stack return.
    state.ReleaseTemporaries();
    GetRenderManager().SetCurrentCamera(savedCamera);
    GetRenderManager().SetCurrentCameraStack(savedStack);
    // The earlier target is made active before the buffers are released, so none of them goes back
    // to the pool while bound. The viewport follows the target, so that the switch cannot override
    // it.
    RenderTexture::SetActive(savedActive);
    device.SetViewport(savedViewport);
    if (readback != nullptr)
        buffers.ReleaseTempBuffer(readback);
    buffers.ReleaseTempBuffer(capture);
    if (cubemap != nullptr)
    {
        cubemap->SetStoredColorSpaceNoDirty(1);
        // The faces were read into the cubemap one by one; a single apply after the loop uploads
        // them together.
        cubemap->Apply(false, false);
    }
    if (beganFrame)
        device.EndFrame();
    return true;
}

// Draws the culled objects with the world-position shader into a pooled texture that stays with
// the camera. The next call hands it back to the pool, so the pointer must not be kept beyond
// that.
void Camera::UpdateODSWorldTexture(CullResults& results)
{
    using namespace cubemap_rendering;
    if (!HasGfxDevice())
        return;
    if (!m_ODSWorldShaderSearched)
    {
        m_ODSWorldShaderSearched = true;
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-ODSWorldTexture") : nullptr;
        if (shader == nullptr)
        {
            ErrorStringObject("Unable to find ODSWorldTexture shader", GetInstanceID());
            shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
        }
        m_ODSWorldShader = shader;
    }
    ProfilerMarkerScope scope(s_ODSWorldMarker);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return;
    // The old texture goes back first, which lets the pool reuse it for the request below. The
    // pointer is cleared so that a failed request does not leave it naming a released buffer.
    if (m_ODSWorldTexture != nullptr)
    {
        pool->ReleaseTempBuffer(m_ODSWorldTexture);
        m_ODSWorldTexture = nullptr;
    }
    // Sized like the depth texture; world positions need the linear float format.
    const RectInt pixels = GetScreenViewportRectInt();
    RenderTextureDesc desc;
    // An empty viewport still asks for a texture of at least one texel each way.
    desc.width = std::max(pixels.width, 1);
    desc.height = std::max(pixels.height, 1);
    desc.colorFormat = RenderTextureFormatToGraphicsFormat(kODSRenderTextureFormat, false);
    desc.depthFormat = kDepthFormat24Stencil;
    desc.flags = m_AllowDynamicResolution ? uint32_t(kRenderTextureDynamicScale) : 0u;
    m_ODSWorldTexture = pool->GetTempBuffer(desc);
    if (m_ODSWorldTexture == nullptr)
        return;
    m_ODSWorldTexture->SetName("Camera ODSWorldTexture");
    if (!RenderTexture::SetActive(m_ODSWorldTexture))
        return;
    // The texture has just the viewport's size, so drawing starts at 0, 0 and not at the
    // viewport's offset on screen.
    GetGfxDevice().SetViewport(RectInt(0, 0, desc.width, desc.height));
    RenderWithReplacementIntoTarget(results, m_ODSWorldShader, m_ODSWorldTexture, "_CameraODSWorldTexture",
                                    "_CameraODSWorldTexture", ColorRGBAf(0, 0, 0, 1),
                                    kCameraEventBeforeDepthNormalsTexture, kCameraEventAfterDepthNormalsTexture);
    // Puts back the target the camera was drawing to, so the rendering that follows does not land
    // in the world texture.
    RenderTexture::SetActive(m_CurrentTargetTexture);
}
