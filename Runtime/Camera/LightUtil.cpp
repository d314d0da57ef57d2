/*
 * Turns culled lights into what forward and vertex-lit shaders read. BuildForwardLightRecord sorts
 * one node's lights into a main light, pixel lights, vertex lights and spherical harmonics, and
 * appends the result to a shared buffer as one variable-sized record. The setup functions later
 * read such a record and write colours, positions, matrices and keywords into the device's
 * built-in values and the pass context. They take the shader parameters stored with the light,
 * which have the form ComputeShaderLightParameters produces, so those must be current by then. The
 * helpers at the top define falloff, bake state and range, and the last functions limit drawing to
 * a light's screen rectangle.
 */
#include "Runtime/Camera/LightUtil.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapBinding.h"
#include "Runtime/Camera/ProbeSamplingContext.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegToRad = 0.017453292f;

// The way the light shines, along its local z axis. Code that needs the direction towards the
// light negates it.
Vector3f LightDirection(const SharedLightData& light)
{
    return light.localToWorld.MultiplyVector3(Vector3f(0, 0, 1));
}
} // namespace

// The curve 1 / (1 + 25x), pulled down linearly to zero between x = 0.64 and x = 1. At 0.82 the
// ramp is 0.5 and the curve 1 / 21.5, which gives about 0.023.
float EvaluateLightFalloff(float x)
{
    // Both constants in single precision, as shaders and the attenuation texture compute them.
    const float s = 0.8f * 0.8f;
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < s)
        return a;
    if (x <= 1.0f)
        return a * ((x - s) / (s - 1.0f) + 1.0f);
    return 0.0f;
}

// The plain curve without the ramp to zero: a light exactly at its range still gives 1 / 26, about
// 0.038. The squared ranges must not be zero.
void EvaluateLightAttenuation4(const float distanceSquared[4], const float rangeSquared[4], float out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = 1.0f / (1.0f + 25.0f * distanceSquared[k] / rangeSquared[k]);
}

// The bias of 1000 is the same size as the span limit in BoundaryFade, so no fade runs between
// lights that the bias separates. Modes outside 0 to 2 get none.
float GetRenderModeImportanceBias(int32_t renderMode)
{
    static const float kBias[3] = {0.0f, 1000.0f, -1000.0f};
    return renderMode >= 0 && renderMode < 3 ? kBias[renderMode] : 0.0f;
}

// Rejects ranges that would make the divisions by the range or its square blow up further on.
// Directional and area lights pass without a test.
bool IsLightRenderable(const SharedLightData& light)
{
    if (light.type == kLightPoint)
        return light.range >= 1e-8f;
    if (light.type == kLightSpot)
        return light.range >= 0.001f && light.spotAngle >= 0.001f;
    return true;
}

// Returns 2 for baked, 1 for mixed and 0 for the rest.
int32_t GetLightBakeState(const SharedLightData& light, bool realtimeAreaLights)
{
    const LightmapBakeModeWord mode = GetLightmapBakeMode(light, realtimeAreaLights);
    // The mode's own upper half is put back into the value compared, so only the lower half has to
    // say baked. A disc light counts as baked whatever its mode.
    if (light.type == kLightDisc || mode == MakeLightmapBakeMode(kLightmapBaked, int32_t(mode >> 32)))
        return 2;
    // Here the upper half matters: a mixed light whose upper half is not 1 falls through to 0.
    if (mode == MakeLightmapBakeMode(kLightmapMixed, 1))
        return 1;
    return 0;
}

// Baked and mixed lights decide first, then a light without an occlusion channel is ruled out.
// Only for a light that has passed both tests does the shadow-caster mode count, with mode 0
// leaving the choice to the caller's default.
bool ExcludesLightmappedShadowCasters(const SharedLightData& light, bool realtimeAreaLights, bool defaultFlag)
{
    if (GetLightBakeState(light, realtimeAreaLights) != 0)
        return true;
    if (light.bakingOutput.occlusionMaskChannel == -1)
        return false;
    switch (light.shadowCasterMode)
    {
    case 0:
        return defaultFlag;
    case 1:
        return true;
    default:
        return false;
    }
}

// Area lights keep their range in a field of their own; code that computes attenuation for
// arbitrary types should come through here.
float GetEffectiveLightRange(const SharedLightData& light)
{
    return light.type == kLightRectangle || light.type == kLightDisc ? light.areaRange : light.range;
}

