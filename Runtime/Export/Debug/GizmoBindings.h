#pragma once
// Native ends of the internal calls of ZorvaEngine.Gizmos. The player draws no gizmos: the draw calls
// return at once and the colour is converted and dropped.

class ColorRGBAf;
class Vector3f;

typedef void Gizmos_DrawLine_Injected_Function(const Vector3f* from, const Vector3f* to);
typedef void Gizmos_DrawWireSphere_Injected_Function(const Vector3f* center, float radius);
typedef void Gizmos_DrawSphere_Injected_Function(const Vector3f* center, float radius);
typedef void Gizmos_set_color_Injected_Function(const ColorRGBAf* color);

Gizmos_DrawLine_Injected_Function Gizmos_CUSTOM_DrawLine_Injected;
Gizmos_DrawWireSphere_Injected_Function Gizmos_CUSTOM_DrawWireSphere_Injected;
Gizmos_DrawSphere_Injected_Function Gizmos_CUSTOM_DrawSphere_Injected;
Gizmos_set_color_Injected_Function Gizmos_CUSTOM_set_color_Injected;

void Register_ZorvaEngine_Gizmos_DrawLine_Injected();
void Register_ZorvaEngine_Gizmos_DrawWireSphere_Injected();
void Register_ZorvaEngine_Gizmos_DrawSphere_Injected();
void Register_ZorvaEngine_Gizmos_set_color_Injected();
