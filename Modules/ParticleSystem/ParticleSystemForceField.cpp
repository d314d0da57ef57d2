/*
 * Keeps a force field's settings in a reference-counted block and enters the component in the
 * force field manager's list or takes it out. The component holds one count on the block from its
 * constructor to its destructor. Reset, CheckConsistency and a reading Transfer obtain the block
 * through UnshareParameters, which returns the current one at a count of 1 and otherwise swaps in
 * a copy, so that another holder's values do not change under it. Code that adds a new write to
 * the block has to take the same route.
 */
#include "Modules/ParticleSystem/ParticleSystemForceField.h"

#include "Modules/ParticleSystem/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>

// The class's animation binding lives from its initialisation to its clean-up.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ParticleSystemForceField, 330, kTypeNoFlags, &RegisterForceFieldAnimationBinding,
                                      nullptr, &UnregisterForceFieldAnimationBinding)

ParticleSystemForceFieldParameters::ParticleSystemForceFieldParameters(MemLabelId memLabel)
    : label(memLabel), referenceCount(1), m_DirectionCurveX(memLabel), m_DirectionCurveY(memLabel),
      m_DirectionCurveZ(memLabel), m_GravityCurve(memLabel), m_RotationSpeedCurve(memLabel),
      m_RotationAttractionCurve(memLabel), m_DragCurve(memLabel), m_VectorFieldSpeedCurve(memLabel),
      m_VectorFieldAttractionCurve(memLabel), voxels(memLabel)
{
    // The plain number members have no initialisers and are indeterminate until this call, so
    // nothing may read them earlier in the constructor.
    SetDefaults();
}

// The count starts at 1 instead of being copied: the new block belongs to the one caller that
// asked for it, however many holders the source has.
ParticleSystemForceFieldParameters::ParticleSystemForceFieldParameters(const ParticleSystemForceFieldParameters& other)
    : label(other.label), referenceCount(1), m_Shape(other.m_Shape), m_StartRange(other.m_StartRange),
      m_EndRange(other.m_EndRange), m_Length(other.m_Length), m_GravityFocus(other.m_GravityFocus),
      m_RotationRandomness(other.m_RotationRandomness), m_DirectionCurveX(other.m_DirectionCurveX),
      m_DirectionCurveY(other.m_DirectionCurveY), m_DirectionCurveZ(other.m_DirectionCurveZ),
      m_GravityCurve(other.m_GravityCurve), m_RotationSpeedCurve(other.m_RotationSpeedCurve),
      m_RotationAttractionCurve(other.m_RotationAttractionCurve), m_DragCurve(other.m_DragCurve),
      m_MultiplyDragByParticleSize(other.m_MultiplyDragByParticleSize),
      m_MultiplyDragByParticleVelocity(other.m_MultiplyDragByParticleVelocity), m_VectorField(other.m_VectorField),
      m_VectorFieldSpeedCurve(other.m_VectorFieldSpeedCurve),
      m_VectorFieldAttractionCurve(other.m_VectorFieldAttractionCurve), cachedVectorField(other.cachedVectorField),
      voxels(other.label), voxelWidth(other.voxelWidth), voxelHeight(other.voxelHeight), voxelDepth(other.voxelDepth)
{
    // voxels was built empty on the source's label and is filled here element by element, so the
    // copy's texels outlive the source, which may be freed as soon as the caller releases it.
    voxels.assign(other.voxels.begin(), other.voxels.end());
}

// Writes in place without looking at the count, so the block must have no other reader: it is
// either still under construction or comes from UnshareParameters.
void ParticleSystemForceFieldParameters::SetDefaults()
{
    m_Shape = kForceFieldSphere;
    m_StartRange = 0.0f;
    m_EndRange = 1.0f;
    m_Length = 1.0f;
    m_GravityFocus = 0.0f;
    m_RotationRandomness = Vector2f(0.0f, 0.0f);
    m_VectorField = PPtr<Texture3D>();
    m_MultiplyDragByParticleSize = true;
    m_MultiplyDragByParticleVelocity = true;
    // These seven start as the constant 0; gravity and vector-field speed are left out because
    // they are reset to 1 below.
    MinMaxCurve* const zeros[7] = {&m_DirectionCurveX,    &m_DirectionCurveY,         &m_DirectionCurveZ,
                                   &m_RotationSpeedCurve, &m_RotationAttractionCurve, &m_DragCurve,
                                   &m_VectorFieldAttractionCurve};
    for (MinMaxCurve* curve : zeros)
        curve->Reset(MinMaxCurveMode::Scalar, 0.0f);
    m_GravityCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    m_VectorFieldSpeedCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    // The id, the texels and the three sizes describe one cache and are dropped together;
    // m_VectorField was emptied above, so texels left behind would belong to a texture that is no
    // longer set.
    cachedVectorField = 0;
    voxels.clear();
    voxelWidth = voxelHeight = voxelDepth = 0;
}

