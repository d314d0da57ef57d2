/*
 * Lets animation read and write camera and light properties as floats. Two create functions each
 * build a table pairing a property name and value type with a getter and a setter, and the
 * register functions hand the matching create function to the animation slot for that type and
 * kind. Each accessor takes a plain Object, casts it to Camera or Light and then works on that
 * object, so the accessors keep no state between calls. Most setters go through the object's own
 * setter, while the shadow fields and colour temperature are written straight into the light's
 * data record. Registering and unregistering must name the same type, kind and slot pointer.
 */
#include "Runtime/Camera/CameraAnimationBinding.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cmath>

namespace
{
namespace camera_binding
{
// One slot per bound type. The create functions do not touch these pointers; they return the new
// table to their caller.
GenericPropertyBinding* s_CameraBinding = nullptr;
GenericPropertyBinding* s_LightBinding = nullptr;

// The cast is unchecked, so the target must really be a Camera. The table using it is registered
// under TypeOf<Camera>() only.
Camera& AsCamera(Object& target)
{
    return static_cast<Camera&>(target);
}

Light& AsLight(Object& target)
{
    return static_cast<Light&>(target);
}

float GetFieldOfView(Object& target)
{
    const Camera& camera = AsCamera(target);
    // The angle is 2 * atan(half the sensor height / focal length), and the factor is 2 * 180 /
    // pi, which doubles the half angle and turns it into degrees. With a sensor height of 24 and a
    // focal length of 50, atan(0.24) is about 0.2355 radians, giving about 27 degrees.
    if (camera.GetProjectionMatrixMode() == Camera::kProjectionPhysical)
        return std::atan(camera.GetSensorSize().y * 0.5f / camera.GetFocalLength()) * 114.59156f;
    return camera.GetFieldOfView();
}

// On a physical camera the value is dropped silently, and the next read still returns the angle
// computed from the lens.
void SetFieldOfView(Object& target, float value)
{
    Camera& camera = AsCamera(target);
    // A physical camera's field of view follows its sensor and focal length.
    if (camera.GetProjectionMatrixMode() != Camera::kProjectionPhysical)
        camera.SetFieldOfView(value);
}

float GetFocalLength(Object& target)
{
    return AsCamera(target).GetFocalLength();
}

void SetFocalLength(Object& target, float value)
{
    AsCamera(target).SetFocalLength(value);
}

template <int Channel> float GetColorChannel(Object& target)
{
    return AsLight(target).GetColor().GetPtr()[Channel];
}

// Each channel is animated on its own but the light takes a whole colour, so the current colour is
// read, one channel replaced and the result set. The other three channels keep their values,
// including those written by earlier curves.
template <int Channel> void SetColorChannel(Object& target, float value)
{
    Light& light = AsLight(target);
    ColorRGBAf color = light.GetColor();
    color.GetPtr()[Channel] = value;
    light.SetColor(color);
}

float GetCookieSize(Object& target)
{
    return AsLight(target).GetLightData().cookieSize;
}

void SetCookieSize(Object& target, float value)
{
    AsLight(target).SetCookieSize(value);
}

// The flag travels as a float, 1 for on and 0 for off, to fit the common accessor signature.
float GetDrawHalo(Object& target)
{
    return AsLight(target).GetLightData().drawHalo ? 1.0f : 0.0f;
}

void SetDrawHalo(Object& target, float value)
{
    // Anything further than 0.001 from zero on either side turns the halo on: 0.5 and -1 do,
    // 0.0005 does not.
    AsLight(target).SetDrawHalo(value > 0.001f || value < -0.001f);
}

float GetIntensity(Object& target)
{
    return AsLight(target).GetIntensity();
}

void SetIntensity(Object& target, float value)
{
    AsLight(target).SetIntensity(value);
}

float GetRange(Object& target)
{
    // Light types 3 and 4 keep their range in a separate field, so the type decides which one is
    // read.
    const SharedLightData& data = AsLight(target).GetLightData();
    return data.type == 3 || data.type == 4 ? data.areaRange : data.range;
}

void SetRange(Object& target, float value)
{
    AsLight(target).SetRange(value);
}

float GetSpotAngle(Object& target)
{
    return AsLight(target).GetSpotAngle();
}

void SetSpotAngle(Object& target, float value)
{
    AsLight(target).SetSpotAngle(value);
}

// Stored as animated, without the setters' clamps; the record is made private first.
template <float SharedLightData::*Field> float GetLightField(Object& target)
{
    return AsLight(target).GetLightData().*Field;
}

// The order matters: the record pointer is fetched only after UnshareLightData, so the write goes
// to this light's own record and not to one shared with other lights. NotifyChanged comes last
// because a direct write bypasses the setters, and it must announce the new value.
template <float SharedLightData::*Field> void SetLightField(Object& target, float value)
{
    Light& light = AsLight(target);
    light.UnshareLightData();
    light.GetSharedLightData()->*Field = value;
    light.NotifyChanged();
}

// The member pointer is a template argument, so each shadow field gets its own plain function
// whose address fits the table.
template <float ShadowSettings::*Field> float GetShadowField(Object& target)
{
    return AsLight(target).GetLightData().shadows.*Field;
}

template <float ShadowSettings::*Field> void SetShadowField(Object& target, float value)
{
    Light& light = AsLight(target);
    light.UnshareLightData();
    light.GetSharedLightData()->shadows.*Field = value;
    light.NotifyChanged();
}

} // namespace camera_binding
} // namespace

