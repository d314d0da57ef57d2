#pragma once
// A component that pushes, pulls, spins and slows the particles of systems whose external forces module lets it
// in. Its settings sit in a counted block changed copy-on-write: an update that holds the block keeps reading
// the values it started with, and a change while the block is shared goes to a fresh private copy, so editing
// a field never waits for particle jobs. While enabled on an active game object it is listed in the force
// field manager.

#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Texture3D;

// The volume of a force field.
enum ForceFieldShape
{
    kForceFieldSphere = 0,
    kForceFieldHemisphere = 1,
    kForceFieldCylinder = 2,
    kForceFieldBox = 3,
};

struct ParticleSystemForceFieldParameters
{
    // Count 1, the defaults of a new field.
    explicit ParticleSystemForceFieldParameters(MemLabelId label);
    // A private copy with count 1: curves and the vector-field cache in storage of their own.
    ParticleSystemForceFieldParameters(const ParticleSystemForceFieldParameters& other);
    ParticleSystemForceFieldParameters& operator=(const ParticleSystemForceFieldParameters&) = delete;

    void SetDefaults();
    void Retain() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The holder that drops the last count frees the block.
    void Release();
    // Acquire: a writer that reads 1 sees the reads of every holder that let go before.
    int32_t GetReferenceCount() const { return referenceCount.load(std::memory_order_acquire); }

    static const char* GetTypeString() { return "ParticleSystemForceFieldParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MemLabelId label;
    std::atomic<int32_t> referenceCount;
    int32_t m_Shape;
    float m_StartRange;
    float m_EndRange;
    float m_Length;
    float m_GravityFocus;
    Vector2f m_RotationRandomness;
    MinMaxCurve m_DirectionCurveX;
    MinMaxCurve m_DirectionCurveY;
    MinMaxCurve m_DirectionCurveZ;
    MinMaxCurve m_GravityCurve;
    MinMaxCurve m_RotationSpeedCurve;
    MinMaxCurve m_RotationAttractionCurve;
    MinMaxCurve m_DragCurve;
    bool m_MultiplyDragByParticleSize;
    bool m_MultiplyDragByParticleVelocity;
    PPtr<Texture3D> m_VectorField;
    MinMaxCurve m_VectorFieldSpeedCurve;
    MinMaxCurve m_VectorFieldAttractionCurve;
    // The vector field the texel cache was built from, and its level-0 texels (r, g, b the force).
    int32_t cachedVectorField;
    dynamic_array<ColorRGBAf> voxels;
    int32_t voxelWidth;
    int32_t voxelHeight;
    int32_t voxelDepth;
};

template <class TransferFunction> void ParticleSystemForceFieldParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Shape, "m_Shape");
    transfer.Transfer(m_StartRange, "m_StartRange");
    transfer.Transfer(m_EndRange, "m_EndRange");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_GravityFocus, "m_GravityFocus");
    transfer.Transfer(m_RotationRandomness, "m_RotationRandomness", MetaInlineStyle);
    transfer.Transfer(m_DirectionCurveX, "m_DirectionCurveX");
    transfer.Transfer(m_DirectionCurveY, "m_DirectionCurveY");
    transfer.Transfer(m_DirectionCurveZ, "m_DirectionCurveZ");
    transfer.Transfer(m_GravityCurve, "m_GravityCurve");
    transfer.Transfer(m_RotationSpeedCurve, "m_RotationSpeedCurve");
    transfer.Transfer(m_RotationAttractionCurve, "m_RotationAttractionCurve");
    transfer.Transfer(m_DragCurve, "m_DragCurve");
    transfer.Transfer(m_VectorField, "m_VectorField");
    transfer.Transfer(m_VectorFieldSpeedCurve, "m_VectorFieldSpeedCurve");
    transfer.Transfer(m_VectorFieldAttractionCurve, "m_VectorFieldAttractionCurve");
    // The two flags are stored last although they sit before the vector field.
    transfer.Transfer(m_MultiplyDragByParticleSize, "m_MultiplyDragByParticleSize");
    transfer.Transfer(m_MultiplyDragByParticleVelocity, "m_MultiplyDragByParticleVelocity");
    transfer.Align();
}

class ParticleSystemForceField : public Behaviour
{
    ZORVA_DECLARE_OBJECT(ParticleSystemForceField, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ParticleSystemForceField(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemForceField() override;

    void Reset() override;
    // Ranges, focus and randomness into their limits; the rotation, drag and vector-field constants too.
    void CheckConsistency() override;

    const ParticleSystemForceFieldParameters& GetParameters() const { return *m_Parameters; }
    // The block only this component holds (a copy when a job shares the current one), for writing.
    ParticleSystemForceFieldParameters& UnshareParameters();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    ParticleSystemForceFieldParameters* m_Parameters;
};