void ParticleSystemForceFieldParameters::Release()
{
    // Acquire and release in one: the last holder sees every other holder's reads done before it frees.
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Copied out first because label lies inside the object being destroyed, and the deletion may
    // still need it once the destructor has run.
    const MemLabelId owner = label;
    ZORVA_DELETE(this, owner);
}

template <class TransferFunction> void ParticleSystemForceField::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reading writes the block: a shared one is copied first. Writing and remapping work on it in place.
    ParticleSystemForceFieldParameters* parameters = transfer.IsReading() ? &UnshareParameters() : m_Parameters;
    transfer.Transfer(*parameters, "m_Parameters");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystemForceField)

ParticleSystemForceField::ParticleSystemForceField(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Parameters(ZORVA_NEW(ParticleSystemForceFieldParameters, label)(label))
{
}

// Leaves the list before giving up the block, so that no listed field has a released block. Remove
// ignores a field it does not find, so one that was disabled earlier passes through here too.
ParticleSystemForceField::~ParticleSystemForceField()
{
    RemoveFromManager();
    m_Parameters->Release();
    m_Parameters = nullptr;
}

// With a count of 3, the copy starts at 1, the old block drops to 2 and the component points to
// the copy. A reference taken from GetParameters before the call may therefore refer to the old
// block and has to be fetched again.
ParticleSystemForceFieldParameters& ParticleSystemForceField::UnshareParameters()
{
    if (m_Parameters->GetReferenceCount() == 1)
        return *m_Parameters;
    ParticleSystemForceFieldParameters* copy =
        ZORVA_NEW(ParticleSystemForceFieldParameters, m_Parameters->label)(*m_Parameters);
    // Comes after the copy is complete: the other holders may have let go meanwhile, and then this
    // release is the last one and frees the source.
    m_Parameters->Release();
    m_Parameters = copy;
    return *copy;
}

void ParticleSystemForceField::Reset()
{
    Super::Reset();
    UnshareParameters().SetDefaults();
}

void ParticleSystemForceField::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleSystemForceFieldParameters& p = UnshareParameters();
    // The end is raised to 0 before it caps the start, which leaves 0 <= start <= end: a start of
    // 3 with an end of 2 becomes 2 and 2, and an end of -1 turns both into 0.
    if (p.m_EndRange < 0.0f)
        p.m_EndRange = 0.0f;
    p.m_StartRange = p.m_StartRange < 0.0f ? 0.0f : std::min(p.m_StartRange, p.m_EndRange);
    if (p.m_Length < 0.0f)
        p.m_Length = 0.0f;
    p.m_GravityFocus = std::clamp(p.m_GravityFocus, 0.0f, 1.0f);
    p.m_RotationRandomness.x = std::clamp(p.m_RotationRandomness.x, 0.0f, 1.0f);
    p.m_RotationRandomness.y = std::clamp(p.m_RotationRandomness.y, 0.0f, 1.0f);
    // Only the constants are limited; minScalar, the direction and gravity curves are free.
    struct Limit
    {
        MinMaxCurve* curve;
        float hi;
    };
    // A negative hi marks a curve that is bounded from below only. A drag constant of 5 stays 5,
    // while an attraction constant of 1.7 becomes 1.
    const float kNoTop = -1.0f;
    const Limit limits[5] = {{&p.m_RotationSpeedCurve, kNoTop},
                             {&p.m_RotationAttractionCurve, 1.0f},
                             {&p.m_DragCurve, kNoTop},
                             {&p.m_VectorFieldSpeedCurve, kNoTop},
                             {&p.m_VectorFieldAttractionCurve, 1.0f}};
    for (const Limit& limit : limits)
    {
        float& s = limit.curve->scalar;
        s = std::max(s, 0.0f);
        if (limit.hi >= 0.0f)
            s = std::min(s, limit.hi);
        // Called after the clamps so that it works with the limited scalar.
        limit.curve->UpdatePolyCurves();
    }
}

// Without a manager there is no list to join, and the field stays unlisted.
void ParticleSystemForceField::AddToManager()
{
    if (ParticleSystemForceFieldManager* manager = GetParticleSystemForceFieldManagerPtr())
        manager->Add(this);
}

// Once the manager is gone its list is gone too, so a field destroyed later has nothing to undo
// here.
void ParticleSystemForceField::RemoveFromManager()
{
    if (ParticleSystemForceFieldManager* manager = GetParticleSystemForceFieldManagerPtr())
        manager->Remove(this);
}
