/*
 * Gives chosen particles a light record each and hands those records to camera culling.
 * ResolveTemplateLight takes a reference on the source light's data, MarkNewParticles sets a bit
 * on particles as they are added, and Update rewrites a record for each marked particle from the
 * template, the particle and the module's curves. AddVisibleLights then turns the active records
 * into culling entries. Records move between an active and a free list by reference count, so one
 * that is still held elsewhere is not overwritten.
 */
#include "Modules/ParticleSystem/Modules/LightsModule.h"

#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <cstring>

namespace
{
// Reach and intensity below this count as no light at all, so AddVisibleLights skips the record.
const float kMinReach = 0.000001f;

// Rectangle and disc lights keep their reach in areaRange, the other types in range.
float ReachOf(const SharedLightData& record)
{
    return record.type == kLightRectangle || record.type == kLightDisc ? record.areaRange : record.range;
}

SharedLightData* CopyTemplate(const SharedLightData& source)
{
    void* storage = ZORVA_MALLOC_ALIGNED(kMemParticles, sizeof(SharedLightData), 16);
    SharedLightData* record = nullptr;
    // The storage is raw until the copy constructor finishes, so a throw has to free it by hand.
    try
    {
        record = new (storage) SharedLightData(source);
    }
    catch (...)
    {
        ZORVA_FREE(kMemParticles, storage);
        throw;
    }
    // Matches the label the storage was allocated with.
    record->label = kMemParticles;
    // An ID of its own, which no component has: nothing finds the template's events or shadow maps through the
    // copy, and caches keyed by the ID keep each copy apart.
    record->ownerInstanceID = Object::AllocateRuntimeInstanceID();
    return record;
}

// Lies the sphere inside or across every culling plane?
bool SphereInPlanes(const CameraCullingParameters& camera, const Vector3f& centre, float radius)
{
    // A negative distance lies outside a plane. With radius 2, a centre at -1.5 still reaches in,
    // while one at -2.5 rejects the sphere. Near a corner a sphere can pass every plane and still
    // miss the volume, which costs only an extra light.
    for (const Plane& plane : camera.cullingPlanes)
        if (plane.GetDistanceToPoint(centre) < -radius)
            return false;
    return true;
}
} // namespace

LightsModule::LightsModule(MemLabelId label)
    : rangeCurve(label), intensityCurve(label), ratioAccumulator(0.0f), activeLights(label), freeLights(label),
      templateLight(nullptr), templateLightID(0)
{
    // The same four words ResetSeed produces for seed 0. Reset leaves the generator alone, so they
    // have to be set here.
    lightRandom[0] = 0;
    lightRandom[1] = 1;
    lightRandom[2] = 0x6C078966u;
    lightRandom[3] = 0x714ACB3Fu;
    Reset();
}

LightsModule::~LightsModule()
{
    // The component releases the records before it goes; this is the last guard against a leak.
    ReleaseAll();
}

void LightsModule::Reset()
{
    enabled = false;
    ratio = 0.0f;
    randomDistribution = true;
    useParticleColor = true;
    sizeAffectsRange = true;
    alphaAffectsIntensity = true;
    rangeCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    intensityCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    maxLights = 20;
    ratioAccumulator = 0.0f;
    // Reads templateLight and both lists, so the constructor must have initialised them before it
    // calls Reset.
    DropTemplate();
    templateLightID = 0;
    ReleaseLightList(activeLights);
    ReleaseLightList(freeLights);
}

void LightsModule::ResetSeed(const ParticleSystemReadOnlyState& settings)
{
    lightRandom[0] = settings.randomSeed;
    // Each word follows from the one before, so equal seeds mark the same particles again.
    for (int k = 1; k < 4; ++k)
        lightRandom[k] = lightRandom[k - 1] * 1812433253u + 1u;
    ratioAccumulator = 0.0f;
}

void LightsModule::MarkNewParticles(ParticleBuffer& buffer, size_t first, size_t n)
{
    if (!buffer.hasLightBits)
        return;
    const size_t count = buffer.GetCount();
    float step;
    // These bits are the float just above 2^-23. The largest 23-bit draw times this step rounds to
    // exactly 1, so draws cover 0 to 1 with both ends included.
    const uint32_t stepBits = 0x34000001u;
    std::memcpy(&step, &stepBits, sizeof(step));
    for (size_t i = first; i < count; ++i)
    {
        bool on = false;
        if (randomDistribution)
        {
            // A draw of exactly 0 would pass the <= test below, so a ratio of 0 is ruled out
            // first. The generator does not advance in that case.
            if (ratio != 0.0f)
            {
                uint32_t* s = lightRandom;
                const uint32_t t = s[0] ^ (s[0] << 11);
                s[0] = s[1];
                s[1] = s[2];
                s[2] = s[3];
                s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
                on = float(s[3] & 0x7FFFFFu) * step <= ratio;
            }
        }
        else if (n > 0)
        {
            --n;
            // Spreads lights evenly: with ratio 0.25 the sum reaches 1 on every fourth new
            // particle. The remainder carries over to the next call, so small batches still get
            // their share.
            ratioAccumulator += ratio;
            if (ratioAccumulator >= 1.0f)
            {
                on = true;
                ratioAccumulator -= 1.0f;
            }
        }
        buffer.lightAttached.Set(i, on);
    }
}

