#include "Runtime/Export/Debug/GizmoBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/Color.h"

void Gizmos_CUSTOM_DrawLine_Injected(const Vector3f*, const Vector3f*) {}

void Gizmos_CUSTOM_DrawWireSphere_Injected(const Vector3f*, float) {}

void Gizmos_CUSTOM_DrawSphere_Injected(const Vector3f*, float) {}

void Gizmos_CUSTOM_set_color_Injected(const ColorRGBAf* color)
{
    // Gizmo colours are kept in 32-bit form; with no gizmos drawn, the converted colour has no reader.
    [[maybe_unused]] const ColorRGBA32 converted = color->ToRGBA32();
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Gizmos, DrawLine_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Gizmos, DrawWireSphere_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Gizmos, DrawSphere_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Gizmos, set_color_Injected)
