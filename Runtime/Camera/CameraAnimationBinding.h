#pragma once
// The animated properties of cameras and lights that go through their accessors (which keep derived values in
// step): the camera's field of view and focal length, the light's colour channels, halo switch, intensity,
// range, shadow settings, spot angle and colour temperature. Each class registers its binding with the
// animation module at class initialisation, only while that module is present, and frees it at clean-up.

#include "Runtime/Camera/GenericPropertyBinding.h"

constexpr int32_t kLightBindingKind = 25;
constexpr int32_t kCameraBindingKind = 37;

// The bindings as the registration makes them (the caller deletes them under kMemAnimation).
GenericPropertyBinding* CreateCameraAnimationBinding();
GenericPropertyBinding* CreateLightAnimationBinding();

void RegisterCameraAnimationBinding();
void UnregisterCameraAnimationBinding();
void RegisterLightAnimationBinding();
void UnregisterLightAnimationBinding();
