/*
 * Sets the shape's default settings, walks the phases of radius, arc and mesh spawn, and estimates
 * how far new particles can reach. Reset and Restart both return the phase pairs and the emitted
 * count to zero, and Restart also seeds the generator. UpdatePhases then moves the phases by one
 * time step, while Emit hands the whole module to ShapeEmitters and adds the batch to the count.
 * CalculateBounds stands apart: it changes no member and works from two boxes, one for the shape
 * and one for its start directions.
 */
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/Modules/ShapeEmitters.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <limits>

// hasValue and defaultValue must be set before Reset runs, because Reset copies defaultValue into
// value. With hasValue false, Transfer leaves value out of the stored data.
MultiModeParameter::MultiModeParameter(MemLabelId label, bool hasValue_, float defaultValue_)
    : speed(label), hasValue(hasValue_), defaultValue(defaultValue_)
{
    Reset();
}

void MultiModeParameter::Reset()
{
    value = defaultValue;
    mode = kMultiModeRandom;
    spread = 0.0f;
    speed.Reset(MinMaxCurveMode::Scalar, 1.0f);
}

ShapeModule::ShapeModule(MemLabelId label)
    : meshSpawn(label, false, 0.0f), radius(label, true, 1.0f), arc(label, true, 360.0f), m_TexturePixels(label),
      m_Entries(label), m_Buckets(label), m_SubMeshColors(label)
{
    m_Random.InitState(0);
    Reset();
}

void ShapeModule::Reset()
{
    enabled = true;
    type = kShapeCone;
    angle = 25.0f;
    length = 5.0f;
    boxThickness = Vector3f(0.0f, 0.0f, 0.0f);
    radiusThickness = 1.0f;
    donutRadius = 0.2f;
    position = Vector3f(0.0f, 0.0f, 0.0f);
    rotation = Vector3f(0.0f, 0.0f, 0.0f);
    scale = Vector3f(1.0f, 1.0f, 1.0f);
    placementMode = 0;
    meshMaterialIndex = 0;
    meshNormalOffset = 0.0f;
    meshSpawn.Reset();
    useMeshMaterialIndex = false;
    useMeshColors = true;
    alignToDirection = false;
    textureClipChannel = 3;
    textureClipThreshold = 0.0f;
    textureUVChannel = 0;
    textureColorAffectsParticles = true;
    textureAlphaAffectsParticles = true;
    textureBilinearFiltering = false;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    randomPositionAmount = 0.0f;
    radius.Reset();
    arc.Reset();
    for (float* phase : {m_RadiusPhase, m_ArcPhase, m_MeshSpawnPhase})
        phase[0] = phase[1] = 0.0f;
    m_EmittedCount = 0;
    // Clearing the flag makes the next PrepareForEmission copy the pixels again, even when the
    // texture reference is the same as before.
    m_TextureResolved = false;
    m_ResolvedTexture = kInstanceIDNone;
}

void ShapeModule::UpdatePhases(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                               float dt)
{
    // A system length of zero would divide by zero, so the speed curves are then read at 0.
    // Otherwise 1.5 s into a 5 s system gives t = 0.3.
    const float t = settings.lengthInSec > 0.0f ? state.systemTime / settings.lengthInSec : 0.0f;
    const std::pair<MultiModeParameter*, float*> walked[] = {
        {&radius, m_RadiusPhase}, {&arc, m_ArcPhase}, {&meshSpawn, m_MeshSpawnPhase}};
    for (const auto& [parameter, phase] : walked)
    {
        // The old phase has to be saved before the advance, so that the pair spans exactly this
        // step. With dt 0.02 and a speed of 1, a current phase of 0.40 becomes 0.42 with 0.40 as
        // the previous one.
        phase[1] = phase[0];
        phase[0] += dt * parameter->speed.Evaluate(t, 1.0f);
    }
}

void ShapeModule::Restart(const ParticleSystemReadOnlyState& settings)
{
    // Seeding from the settings makes a restarted system draw the same random sequence again for
    // the same seed.
    m_Random.InitState(settings.randomSeed);
    for (float* phase : {m_RadiusPhase, m_ArcPhase, m_MeshSpawnPhase})
        phase[0] = phase[1] = 0.0f;
    m_EmittedCount = 0;
}

void ShapeModule::CheckConsistency()
{
    // Without a resolved mesh the upper limit is unknown, so just the lower one is kept here;
    // PrepareSource applies the upper one once it has a mesh.
    meshMaterialIndex = std::max(meshMaterialIndex, int32_t(0));
    if (m_ResolvedMesh != nullptr)
        ClampMaterialIndex(*m_ResolvedMesh);
}

void ShapeModule::Emit(const ParticleSystemState& state, ParticleBuffer& buffer, const EmissionTiming& timing,
                       const Matrix4x4f& emission, size_t first, bool axisOfRotation, size_t batchCount)
{
    ShapeEmitters::Emit(*this, state, buffer, timing, emission, first, axisOfRotation, batchCount);
    // Counted after the emitters have run, so during the call the count still stands for the
    // earlier batches.
    m_EmittedCount += uint32_t(batchCount);
}