void ComputeShaderLightParameters(const SharedLightData& light, bool gammaSpace, ShaderLightParameters& out)
{
    out.type = light.type;
    const float r = GetEffectiveLightRange(light);
    const Vector3f position = light.localToWorld.GetPosition();
    const Vector3f direction = LightDirection(light);
    switch (light.type)
    {
    case kLightSpot:
        // The w component tells the two meanings apart: 1 for a position, 0 for a direction.
        out.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
        out.spotDirection = Vector4f(direction.x, direction.y, direction.z, 0.0f);
        out.spotAngle = light.spotAngle;
        // Multiplied by a squared distance, this gives the 25x term of the falloff. Range 10 gives
        // 0.25, and at distance 2 the light is 1 / (1 + 0.25 * 4) = 0.5. The range must not be
        // zero.
        out.attenuationFactor = 25.0f / (r * r);
        break;
    case kLightDirectional:
        // Stored as the direction of travel, not towards the light; SetupForwardBaseLights and
        // UploadVertexLights negate it when they upload.
        out.positionOrDirection = Vector4f(direction.x, direction.y, direction.z, 0.0f);
        out.spotDirection = Vector4f(1, 0, 0, 0);
        out.attenuationFactor = 0.0f;
        // A spot angle of -1 means there is no cone; UploadVertexLights tests for an angle above
        // zero.
        out.spotAngle = -1.0f;
        break;
    case kLightPoint:
        out.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
        out.spotDirection = Vector4f(1, 0, 0, 0);
        out.attenuationFactor = 25.0f / (r * r);
        out.spotAngle = -1.0f;
        break;
    case kLightRectangle:
    case kLightDisc:
        // For area lights the position, spot direction and attenuation factor keep whatever the
        // caller's structure held.
        out.spotAngle = -1.0f;
        break;
    default:
        ErrorStringObject("Unsupported light type", light.ownerInstanceID);
    }
    const ColorRGBAf& c = light.finalColor;
    // The colour channels follow the project's colour space, while alpha is passed on unconverted.
    if (gammaSpace)
        out.color = Vector4f(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
    else
        out.color = Vector4f(c.r, c.g, c.b, c.a);
    out.range = r;
}

// Builds the matrix that takes world positions into the light's attenuation or cookie space. False
// means the type needs none, and then the output is untouched. The range, the cookie size and the
// spot cotangent are divisors and must not be zero.
bool ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    Matrix4x4f scale;
    if (light.type == kLightSpot || light.type == kLightPoint)
    {
        // Scaling by the inverse range puts the edge of the light at distance 1, whatever its
        // range.
        const float inverse = 1.0f / light.range;
        scale.SetScale(Vector3f(inverse, inverse, inverse));
        out = scale;
        out *= light.worldToLocal;
        if (light.type == kLightSpot)
        {
            Matrix4x4f projection = Matrix4x4f::identity;
            // Makes w grow with the depth along the light, so that dividing by w projects the
            // cone. With a cotangent of 1, a point at x = z gets w = 2z and x / w = 0.5, the edge
            // of a texture centred on zero.
            projection.Get(3, 2) = 2.0f / light.spotCotangent;
            projection.Get(3, 3) = 0.0f;
            projection *= out;
            out = projection;
        }
        return true;
    }
    if (light.type == kLightDirectional && light.hasCookie)
    {
        const float inverse = 1.0f / light.cookieSize;
        // The factors apply from right to left: into light space, scale, then shift. With a cookie
        // size of 10, local x from -5 to 5 becomes 0 to 1. The zero z scale drops the depth, which
        // a directional cookie does not depend on.
        Matrix4x4f offset;
        offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        scale.SetScale(Vector3f(inverse, inverse, 0.0f));
        out = offset;
        out *= scale;
        out *= light.worldToLocal;
        return true;
    }
    return false;
}

// Adds a light to the harmonics as if it were directional, seen from the centre of the bounds. One
// direction and one attenuation stand for the whole object, so this suits the less important
// lights.
void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    const ColorRGBAf& c = light.finalColor;
    Vector3f direction;
    Vector3f color(c.r, c.g, c.b);
    if (light.type == kLightDirectional)
        direction = -LightDirection(light);
    else
    {
        const Vector3f position = light.localToWorld.GetPosition();
        const Vector3f toLight = position - bounds.m_Center;
        const float length2 = Dot(toLight, toLight);
        // A light at the very centre has no direction; the zero vector avoids a division by zero.
        direction = length2 > 1e-30f ? toLight / std::sqrt(length2) : Vector3f(0, 0, 0);
        const float range = GetEffectiveLightRange(light);
        const float r2 = range * range;
        const float e2 = Dot(bounds.m_Extent, bounds.m_Extent);
        // The distance is never taken as less than the box's half diagonal, so a light inside a
        // large object does not flare up. With extents (1, 1, 1) and range 10, a light at the
        // centre uses a squared distance of 3 and gets 1 / 1.75, about 0.57.
        const float d2 = std::max(length2, e2);
        float attenuation = 1.0f / (1.0f + 25.0f * d2 / r2);
        // A box larger than the light's range can be lit only in part, so the light is weakened
        // further. Squared sizes of 400 against 100 cut it to a quarter.
        if (e2 > r2)
            attenuation *= r2 / e2;
        color = color * attenuation;
    }
    sh.AddDirectionalLight(direction, color * weight);
}

// ---- Forward light record