using namespace camera_binding;

GenericPropertyBinding* CreateCameraAnimationBinding()
{
    GenericPropertyBinding* binding = ZORVA_NEW(GenericPropertyBinding, kMemAnimation)();
    binding->AddProperty("field of view", TypeOf<float>(), &GetFieldOfView, &SetFieldOfView);
    binding->AddProperty("m_FocalLength", TypeOf<float>(), &GetFocalLength, &SetFocalLength);
    return binding;
}

GenericPropertyBinding* CreateLightAnimationBinding()
{
    GenericPropertyBinding* binding = ZORVA_NEW(GenericPropertyBinding, kMemAnimation)();
    // The template index is the channel's position in the colour's float array, so it must stay in
    // step with the r, g, b, a suffix.
    binding->AddProperty("m_Color.r", TypeOf<float>(), &GetColorChannel<0>, &SetColorChannel<0>);
    binding->AddProperty("m_Color.g", TypeOf<float>(), &GetColorChannel<1>, &SetColorChannel<1>);
    binding->AddProperty("m_Color.b", TypeOf<float>(), &GetColorChannel<2>, &SetColorChannel<2>);
    binding->AddProperty("m_Color.a", TypeOf<float>(), &GetColorChannel<3>, &SetColorChannel<3>);
    binding->AddProperty("m_CookieSize", TypeOf<float>(), &GetCookieSize, &SetCookieSize);
    // Declared as bool although both accessors carry a float; SetDrawHalo does the conversion.
    binding->AddProperty("m_DrawHalo", TypeOf<bool>(), &GetDrawHalo, &SetDrawHalo);
    binding->AddProperty("m_Intensity", TypeOf<float>(), &GetIntensity, &SetIntensity);
    binding->AddProperty("m_Range", TypeOf<float>(), &GetRange, &SetRange);
    binding->AddProperty("m_Shadows.m_Strength", TypeOf<float>(), &GetShadowField<&ShadowSettings::m_Strength>,
                         &SetShadowField<&ShadowSettings::m_Strength>);
    binding->AddProperty("m_Shadows.m_Bias", TypeOf<float>(), &GetShadowField<&ShadowSettings::m_Bias>,
                         &SetShadowField<&ShadowSettings::m_Bias>);
    binding->AddProperty("m_Shadows.m_NormalBias", TypeOf<float>(), &GetShadowField<&ShadowSettings::m_NormalBias>,
                         &SetShadowField<&ShadowSettings::m_NormalBias>);
    binding->AddProperty("m_Shadows.m_NearPlane", TypeOf<float>(), &GetShadowField<&ShadowSettings::m_NearPlane>,
                         &SetShadowField<&ShadowSettings::m_NearPlane>);
    binding->AddProperty("m_SpotAngle", TypeOf<float>(), &GetSpotAngle, &SetSpotAngle);
    binding->AddProperty("m_ColorTemperature", TypeOf<float>(), &GetLightField<&SharedLightData::colorTemperature>,
                         &SetLightField<&SharedLightData::colorTemperature>);
    return binding;
}

void RegisterCameraAnimationBinding()
{
    // These arguments must match those in UnregisterCameraAnimationBinding, so change both
    // together.
    RegisterAnimationBindingSlot(TypeOf<Camera>(), kCameraBindingKind, s_CameraBinding, &CreateCameraAnimationBinding);
}

void UnregisterCameraAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<Camera>(), kCameraBindingKind, s_CameraBinding);
}

void RegisterLightAnimationBinding()
{
    RegisterAnimationBindingSlot(TypeOf<Light>(), kLightBindingKind, s_LightBinding, &CreateLightAnimationBinding);
}

void UnregisterLightAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<Light>(), kLightBindingKind, s_LightBinding);
}
