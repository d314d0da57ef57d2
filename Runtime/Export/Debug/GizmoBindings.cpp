#include "Runtime/Export/Debug/GizmoBindings.h"

#include "Runtime/Math/Color.h"

void Gizmos_CUSTOM_DrawLine_Injected(const Vector3f*, const Vector3f*) {}

void Gizmos_CUSTOM_DrawWireSphere_Injected(const Vector3f*, float) {}

void Gizmos_CUSTOM_DrawSphere_Injected(const Vector3f*, float) {}

void Gizmos_CUSTOM_set_color_Injected(const ColorRGBAf* color)
{
    // Gizmo colours are kept in 32-bit form; with no gizmos drawn, the converted colour has no reader.
    [[maybe_unused]] const ColorRGBA32 converted = color->ToRGBA32();
}