namespace
{
size_t RoundUpToRecordAlignment(size_t size)
{
    // Sizes go up to the next multiple of eight, 36 to 40 for example, so that a record appended
    // after this one has its pointers aligned.
    return (size + 7) & ~size_t(7);
}

// The fade of the light at entry b between its neighbours' keys; false when b has no two neighbours or they
// lie 1000 or more apart (a render-mode bias between them).
bool BoundaryFade(const PerObjectLightEntry* entries, int32_t b, int32_t n, float& t)
{
    // The fade compares three neighbours in the sorted list, so the first and last entries have
    // none.
    if (b < 1 || b >= n - 1)
        return false;
    const float span = entries[b - 1].sortKey - entries[b + 1].sortKey;
    // Written as a negation so that a NaN span is refused as well.
    if (!(span < 1000.0f))
        return false;
    // Keys fall along the list. For 5, 3 and 1 the result is 2 / 4.001, about 0.5. It reaches 0
    // when this light ties with the next one, so the two can swap places without a visible jump.
    // The small addend keeps three equal keys from dividing by zero.
    t = std::clamp((entries[b].sortKey - entries[b + 1].sortKey) / (span + 0.001f), 0.0f, 1.0f);
    return true;
}

// Without any volumes there are no flags, while an index outside the list gets the default flags;
// callers can therefore pass the node's index unchecked.
uint32_t ProxyVolumeFlags(const ForwardProxyVolumes* volumes, int32_t index)
{
    if (volumes == nullptr)
        return 0;
    if (index < 0 || index >= volumes->count || volumes->flags == nullptr)
        return volumes->defaultFlags;
    return volumes->flags[index];
}

// The index is written as soon as the tag matches, even if the range test then fails, so use it
// only when the result is true.
bool IsBuiltinVector(int32_t name, int32_t first, int32_t last, int32_t& index)
{
    if ((uint32_t(name) & FastPropertyName::kTagMask) != FastPropertyName::kBuiltinVectorTag)
        return false;
    index = int32_t(uint32_t(name) & ~FastPropertyName::kTagMask);
    return index >= first && index <= last;
}

int32_t BuiltinVectorID(int32_t index)
{
    return int32_t(FastPropertyName::kBuiltinVectorTag | uint32_t(index));
}

// No light, or no valid mask channel, counts as fully unoccluded.
float OcclusionFromChannels(const float occlusion[4], const VisibleLight* light)
{
    if (light == nullptr)
        return 1.0f;
    const int32_t channel = light->bakingOutput.occlusionMaskChannel;
    return channel >= 0 && channel < 4 ? occlusion[channel] : 1.0f;
}
} // namespace

size_t ForwardLightRecord::GetByteSize() const
{
    // The layout is the header, a pointer per light, then a fade per light. With 8-byte pointers,
    // three lights add 36 bytes before rounding.
    return RoundUpToRecordAlignment(sizeof(*this) + size_t(GetLightCount()) * (sizeof(void*) + sizeof(float)));
}

