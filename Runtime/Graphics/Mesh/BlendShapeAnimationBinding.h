#pragma once
// Animation curves named "blendShape.<channel>" drive a SkinnedMeshRenderer's blend-shape weights: the
// channel is found by the CRC-32 of its name among the renderer's mesh channels. Registered with the animation
// module under binding kind 20 when there is one.

#include <cstdint>

class IAnimationBinding;

constexpr int kBlendShapeBindingKind = 20;

void RegisterBlendShapeAnimationBinding();
void UnregisterBlendShapeAnimationBinding();
// The binding whether or not an animation module took it.
IAnimationBinding* GetBlendShapeAnimationBinding();
