#pragma once
// How animation clips drive renderers: every renderer's materials (object-reference curves on
// "m_Materials.Array.data[i]", binding kind 21), its materials' shader properties through its property
// overrides ("material.<name>[.component]", kind 22) and two plain fields ("m_ReceiveShadows",
// "m_SortingOrder", kind 26); the sprite of a sprite renderer (an object-reference curve on "m_Sprite", kind
// 23) and the width multiplier of lines and trails ("m_Parameters.widthMultiplier", kinds 29 and 30). Each
// class registers its bindings with the animation module at class initialisation, only while that module is
// present, and frees them at class clean-up.

#include <cstdint>

class IAnimationBinding;

constexpr int32_t kRendererMaterialsBindingKind = 21;
constexpr int32_t kRendererMaterialPropertyBindingKind = 22;
constexpr int32_t kSpriteRendererBindingKind = 23;
constexpr int32_t kRendererFieldsBindingKind = 26;
constexpr int32_t kLineWidthBindingKind = 29;
constexpr int32_t kTrailWidthBindingKind = 30;

// The bindings themselves, as the registration makes them (the caller deletes them under kMemAnimation).
IAnimationBinding* CreateRendererMaterialsAnimationBinding();
IAnimationBinding* CreateRendererMaterialPropertyAnimationBinding();
IAnimationBinding* CreateRendererFieldsAnimationBinding();
IAnimationBinding* CreateSpriteRendererAnimationBinding();
IAnimationBinding* CreateLineWidthAnimationBinding();
IAnimationBinding* CreateTrailWidthAnimationBinding();

// The material-property attribute: the low 28 bits name the property, then the component and the kind.
enum RendererMaterialPropertyKind : uint32_t
{
    kMaterialPropertyVector = 0,
    kMaterialPropertyColor = 1,
    kMaterialPropertyFloat = 2,
};
constexpr uint32_t kMaterialPropertyNameMask = 0x0FFFFFFFu;
inline uint32_t MaterialPropertyComponent(uint32_t attribute)
{
    return (attribute >> 28) & 3u;
}
inline uint32_t MaterialPropertyKind(uint32_t attribute)
{
    return attribute >> 30;
}

// Class initialisation and clean-up of the renderer classes.
void RegisterRendererAnimationBindings();
void CleanupRendererAnimationBindings();
void RegisterSpriteRendererAnimationBinding();
void UnregisterSpriteRendererAnimationBinding();
void RegisterLineWidthAnimationBinding();
void UnregisterLineWidthAnimationBinding();
void RegisterTrailWidthAnimationBinding();
void UnregisterTrailWidthAnimationBinding();