// Returns the record's offset in the buffer rather than a pointer, because a later append may move
// the storage. Entries must arrive in descending order of sort key, since the pixel budget and the
// fades are worked out from that order.
size_t BuildForwardLightRecord(ForwardLightBuffer& buffer, const PerObjectLightEntry* entries, int32_t entryCount,
                               const VisibleLightSet& lights, const RenderNode& node,
                               const ShaderPropertySheet* materialProperties, bool excludeOffScreen,
                               const ForwardLightInput& input, float occlusionBias,
                               const ForwardProxyVolumes* proxyVolumes)
{
    const uint32_t flags = input.flags;
    const bool vertexLitMode = (flags & kForwardLightVertexLitMode) != 0;
    const bool lightmapped = (flags & kForwardLightLightmapped) != 0;
    const int32_t lightingMode = int32_t((flags & kForwardLightingModeMask) >> kForwardLightingModeShift);
    const VisibleLight* all = lights.lights.data();

    // The filtered copy takes the place of the entries and must live to the end of the function,
    // because the fades look up neighbours in it again.
    dynamic_array<PerObjectLightEntry> onScreen(kMemTempAlloc);
    if (excludeOffScreen && !vertexLitMode)
    {
        onScreen.reserve(size_t(std::max(entryCount, 0)));
        for (int32_t i = 0; i < entryCount; ++i)
            if (all[entries[i].lightIndex].onScreen)
                onScreen.push_back(entries[i]);
        entries = onScreen.data();
        entryCount = int32_t(onScreen.size());
    }
    const int32_t n = std::max(entryCount, 0);

    // Room for the worst case (every entry, plus the boundary light in a second slot), given back at the end;
    // the buffer does not move while the record is written.
    const size_t offset = buffer.size();
    buffer.resize_uninitialized(offset + RoundUpToRecordAlignment(sizeof(ForwardLightRecord) +
                                                                  size_t(n + 1) * (sizeof(void*) + sizeof(float))));
    uint8_t* base = buffer.data() + offset;
    ForwardLightRecord& record = *reinterpret_cast<ForwardLightRecord*>(base);
    const VisibleLight** slots = reinterpret_cast<const VisibleLight**>(base + sizeof(ForwardLightRecord));
    record.lightingMode = lightingMode;
    record.mainLight = nullptr;
    record.mainLightFade = 1.0f;
    record.pixelLightCount = 0;
    record.vertexLightCount = 0;
    record.lastPixelLightFade = 1.0f;
    record.lastVertexLightFade = 1.0f;
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    const AABB& bounds = node.transformInfo.worldAABB;

    if (vertexLitMode)
    {
        // This mode takes the first eight lights in order and uses no main light, pixel lights or
        // harmonics from lights.
        const int32_t count = std::min(n, 8);
        for (int32_t i = 0; i < count; ++i)
            slots[i] = &all[entries[i].lightIndex];
        record.vertexLightCount = count;
    }
    else
    {
        // The visible list keeps its main light at index 0. It is taken here if its mask includes
        // the node's layer and it has no cookie; masking the layer with 31 keeps the shift within
        // the word.
        if (lights.hasMainLight && !lights.lights.empty() && (all[0].cullingMask & (1u << (node.layer & 31))) != 0 &&
            !all[0].hasCookie)
            record.mainLight = &all[0];
        // Ambient light is the starting value for modes 0 and 1 only. Modes 2 to 4 add blended
        // probes further down, and mode 5 takes its harmonics from the material.
        if ((lightingMode == 0 || lightingMode == 1) && input.probes != nullptr)
            sh = input.probes->ambientCoefficients;

        const VisibleLight* vertex[4] = {};
        int32_t vertexCount = 0;
        int32_t pixelCount = 0;
        if ((flags & kForwardLightMainLightOnly) == 0)
        {
            // Remembers the entry that used up the pixel budget; -1 means nothing needs to fade.
            int32_t boundary = -1;
            for (int32_t i = 0; i < n; ++i)
            {
                const int32_t index = entries[i].lightIndex;
                const VisibleLight& light = all[index];
                // The main light has its own place in the record and would be counted twice if it
                // also took a slot.
                if (index == 0 && record.mainLight != nullptr)
                    continue;
                // If the list's main light was not taken, the first plain directional light in
                // sort order steps in, unless its render mode is 2.
                if (record.mainLight == nullptr && light.renderMode != 2 && light.lightType == kLightDirectional &&
                    !light.hasCookie)
                {
                    record.mainLight = &light;
                    continue;
                }
                // Mode 1 gets a pixel slot even beyond the budget, mode 0 only while room remains,
                // and mode 2 none. With a budget of 2 and modes 1, 0, 0, the first two become
                // pixel lights, entry 1 is the boundary and the third goes on to the cheaper
                // paths.
                const bool wantsPixel =
                    light.renderMode == 1 || (light.renderMode == 0 && pixelCount < input.maxPixelLights);
                // Lights left without a pixel slot are skipped on lightmapped nodes. Elsewhere up
                // to four positional ones become vertex lights, and directional or surplus ones go
                // into the harmonics.
                if (wantsPixel && (flags & kForwardLightNoAddPass) == 0)
                {
                    slots[pixelCount++] = &light;
                    // If a mode 1 light fills the budget no boundary is set, since that light
                    // keeps its slot regardless of its rank.
                    if (pixelCount == input.maxPixelLights && light.renderMode != 1)
                        boundary = i;
                }
                else if (lightmapped)
                    continue;
                else if (light.lightType == kLightDirectional || vertexCount == 4)
                    AddLightToSH(bounds, *light.light, sh, 1.0f);
                else
                    vertex[vertexCount++] = &light;
            }

            // The light that filled the pixel budget fades out as a pixel light and in as the first vertex light.
            bool dropped = false;
            float t = 1.0f;
            if (boundary >= 0 && BoundaryFade(entries, boundary, n, t))
            {
                // The pixel share is t and the remainder, 1 - t, goes to the cheaper path. A
                // directional light puts that remainder into the harmonics, because the vertex
                // lights are positional.
                record.lastPixelLightFade = t;
                const VisibleLight& light = all[entries[boundary].lightIndex];
                if (!lightmapped && light.lightType == kLightDirectional)
                    AddLightToSH(bounds, *light.light, sh, 1.0f - t);
                else if (!lightmapped)
                {
                    // The boundary light goes in front and the others move back one place. Four
                    // lights A, B, C, D become X, A, B, C, and D loses its place.
                    dropped = vertexCount == 4;
                    const int32_t kept = std::min(vertexCount, 3);
                    // Runs from the back so that no pointer is overwritten before it has been
                    // moved.
                    for (int32_t k = kept; k > 0; --k)
                        vertex[k] = vertex[k - 1];
                    vertex[0] = &light;
                    vertexCount = kept + 1;
                }
            }
            if (vertexCount >= 1)
            {
                const int32_t m = pixelCount + vertexCount - 1 - (dropped ? 1 : 0);
                if (BoundaryFade(entries, m, n, t))
                    record.lastVertexLightFade = t;
            }
        }
        // Vertex lights follow the pixel lights without a gap; the setup functions find them at
        // the pixel count. A boundary light can sit in both groups, which is why one slot more
        // than the entries was reserved.
        for (int32_t k = 0; k < vertexCount; ++k)
            slots[pixelCount + k] = vertex[k];
        record.pixelLightCount = pixelCount;
        record.vertexLightCount = vertexCount;

        if (lightingMode >= 2 && lightingMode <= 4 && input.probes != nullptr)
        {
            const uint32_t usage =
                (node.rendererData.flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift;
            // The volume's flags matter only for nodes of usage 2, which skip the blended probes
            // unless the flag asks for them. Nodes of other usages get the probes added in any
            // case.
            if (usage != 2 || (ProxyVolumeFlags(proxyVolumes, node.lightProbeProxyVolumeIndex) &
                               ForwardProxyVolumes::kBlendProbesFlag))
            {
                SphericalHarmonicsL2 probes;
                BlendProbeCoefficients(*input.probes, node.lightProbeCoordinates, uint32_t(lightingMode), probes);
                sh += probes;
            }
        }
    }

    // The fades start right behind the last used slot, so they can be placed only now that the
    // final light count is known.
    const int32_t total = record.GetLightCount();
    float* fades = reinterpret_cast<float*>(slots + total);
    for (int32_t i = 0; i < total; ++i)
        fades[i] = 1.0f;

    if (lightingMode == 5)
    {
        // In mode 5 the harmonics gathered above are ignored. Vectors the material does not supply
        // stay zero, which makes clearing them first necessary.
        for (Vector4f& v : record.sh)
            v = Vector4f(0, 0, 0, 0);
        if (materialProperties != nullptr)
            for (int32_t i = materialProperties->GetTypeBegin(kShaderPropVector);
                 i < materialProperties->GetTypeEnd(kShaderPropVector); ++i)
            {
                int32_t index;
                // The built-in vectors lie in a row, so the distance from the first one is the
                // position in the record's array.
                if (IsBuiltinVector(materialProperties->GetName(i), kBuiltinVectorSHAr, kBuiltinVectorSHC, index))
                    materialProperties->GetVector(i, &record.sh[index - kBuiltinVectorSHAr].x);
            }
    }
    else
        sh.GetShaderConstants(record.sh);

    // Baked occlusion of the lights, from the material's probe occlusion or the light probes.
    const int32_t occlusionProperty =
        lightingMode == 5 && materialProperties != nullptr
            ? materialProperties->FindPropertyIndex(BuiltinVectorID(kBuiltinVectorProbesOcclusion), kShaderPropVector)
            : -1;
    // The material's own occlusion vector has priority; the probes are asked only if it was not
    // found. If neither source exists, the fades stay at 1.
    const bool probeOcclusion = lightingMode >= 2 && input.probes != nullptr &&
                                input.probes->bakedOcclusion != nullptr && !input.probes->bakedOcclusion->empty();
    if (occlusionProperty >= 0)
    {
        float occlusion[4];
        materialProperties->GetVector(occlusionProperty, occlusion);
        // The bias is added before clamping: occlusion 0.3 with bias 0.2 gives 0.5, and 0.9 gives
        // 1.
        record.mainLightFade =
            std::clamp(OcclusionFromChannels(occlusion, record.mainLight) + occlusionBias, 0.0f, 1.0f);
        for (int32_t i = 0; i < total; ++i)
            fades[i] = std::clamp(OcclusionFromChannels(occlusion, slots[i]) + occlusionBias, 0.0f, 1.0f);
    }
    else if (probeOcclusion)
    {
        const ProbeBlendCoordinates& coordinates = node.lightProbeCoordinates;
        // The probe data identify a light by its baked index rather than by its place in the
        // visible list; -1 stands for no main light.
        const int32_t mainIndex =
            record.mainLight != nullptr ? record.mainLight->bakingOutput.probeOcclusionLightIndex : -1;
        record.mainLightFade =
            std::clamp(BlendProbeOcclusionForLight(*input.probes, coordinates, mainIndex) + occlusionBias, 0.0f, 1.0f);
        for (int32_t i = 0; i < total; ++i)
            fades[i] = std::clamp(BlendProbeOcclusionForLight(*input.probes, coordinates,
                                                              slots[i]->bakingOutput.probeOcclusionLightIndex) +
                                      occlusionBias,
                                  0.0f, 1.0f);
    }

    // Shrinks the buffer to the size this record reports, so the next one begins directly behind
    // it.
    buffer.resize_uninitialized(offset + record.GetByteSize());
    return offset;
}

// ---- Uploads to the device's built-in parameters

namespace
{
void SetBuiltinVector(BuiltinShaderParamValues& values, int32_t index, const Vector4f& v)
{
    values.SetVector(index, v.x, v.y, v.z, v.w);
    // The dirty mark goes with each write to the values; code that writes to them directly must
    // set it too, as SetWorldToLight does.
    values.dirty = 1;
}

Vector4f Scaled(const Vector4f& v, float s)
{
    return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s);
}

Vector3f Xyz(const Vector4f& v)
{
    return Vector3f(v.x, v.y, v.z);
}

void ClearLightTypeKeywords(ShaderKeywordSet& keywords)
{
    // Relies on the light-type keywords having consecutive numbers from spot to point cookie. A
    // keyword inserted between them would be cleared here as well.
    for (int32_t k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        keywords.Disable(k);
}

void SetLightTexture(ShaderPassContext& context, TextureID id, int32_t dimension)
{
    // The property name is looked up once, on the first call, and the ID is reused afterwards.
    static const int32_t kLightTexture0 = GetPropertyID("_LightTexture0");
    context.m_Properties.SetTextureWithID(kLightTexture0, id, dimension, 0);
}

void SetWorldToLight(const SharedLightData& light, BuiltinShaderParamValues& values)
{
    Matrix4x4f worldToLight;
    // For a light without such a matrix the previous one stays in the values.
    if (ComputeWorldToLightMatrix(light, worldToLight))
    {
        values.matrices[kBuiltinMatrixWorldToLight] = worldToLight;
        values.dirty = 1;
    }
}

// _LightColor0 from the shader colour and the fade; _LightTexture0 from the cookie or the type's default.
void SetLightCookieAndColor(const SharedLightData& light, ShaderPassContext& context, TextureID cookie,
                            const Texture* spotDefault, const Texture* pointDefault, float fade,
                            BuiltinShaderParamValues& values)
{
    SetBuiltinVector(values, kBuiltinVectorMainLightColor, Scaled(light.shaderParameters.color, fade));
    if (light.hasCookie)
    {
        // A point light shines in all directions, so its cookie is a cube map; the other types use
        // a flat texture.
        SetLightTexture(context, cookie, light.type == kLightPoint ? kTexDimCube : kTexDim2D);
        return;
    }
    const Texture* fallback = light.type == kLightSpot    ? spotDefault
                              : light.type == kLightPoint ? pointDefault
                                                          : nullptr;
    // Without a cookie, spot and point lights still sample a default texture. Directional lights
    // need none, and the earlier binding is left as it was.
    if (fallback != nullptr)
        SetLightTexture(context, fallback->GetTextureID(), fallback->GetDimension());
}
} // namespace

void SetLightKeywords(const SharedLightData& light, ShaderPassContext& context)
{
    ShaderKeywordSet& keywords = context.m_Keywords;
    // Clearing first keeps at most one light-type keyword enabled, whatever the previous light
    // set. Area lights end up with none.
    ClearLightTypeKeywords(keywords);
    switch (light.type)
    {
    case kLightSpot:
        keywords.Enable(kKeywordSpot);
        break;
    case kLightDirectional:
        keywords.Enable(light.hasCookie ? kKeywordDirectionalCookie : kKeywordDirectional);
        break;
    case kLightPoint:
        keywords.Enable(light.hasCookie ? kKeywordPointCookie : kKeywordPoint);
        break;
    default:
        break;
    }
}

// Prepares the base pass, which draws the main light together with up to four vertex lights. The
// pixel lights in the record are not touched; each goes through SetupForwardAddLight separately.
void SetupForwardBaseLights(const ForwardLightRecord& record, ShaderPassContext& context, const Texture* spotDefault,
                            const Texture* pointDefault, GfxDevice& device)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const int32_t vertexCount = std::min(record.vertexLightCount, 4);
    if (vertexCount > 0)
    {
        const VisibleLight* const* vertexLights = record.GetLights() + record.pixelLightCount;
        const float* fades = record.GetLightFades() + record.pixelLightCount;
        // The four positions are stored by component, all x values in one vector and so on, so
        // that a shader can work on four lights at once. Unused lanes keep an attenuation of 1 and
        // a black colour.
        Vector4f x(0, 0, 0, 0), y(0, 0, 0, 0), z(0, 0, 0, 0), attenuation(1, 1, 1, 1);
        for (int32_t i = 0; i < 4; ++i)
        {
            Vector4f color(0, 0, 0, 0);
            if (i < vertexCount)
            {
                // The first vertex light takes the share that the last pixel light gave up: 0.75
                // there leaves 0.25 here. Otherwise the last vertex light fades by its own factor.
                // With a single light the first rule wins.
                float weight = 1.0f;
                if (i == 0 && record.lastPixelLightFade != 1.0f)
                    weight = 1.0f - record.lastPixelLightFade;
                else if (i == vertexCount - 1)
                    weight = record.lastVertexLightFade;
                weight *= fades[i];
                const ShaderLightParameters& p = vertexLights[i]->light->shaderParameters;
                x[i] = p.positionOrDirection.x;
                y[i] = p.positionOrDirection.y;
                z[i] = p.positionOrDirection.z;
                attenuation[i] = p.attenuationFactor;
                color = Scaled(p.color, weight);
            }
            // All four colours are written even when fewer lights exist, so nothing remains from
            // the object drawn before.
            SetBuiltinVector(values, kBuiltinVectorLightColor0 + i, color);
        }
        SetBuiltinVector(values, kBuiltinVector4LightPosX0, x);
        SetBuiltinVector(values, kBuiltinVector4LightPosY0, y);
        SetBuiltinVector(values, kBuiltinVector4LightPosZ0, z);
        SetBuiltinVector(values, kBuiltinVector4LightAtten0, attenuation);
        context.m_Keywords.Enable(kKeywordVertexLightOn);
    }
    else
        context.m_Keywords.Disable(kKeywordVertexLightOn);

    if (record.mainLight != nullptr)
    {
        const SharedLightData& light = *record.mainLight->light;
        const Vector4f& direction = light.shaderParameters.positionOrDirection;
        // Negated to point towards the light; w = 0 marks it as a direction.
        SetBuiltinVector(values, kBuiltinVectorWorldSpaceLightPos0,
                         Vector4f(-direction.x, -direction.y, -direction.z, 0));
        SetWorldToLight(light, values);
        SetLightKeywords(light, context);
        SetLightCookieAndColor(light, context, record.mainLight->cookie, spotDefault, pointDefault,
                               record.mainLightFade, values);
    }
    else
    {
        // Black colour and a zero direction cancel out the main light of an earlier draw.
        SetBuiltinVector(values, kBuiltinVectorMainLightColor, Vector4f(0, 0, 0, 0));
        SetBuiltinVector(values, kBuiltinVectorWorldSpaceLightPos0, Vector4f(0, 0, 0, 0));
    }
}

