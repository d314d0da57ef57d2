#pragma once
// What animation curves drive on particle settings: the force field's 26 values through a property binding,
// registered with the animation module when the class initialises and that module is present.

#include "Runtime/Camera/GenericPropertyBinding.h"

#include <cstdint>

typedef GenericPropertyBindingT<32> ForceFieldPropertyBinding;

// The custom binding index of force fields.
constexpr int32_t kForceFieldBindingKind = 39;

// A binding with the 26 properties in their order, made under the animation label that frees it.
ForceFieldPropertyBinding* CreateForceFieldAnimationBinding();
void RegisterForceFieldAnimationBinding();
void UnregisterForceFieldAnimationBinding();
