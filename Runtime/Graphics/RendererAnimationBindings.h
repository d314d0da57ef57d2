#pragma once
// How animation clips drive renderers: the sprite of a sprite renderer (an object-reference curve on
// "m_Sprite", binding kind 23) and the width multiplier of lines and trails ("m_Parameters.widthMultiplier",
// kinds 29 and 30). Each class registers its binding with the animation module at class initialisation, only
// while that module is present, and frees it at class clean-up.

#include <cstdint>

class IAnimationBinding;

constexpr int32_t kSpriteRendererBindingKind = 23;
constexpr int32_t kLineWidthBindingKind = 29;
constexpr int32_t kTrailWidthBindingKind = 30;

// The bindings themselves, as the registration makes them (the caller deletes them under kMemAnimation).
IAnimationBinding* CreateSpriteRendererAnimationBinding();
IAnimationBinding* CreateLineWidthAnimationBinding();
IAnimationBinding* CreateTrailWidthAnimationBinding();

// Class initialisation and clean-up of the three classes.
void RegisterSpriteRendererAnimationBinding();
void UnregisterSpriteRendererAnimationBinding();
void RegisterLineWidthAnimationBinding();
void UnregisterLineWidthAnimationBinding();
void RegisterTrailWidthAnimationBinding();
void UnregisterTrailWidthAnimationBinding();