// Sets up one additional light for its own pass. The caller supplies the fade, which scales the
// colour and leaves the light's shared data unchanged.
void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& context, TextureID cookie,
                          const Texture* spotDefault, const Texture* pointDefault, float fade, GfxDevice& device)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    if (light.type == kLightDirectional)
    {
        const Vector3f direction = LightDirection(light);
        SetBuiltinVector(values, kBuiltinVectorWorldSpaceLightPos0,
                         Vector4f(-direction.x, -direction.y, -direction.z, 0));
    }
    else
    {
        const Vector3f position = light.localToWorld.GetPosition();
        // A w of 1 tells the shader to subtract the surface position instead of using the vector
        // as a direction.
        SetBuiltinVector(values, kBuiltinVectorWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1));
    }
    SetWorldToLight(light, values);
    SetLightKeywords(light, context);
    SetLightCookieAndColor(light, context, cookie, spotDefault, pointDefault, fade, values);
}

void SetupVertexLitLights(const ForwardLightRecord& record, ShaderPassContext& context, GfxDevice& device)
{
    // Works on copies, because the colours are scaled for this one object while the shared light
    // data serve others too.
    ShaderLightParameters lights[8];
    const int32_t count = std::min(record.vertexLightCount, 8);
    const VisibleLight* const* vertexLights = record.GetLights() + record.pixelLightCount;
    const float* fades = record.GetLightFades() + record.pixelLightCount;
    for (int32_t i = 0; i < count; ++i)
    {
        lights[i] = vertexLights[i]->light->shaderParameters;
        // Combines the fade stored in the record with the light's own. Alpha is then set to 1, so
        // the fade affects only the three colour channels.
        const float fade = fades[i] * vertexLights[i]->fade;
        Vector4f& c = lights[i].color;
        c = Vector4f(c.x * fade, c.y * fade, c.z * fade, 1.0f);
    }
    UploadVertexLights(count, lights, context, device);
}

