#pragma once
// What lights share on their way to shaders: the falloff used everywhere, the precomputed per-light shader
// parameters, the classifications culling and shadows ask for, the cookie matrix, a light folded into
// spherical harmonics, the per-object forward light record and the uploads of light values into the device's
// built-in parameters and keywords for the forward-base, forward-add and vertex-lit passes.

#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class ShaderPassContext;
class ShaderPropertySheet;
class SphericalHarmonicsL2;
class Texture;
struct AABB;
struct PerObjectLightEntry;
struct ProbeSamplingContext;
struct RenderNode;
struct SharedLightData;
struct VisibleLight;
struct VisibleLightSet;

// The parameters every light keeps precomputed for shaders.
struct ShaderLightParameters
{
    // Position (w 1) of spot and point lights, direction (w 0) of directional lights.
    Vector4f positionOrDirection = Vector4f(0, 0, 0, 1);
    Vector4f spotDirection = Vector4f(0, 0, 1, 1);
    // The final colour, in gamma space when the project works in gamma.
    Vector4f color = Vector4f(0, 0, 0, 1);
    float range = 0.0f;
    float attenuationFactor = 0.0f;
    // Degrees for spot lights, -1 for the other types.
    float spotAngle = 0.0f;
    int32_t type = 1;
};

// The light falloff at the normalised squared distance x = d² / range²: 1 / (1 + 25x), fading linearly to 0
// between 0.8² and 1, and 0 beyond.
float EvaluateLightFalloff(float x);
// 1 / (1 + 25 d² / range²) for four lights, without the fade.
void EvaluateLightAttenuation4(const float distanceSquared[4], const float rangeSquared[4], float out[4]);
// Render mode 0 automatic, 1 important, 2 not important: 0, +1000, -1000.
float GetRenderModeImportanceBias(int32_t renderMode);
bool IsLightRenderable(const SharedLightData& light);
// 2 baked (no part in realtime lighting), 1 mixed in subtractive mode, 0 otherwise.
int32_t GetLightBakeState(const SharedLightData& light, bool realtimeAreaLights);
bool ExcludesLightmappedShadowCasters(const SharedLightData& light, bool realtimeAreaLights, bool defaultFlag);
// The range that reaches shaders: the area range for area lights.
float GetEffectiveLightRange(const SharedLightData& light);
// Fills the light's shader parameters; gammaSpace converts the colour.
void ComputeShaderLightParameters(const SharedLightData& light, bool gammaSpace, ShaderLightParameters& out);
// The world-to-light matrix cookies are read through; false (out untouched) for directional lights without a
// cookie and for area lights.
bool ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out);
// Adds the light, as seen from the bounds, to the harmonics with the weight.
void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight);

// Object flags of the forward light record's builder.
enum ForwardLightFlags : uint32_t
{
    kForwardLightLightmapped = 1u << 0,
    kForwardLightVertexLitMode = 1u << 1,
    // Lighting mode 0-5: 0 and 1 start from the ambient harmonics, 2-4 blend the light probes with that
    // coefficient source, 5 takes the harmonics from the material's properties.
    kForwardLightingModeShift = 2,
    kForwardLightingModeMask = 7u << 2,
    // The sub-shader has no additive pass: no pixel lights beyond the main light.
    kForwardLightNoAddPass = 1u << 5,
    // Only the directional main light is wanted.
    kForwardLightMainLightOnly = 1u << 6,
};

struct ForwardLightInput
{
    uint32_t flags = 0;
    int32_t maxPixelLights = 0;
    // Ambient harmonics and the light probes; null reads as zero ambient and no probes.
    const ProbeSamplingContext* probes = nullptr;
};

// The light-probe proxy volumes as the forward loop knows them: per volume a flag word; bit 1 says that a node
// using the volume also blends the probes into its harmonics.
struct ForwardProxyVolumes
{
    enum : uint32_t
    {
        kBlendProbesFlag = 1u << 1,
    };
    const uint32_t* flags = nullptr;
    int32_t count = 0;
    // The record of index -1 and of indices out of range.
    uint32_t defaultFlags = 0;
};

// The forward loop's growable buffer of light records for one camera render.
typedef dynamic_array<uint8_t, 16> ForwardLightBuffer;

// One object's lights for the forward and vertex-lit passes, appended into a byte buffer. The light pointers
// (pixel lights, then vertex lights) follow the header directly, then one fade per light in the same order.
// They point into the camera's visible lights and are valid as long as those are.
struct ForwardLightRecord
{
    Vector4f sh[7];
    int32_t lightingMode;
    const VisibleLight* mainLight;
    float mainLightFade;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    int32_t GetLightCount() const { return pixelLightCount + vertexLightCount; }
    const VisibleLight* const* GetLights() const
    {
        return reinterpret_cast<const VisibleLight* const*>(reinterpret_cast<const uint8_t*>(this) + sizeof(*this));
    }
    const float* GetLightFades() const { return reinterpret_cast<const float*>(GetLights() + GetLightCount()); }
    // Header, pointers and fades, rounded up so that the next record stays aligned.
    size_t GetByteSize() const;
};

// Appends the object's record to the buffer and answers its offset there. The entries are the object's sorted
// per-object light list; record 0 of the visible lights is the main light when the set says so.
size_t BuildForwardLightRecord(ForwardLightBuffer& buffer, const PerObjectLightEntry* entries, int32_t entryCount,
                               const VisibleLightSet& lights, const RenderNode& node,
                               const ShaderPropertySheet* materialProperties, bool excludeOffScreen,
                               const ForwardLightInput& input, float occlusionBias,
                               const ForwardProxyVolumes* proxyVolumes);
inline const ForwardLightRecord& GetForwardLightRecord(const ForwardLightBuffer& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightRecord*>(buffer.data() + offset);
}

// Clears the five light-type keywords and sets the one of the light (none for area lights).
void SetLightKeywords(const SharedLightData& light, ShaderPassContext& context);
// The main light and up to four vertex lights of a forward-base pass. The default textures stand in for the
// cookie of spot and point lights without one.
void SetupForwardBaseLights(const ForwardLightRecord& record, ShaderPassContext& context, const Texture* spotDefault,
                            const Texture* pointDefault, GfxDevice& device);
// One additive pixel light; the cookie is read when the light has one.
void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& context, TextureID cookie,
                          const Texture* spotDefault, const Texture* pointDefault, float fade, GfxDevice& device);
// Up to eight vertex lights of the record, faded.
void SetupVertexLitLights(const ForwardLightRecord& record, ShaderPassContext& context, GfxDevice& device);
// The eight vertex-light slots in view space from `count` lights; count 0 clears them.
void UploadVertexLights(int32_t count, const ShaderLightParameters* lights, ShaderPassContext& context,
                        GfxDevice& device);
// A light's normalised screen rectangle (per eye when perEye) as the device's scissor rectangle within the
// camera's pixel rectangle; offset adds the camera rectangle's origin.
void SetLightScissorRect(const float rects[2][4], bool perEye, const Rectf& cameraRect, bool offset,
                         int32_t targetWidth, GfxDevice& device);
void RestoreScissorRect(bool scissorEnabled, const RectInt& rect, GfxDevice& device);