void LightsModule::DropTemplate()
{
    if (templateLight != nullptr)
        templateLight->Release();
    templateLight = nullptr;
}

void LightsModule::ResolveTemplateLight()
{
    DropTemplate();
    Light* source = light;
    // Without a usable light the pools and the stored ID stay, so records can be reused if the
    // same light comes back.
    if (source == nullptr || source->GetSharedLightData() == nullptr)
        return;
    templateLight = source->GetSharedLightData();
    // Keeps the data alive for Update and AddVisibleLights until DropTemplate gives the reference
    // back.
    templateLight->AddRef();
    if (templateLightID != source->GetInstanceID())
    {
        // Copies of another light are never reused for this one.
        ReleaseLightList(activeLights);
        ReleaseLightList(freeLights);
        templateLightID = source->GetInstanceID();
    }
}

void LightsModule::ReleaseLightList(dynamic_array<SharedLightData*>& list)
{
    // Gives up only the module's reference; a record that culling still holds lives on until its
    // last holder releases it.
    for (SharedLightData* record : list)
        record->Release();
    list.clear();
}

void LightsModule::RecycleLights()
{
    size_t kept = 0;
    for (SharedLightData* record : activeLights)
    {
        // A count of 1 is the module's own reference. Records still held elsewhere move to the
        // front in order: counts 1, 2, 1 free the first and third and keep the second at index 0.
        // The write position never passes the read position.
        if (record->GetReferenceCount() == 1)
            freeLights.push_back(record);
        else
            activeLights[kept++] = record;
    }
    activeLights.resize_uninitialized(kept);
}

void LightsModule::ReleaseAll()
{
    DropTemplate();
    ReleaseLightList(activeLights);
    ReleaseLightList(freeLights);
}