// Uploads the lights in view space, so the view matrix in the built-in values must already be the
// current camera's. A count outside 0 to 8 is clamped to the available slots.
void UploadVertexLights(int32_t count, const ShaderLightParameters* lights, ShaderPassContext& context,
                        GfxDevice& device)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Matrix4x4f view = values.matrices[kBuiltinMatrixView];
    count = std::clamp(count, 0, 8);
    bool anySpot = false, anyPositional = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const ShaderLightParameters& light = lights[i];
        SetBuiltinVector(values, kBuiltinVectorLightColor0 + i, light.color);
        const Vector3f p = Xyz(light.positionOrDirection);
        if (light.type == kLightDirectional)
        {
            // Turned to face the light as well as rotated into view space. Directions use the
            // vector transform, which leaves out the camera's translation.
            const Vector3f d = -view.MultiplyVector3(p);
            SetBuiltinVector(values, kBuiltinVectorLightPosition0 + i, Vector4f(d.x, d.y, d.z, 0));
        }
        else
        {
            const Vector3f v = view.MultiplyPoint3(p);
            SetBuiltinVector(values, kBuiltinVectorLightPosition0 + i, Vector4f(v.x, v.y, v.z, 1));
            anyPositional = true;
        }
        anySpot = anySpot || light.type == kLightSpot;
        const float range2 = light.range * light.range;
        if (light.spotAngle > 0.0f)
        {
            // The cone axis is negated like the light direction, so shaders can compare it with a
            // vector towards the light.
            const Vector3f d = -view.MultiplyVector3(Xyz(light.spotDirection));
            SetBuiltinVector(values, kBuiltinVectorSpotDirection0 + i, Vector4f(d.x, d.y, d.z, 0));
            const float a = light.spotAngle * kDegToRad;
            const float cosHalf = std::cos(a * 0.5f);
            // The cone runs from a quarter of the spot angle off the axis to half of it. For 60
            // degrees the cosines are 0.966 and 0.866, so the inverse difference is about 10, and
            // (cosine - 0.866) * 10 goes from 1 down to 0. Equal cosines use 1 instead of dividing
            // by zero.
            const float difference = std::cos(a * 0.25f) - cosHalf;
            SetBuiltinVector(
                values, kBuiltinVectorLightAtten0 + i,
                Vector4f(cosHalf, difference != 0.0f ? 1.0f / difference : 1.0f, light.attenuationFactor, range2));
        }
        else
        {
            // No cosine lies below -1, so with these values no direction falls outside the cone
            // and the light shines all around.
            SetBuiltinVector(values, kBuiltinVectorSpotDirection0 + i, Vector4f(0, 0, 1, 0));
            SetBuiltinVector(values, kBuiltinVectorLightAtten0 + i, Vector4f(-1, 1, light.attenuationFactor, range2));
        }
    }
    // Slots past the count are turned black, since a shader that loops over all eight would
    // otherwise pick up lights from an earlier draw.
    for (int32_t i = count; i < 8; ++i)
    {
        SetBuiltinVector(values, kBuiltinVectorLightPosition0 + i, Vector4f(0, 0, 1, 0));
        SetBuiltinVector(values, kBuiltinVectorLightColor0 + i, Vector4f(0, 0, 0, 0));
    }
    SetBuiltinVector(values, kBuiltinVectorVertexLightParams, Vector4f(float(count), 0, 1, 0));
    // One keyword has to cover the whole mix: any spot light selects spot, otherwise any
    // positional light selects point, and directional lights alone leave none.
    ClearLightTypeKeywords(context.m_Keywords);
    if (anySpot)
        context.m_Keywords.Enable(kKeywordSpot);
    else if (anyPositional)
        context.m_Keywords.Enable(kKeywordPoint);
}

