#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"

#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"

namespace
{
typedef ParticleSystemForceFieldParameters Parameters;

ForceFieldPropertyBinding* s_ForceFieldBinding = nullptr;

const Parameters& Read(Object& target)
{
    return static_cast<ParticleSystemForceField&>(target).GetParameters();
}
// Writes go to a block of the component's own: a job that holds the old one keeps reading it.
Parameters& Write(Object& target)
{
    return static_cast<ParticleSystemForceField&>(target).UnshareParameters();
}

template <float Parameters::*Field> float GetValue(Object& target)
{
    return Read(target).*Field;
}
template <float Parameters::*Field> void SetValue(Object& target, float value)
{
    Write(target).*Field = value;
}

template <int Axis> float GetRandomness(Object& target)
{
    return Read(target).m_RotationRandomness[Axis];
}
template <int Axis> void SetRandomness(Object& target, float value)
{
    Write(target).m_RotationRandomness[Axis] = value;
}

template <MinMaxCurve Parameters::*Curve, bool Minimum> float GetConstant(Object& target)
{
    const MinMaxCurve& curve = Read(target).*Curve;
    return Minimum ? curve.minScalar : curve.scalar;
}
template <MinMaxCurve Parameters::*Curve, bool Minimum> void SetConstant(Object& target, float value)
{
    MinMaxCurve& curve = Write(target).*Curve;
    (Minimum ? curve.minScalar : curve.scalar) = value;
    curve.UpdatePolyCurves();
}

template <bool Parameters::*Flag> float GetFlag(Object& target)
{
    return Read(target).*Flag ? 1.0f : 0.0f;
}
template <bool Parameters::*Flag> void SetFlag(Object& target, float value)
{
    Write(target).*Flag = value < -0.001f || value > 0.001f;
}

template <MinMaxCurve Parameters::*Curve>
void AddCurve(ForceFieldPropertyBinding& binding, const char* scalarName, const char* minimumName)
{
    binding.AddProperty(scalarName, TypeOf<float>(), &GetConstant<Curve, false>, &SetConstant<Curve, false>);
    binding.AddProperty(minimumName, TypeOf<float>(), &GetConstant<Curve, true>, &SetConstant<Curve, true>);
}
} // namespace

ForceFieldPropertyBinding* CreateForceFieldAnimationBinding()
{
    ForceFieldPropertyBinding* binding = ZORVA_NEW(ForceFieldPropertyBinding, kMemAnimation)();
    binding->AddProperty("m_Parameters.m_StartRange", TypeOf<float>(), &GetValue<&Parameters::m_StartRange>,
                         &SetValue<&Parameters::m_StartRange>);
    binding->AddProperty("m_Parameters.m_EndRange", TypeOf<float>(), &GetValue<&Parameters::m_EndRange>,
                         &SetValue<&Parameters::m_EndRange>);
    binding->AddProperty("m_Parameters.m_Length", TypeOf<float>(), &GetValue<&Parameters::m_Length>,
                         &SetValue<&Parameters::m_Length>);
    binding->AddProperty("m_Parameters.m_GravityFocus", TypeOf<float>(), &GetValue<&Parameters::m_GravityFocus>,
                         &SetValue<&Parameters::m_GravityFocus>);
    binding->AddProperty("m_Parameters.m_RotationRandomness.x", TypeOf<float>(), &GetRandomness<0>,
                         &SetRandomness<0>);
    binding->AddProperty("m_Parameters.m_RotationRandomness.y", TypeOf<float>(), &GetRandomness<1>,
                         &SetRandomness<1>);
    AddCurve<&Parameters::m_DirectionCurveX>(*binding, "m_Parameters.m_DirectionX.scalar",
                                             "m_Parameters.m_DirectionX.minScalar");
    AddCurve<&Parameters::m_DirectionCurveY>(*binding, "m_Parameters.m_DirectionY.scalar",
                                             "m_Parameters.m_DirectionY.minScalar");
    AddCurve<&Parameters::m_DirectionCurveZ>(*binding, "m_Parameters.m_DirectionZ.scalar",
                                             "m_Parameters.m_DirectionZ.minScalar");
    AddCurve<&Parameters::m_GravityCurve>(*binding, "m_Parameters.m_Gravity.scalar", "m_Parameters.m_Gravity.minScalar");
    AddCurve<&Parameters::m_RotationSpeedCurve>(*binding, "m_Parameters.m_RotationSpeed.scalar",
                                                "m_Parameters.m_RotationSpeed.minScalar");
    AddCurve<&Parameters::m_RotationAttractionCurve>(*binding, "m_Parameters.m_RotationAttraction.scalar",
                                                     "m_Parameters.m_RotationAttraction.minScalar");
    AddCurve<&Parameters::m_DragCurve>(*binding, "m_Parameters.m_Drag.scalar", "m_Parameters.m_Drag.minScalar");
    AddCurve<&Parameters::m_VectorFieldSpeedCurve>(*binding, "m_Parameters.m_VectorFieldSpeed.scalar",
                                                   "m_Parameters.m_VectorFieldSpeed.minScalar");
    AddCurve<&Parameters::m_VectorFieldAttractionCurve>(*binding, "m_Parameters.m_VectorFieldAttraction.scalar",
                                                        "m_Parameters.m_VectorFieldAttraction.minScalar");
    binding->AddProperty("m_Parameters.m_MultiplyDragByParticleSize", TypeOf<bool>(),
                         &GetFlag<&Parameters::m_MultiplyDragByParticleSize>,
                         &SetFlag<&Parameters::m_MultiplyDragByParticleSize>);
    binding->AddProperty("m_Parameters.m_MultiplyDragByParticleVelocity", TypeOf<bool>(),
                         &GetFlag<&Parameters::m_MultiplyDragByParticleVelocity>,
                         &SetFlag<&Parameters::m_MultiplyDragByParticleVelocity>);
    return binding;
}

void RegisterForceFieldAnimationBinding()
{
    RegisterAnimationBindingSlot(TypeOf<ParticleSystemForceField>(), kForceFieldBindingKind, s_ForceFieldBinding,
                                 &CreateForceFieldAnimationBinding);
}

void UnregisterForceFieldAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<ParticleSystemForceField>(), kForceFieldBindingKind, s_ForceFieldBinding);
}