namespace
{
// Replaces the box (min xyz, max xyz) by the axis-aligned box around its transformed self, so a
// rotation can make it larger than the shape it encloses.
void TransformBox(float box[6], const Matrix4x4f& matrix)
{
    const MinMaxAABB moved = TransformAABBSlow(
        MinMaxAABB(Vector3f(box[0], box[1], box[2]), Vector3f(box[3], box[4], box[5])), matrix);
    for (int a = 0; a < 3; ++a)
    {
        box[a] = moved.m_Min[a];
        box[a + 3] = moved.m_Max[a];
    }
}
} // namespace

void ShapeModule::CalculateBounds(float bounds[6], const Vector3f& shapeScale, float travel[2]) const
{
    const float r = radius.value;
    const float a = angle * 0.017453292f;
    auto set = [bounds](float x0, float y0, float z0, float x1, float y1, float z1)
    {
        const float values[6] = {x0, y0, z0, x1, y1, z1};
        std::copy(values, values + 6, bounds);
    };
    switch (type)
    {
    case kShapeSphere: set(-r, -r, -r, r, r, r); break;
    case kShapeHemisphere: set(-r, -r, 0.0f, r, r, r); break;
    case kShapeCone: set(-r, -r, 0.0f, r, r, 0.0f); break;
    case kShapeBox:
    case kShapeBoxShell:
    case kShapeBoxEdge: set(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f); break;
    case kShapeMesh:
    case kShapeMeshRenderer:
    case kShapeSkinnedMeshRenderer:
    case kShapeSprite:
    case kShapeSpriteRenderer: set(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); break;
    case kShapeConeVolume:
    {
        // The far end of the cone is wider than its base. Radius 1, length 5 and 25 degrees give R
        // = 1 + 5 × 0.423 = 3.11 and a height of 5 × 0.906 = 4.53.
        const float R = r + length * std::sin(a);
        set(-R, -R, 0.0f, R, R, length * std::cos(a));
        break;
    }
    case kShapeCircle: set(-r, -r, -0.1f, r, r, 0.1f); break;
    case kShapeLine: set(-r, -0.1f, -0.1f, r, 0.1f, 0.1f); break;
    case kShapeDonut:
    {
        const float D = r + donutRadius;
        set(-D, -D, -donutRadius, D, D, donutRadius);
        break;
    }
    case kShapeRectangle: set(-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f); break;
    default: break;
    }
    const Quaternionf q = ShapeEmitters::ShapeRotation(rotation, true);
    Matrix4x4f placement;
    placement.SetTRS(position, q, scale);
    TransformBox(bounds, placement);
    for (int i = 0; i < 3; ++i)
    {
        bounds[i] *= shapeScale[i];
        bounds[i + 3] *= shapeScale[i];
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    // An inverted box stands for "no directions". A type that sets none below keeps it, and the
    // test before the turn then returns without widening by travel.
    float dir[6] = {inf, inf, inf, -inf, -inf, -inf};
    auto directions = [&dir](float x0, float y0, float z0, float x1, float y1, float z1)
    {
        const float values[6] = {x0, y0, z0, x1, y1, z1};
        std::copy(values, values + 6, dir);
    };
    const float s = std::sin(a);
    if (randomDirectionAmount > 0.0f)
    {
        if (type == kShapeCone)
            directions(-s, -s, 0.0f, s, s, 1.0f);
        else if (type != kShapeConeShell)
        {
            directions(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
            // The direction box is now symmetric, so a negative travel reaches as far as a
            // positive one. This changes the caller's array, not a local copy.
            travel[0] = std::fabs(travel[0]);
            travel[1] = std::fabs(travel[1]);
        }
    }
    else
        switch (type)
        {
        case kShapeSphere:
        case kShapeMesh:
        case kShapeCircle:
        case kShapeMeshRenderer:
        case kShapeSkinnedMeshRenderer:
        case kShapeDonut: directions(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f); break;
        case kShapeHemisphere: directions(-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f); break;
        case kShapeCone:
        case kShapeConeVolume: directions(-s, -s, 0.0f, s, s, 1.0f); break;
        case kShapeBox:
        case kShapeBoxShell:
        case kShapeBoxEdge:
        case kShapeRectangle:
        case kShapeSprite:
        case kShapeSpriteRenderer: directions(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f); break;
        case kShapeLine: directions(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f); break;
        default: break;
        }
    if (dir[0] > dir[3])
        return;
    Matrix4x4f turn;
    // Directions take the shape's rotation alone; position and scale would turn them into
    // something other than unit-range directions.
    turn.SetTRS(Vector3f(0.0f, 0.0f, 0.0f), q, Vector3f(1.0f, 1.0f, 1.0f));
    TransformBox(dir, turn);
    for (int i = 0; i < 3; ++i)
    {
        // Travel extends the box from its own faces. With z from 0 to 2, travel[1] of 10 and z
        // directions from 0 to 1, the upper face moves to 12 and the lower one stays at 0.
        bounds[i] = std::min(bounds[i], bounds[i] + travel[1] * dir[i]);
        bounds[i + 3] = std::max(bounds[i + 3], bounds[i + 3] + travel[1] * dir[i + 3]);
        const float lo = travel[0] * dir[i], hi = travel[0] * dir[i + 3];
        bounds[i] = std::min({bounds[i], lo, hi});
        bounds[i + 3] = std::max({bounds[i + 3], lo, hi});
    }
}