// ---- Scissor

namespace
{
// Turns a rectangle in fractions of the camera's size into pixels. The edges are rounded rather
// than the size, so neighbouring rectangles meet without a gap: x = 10.4 with width 5.2 runs from
// 10 to 16 and is 6 pixels wide.
RectInt ToPixelRect(const float rect[4], const Rectf& camera, bool offset)
{
    float x = rect[0] * camera.width, y = rect[1] * camera.height;
    const float w = rect[2] * camera.width, h = rect[3] * camera.height;
    if (offset)
    {
        // Moves the rectangle to the camera's place in the target; without the offset it stays
        // relative to the camera's own corner.
        x += camera.x;
        y += camera.y;
    }
    const int32_t left = int32_t(std::floor(x + 0.5f));
    const int32_t top = int32_t(std::floor(y + 0.5f));
    const int32_t right = std::max(int32_t(x + w + 0.5f), 0);
    const int32_t bottom = std::max(int32_t(y + h + 0.5f), 0);
    return RectInt(left, top, right - left, bottom - top);
}

bool IsEmptyPixelRect(const RectInt& r)
{
    return r.width < 1 || r.height < 1;
}
} // namespace

// In single-pass stereo one draw serves both eyes, so the scissor is the union of both rectangles
// and nothing visible to either eye is cut. Otherwise one rectangle is used.
void SetLightScissorRect(const float rects[2][4], bool perEye, const Rectf& cameraRect, bool offset,
                         int32_t targetWidth, GfxDevice& device)
{
    const int32_t stereoMode = device.GetSinglePassStereo();
    if (stereoMode != 0)
    {
        const RectInt first = ToPixelRect(rects[0], cameraRect, offset);
        const RectInt second = ToPixelRect(rects[1], cameraRect, offset);
        RectInt both = second;
        // An empty rectangle is left out of the union, as its position would stretch the result
        // for nothing. If both are empty, the second is passed on.
        if (!IsEmptyPixelRect(first))
        {
            both = first;
            if (!IsEmptyPixelRect(second))
            {
                // Spans of 100 to 300 and 80 to 260 join to 80 to 300.
                const int32_t left = std::min(first.x, second.x), top = std::min(first.y, second.y);
                const int32_t right = std::max(first.x + first.width, second.x + second.width);
                const int32_t bottom = std::max(first.y + first.height, second.y + second.height);
                both = RectInt(left, top, right - left, bottom - top);
            }
        }
        RectInt right = both;
        // In mode 1 the right eye's rectangle lies half the target width further on: 1000 pixels
        // in a target 2000 wide.
        if (stereoMode == 1)
            right.x += std::max(targetWidth, 1) / 2;
        device.SetStereoScissorRects(both, right);
        return;
    }
    // The second rectangle applies only when the caller has one per eye and the right eye is being
    // drawn.
    const int32_t eye = perEye && device.GetStereoSupport().GetCurrentEye() == kStereoscopicEyeRight ? 1 : 0;
    device.SetScissorRect(ToPixelRect(rects[eye], cameraRect, offset));
}

// Puts back the state from before SetLightScissorRect, which the caller must have saved. The
// rectangle is ignored if the scissor was off.
void RestoreScissorRect(bool scissorEnabled, const RectInt& rect, GfxDevice& device)
{
    if (scissorEnabled)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