void LightsModule::Update(const ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end)
{
    // Runs before the early return, so lights disappear when the template does. A second call in
    // the same step would take back the records the first one filled, so one call has to cover the
    // whole range.
    RecycleLights();
    if (templateLight == nullptr || !buffer.hasLightBits)
        return;
    const SharedLightData& source = *templateLight;
    Matrix4x4f M;
    if (job.settings->moveWithTransform == 1)
        M.SetIdentity();
    else
        M = job.state->simulationMatrix;
    const bool pointVariant = source.type == kLightPoint;
    bool meshSizes = false;
    if (buffer.has3DSize)
    {
        // The third size axis counts only for mesh particles, so the renderer is looked up only
        // when sizes differ per axis.
        const GameObject* gameObject = job.system->GetGameObjectPtr();
        const ParticleSystemRenderer* renderer =
            gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
        meshSizes = renderer != nullptr && renderer->GetRenderMode() == ParticleSystemRenderer::kMesh;
    }
    const Vector3f& es = job.state->emitterScale;
    // The cube root of the scaled volume: an emitter scale of (1, 1, 8) gives 2. The absolute
    // value keeps a mirrored scale from giving NaN, and the floor keeps a flat one above zero.
    const float scale = std::max(powf(std::fabs(es.x * es.y * es.z), 0.33333334f), 0.00001f);
    const ParticleSystemModuleSet& modules = job.system->GetModules();
    const ParticleFloats* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    const float baseReach = ReachOf(source);

    size_t taken = 0;
    end = std::min(end, buffer.GetCount());
    for (size_t i = first; i < end; ++i)
    {
        if (!buffer.lightAttached.Get(i))
            continue;
        SharedLightData* record;
        // Free records are taken by index and removed together after the loop, which avoids
        // shifting the list for each light.
        if (taken < freeLights.size())
            record = freeLights[taken++];
        else
            record = CopyTemplate(source);
        activeLights.push_back(record);

        const Vector3f position(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        Matrix4x4f placed;
        placed.SetIdentity();
        if (!pointVariant)
        {
            Vector3f d(buffer.velocity[0][i] + buffer.animatedVelocity[0][i],
                       buffer.velocity[1][i] + buffer.animatedVelocity[1][i],
                       buffer.velocity[2][i] + buffer.animatedVelocity[2][i]);
            const float length = Magnitude(d);
            // A particle at rest has no direction, so its light points along the x axis before the
            // matrix is applied.
            d = length > 0.00001f ? d / length : Vector3f(1.0f, 0.0f, 0.0f);
            d = M.MultiplyVector3(d);
            Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
            // No look rotation exists for a direction parallel to the up vector, as when a
            // particle flies straight up; x then serves as up.
            if (!LookRotationToQuaternion(d, Vector3f(0.0f, 1.0f, 0.0f), q))
                LookRotationToQuaternion(d, Vector3f(1.0f, 0.0f, 0.0f), q);
            QuaternionToMatrix(q, placed);
        }
        const Vector3f p = M.MultiplyPoint3(position);
        placed.Get(0, 3) = p.x;
        placed.Get(1, 3) = p.y;
        placed.Get(2, 3) = p.z;
        record->localToWorld = placed;
        placed.InvertAffine(record->worldToLocal);

        ParticleSystemParticle particle;
        buffer.ReadScriptParticles(&particle, 1, i);
        // The elapsed share of life: a start of 4 with 3 remaining gives 0.25. A zero lifetime
        // reads the curves at 0.
        const float t = particle.startLifetime != 0.0f
                            ? (particle.startLifetime - particle.remainingLifetime) / particle.startLifetime
                            : 0.0f;
        const uint32_t seed = buffer.randomSeed[i];
        // The factor depends only on the particle's seed and the salt, so it stays the same from
        // step to step, and range and intensity vary independently.
        const float rangeMul = rangeCurve.Evaluate(t, ParticleRandomFactor(seed, kRangeSalt));
        const float intensityMul = intensityCurve.Evaluate(t, ParticleRandomFactor(seed, kIntensitySalt));

        record->color = source.color;
        record->intensity = intensityMul * source.intensity;
        if (useParticleColor || alphaAffectsIntensity)
        {
            // Packed with red in the lowest byte and alpha in the highest.
            uint32_t c = particle.startColor;
            if (modules.color.enabled)
                modules.color.ApplyToParticle(particle, c);
            if (modules.colorBySpeed.enabled)
                modules.colorBySpeed.ApplyToParticle(particle, c);
            const float alpha = float(c >> 24);
            if (useParticleColor)
                record->color = ColorRGBAf(float(c & 0xFFu) / 255.0f, float((c >> 8) & 0xFFu) / 255.0f,
                                           float((c >> 16) & 0xFFu) / 255.0f, alpha / 255.0f);
            // Alpha 0 brings the intensity to 0, and AddVisibleLights then drops the record.
            if (alphaAffectsIntensity)
                record->intensity = record->intensity * alpha / 255.0f;
        }

        float range = scale * rangeMul;
        if (sizeAffectsRange)
        {
            float s = sizes[0][i];
            if (buffer.has3DSize)
            {
                s *= sizes[1][i];
                // Reduces the axes to their geometric mean: sizes 4 and 9 give 6, and mesh sizes
                // 1, 2 and 4 give 2.
                s = meshSizes ? powf(s * sizes[2][i], 0.33333334f) : std::sqrt(s);
            }
            range *= s * baseReach;
        }
        else
            range *= baseReach;
        record->range = range;

        // A reused record may date from an earlier step, so these fields are copied again and
        // follow later changes to the template.
        record->type = source.type;
        record->cullingMask = source.cullingMask;
        record->spotAngle = source.spotAngle;
        record->shadows = source.shadows;
        record->cookie = source.cookie;
        record->hasCookie = source.hasCookie;
        record->cookieTexture = source.cookieTexture;
        record->drawHalo = source.drawHalo;
        record->colorTemperature = source.colorTemperature;
        record->useColorTemperature = source.useColorTemperature;
        record->bounceIntensity = source.bounceIntensity;
    }
    // The taken records are now in the active list; left here as well, they would be released
    // twice.
    freeLights.erase(freeLights.begin(), freeLights.begin() + taken);
}

void LightsModule::AddVisibleLights(const CameraCullingParameters& camera, ExtraVisibleLights& out, int32_t type) const
{
    // Records take their type from the template, so one test settles the whole list.
    if (templateLight == nullptr || templateLight->type != type)
        return;
    if ((templateLight->cullingMask & camera.cullingMask) == 0)
        return;
    int32_t considered = 0;
    for (SharedLightData* record : activeLights)
    {
        // The limit counts records before the tests below. With a limit of 20 and 25 records, the
        // last five are never looked at, even if the first 20 are out of view.
        if (considered == maxLights)
            break;
        ++considered;
        const float reach = ReachOf(*record);
        if (reach < kMinReach || record->intensity < kMinReach)
            continue;
        record->Precalc(LightsUseLinearIntensity());
        const Vector3f centre = record->localToWorld.GetPosition();
        // The light is culled as a sphere of its full reach whatever its type, so a spot facing
        // away from the view can still pass.
        if (!SphereInPlanes(camera, centre, reach))
            continue;
        VisibleLight visible = MakeVisibleLight(*record, false);
        // The culling's results take their own reference when they keep the entry.
        record->Release();
        visible.onScreen = true;
        visible.sphereCentre = centre;
        visible.sphereRadius = reach;
        visible.position = centre;
        visible.range = reach;
        visible.bounds = AABB(centre, Vector3f(reach, reach, reach));
        ComputeLightScreenRect(*record, centre, reach, camera.cullingViewProjection, visible.screenRects[0]);
        out.lights.push_back(visible);
    }
}
