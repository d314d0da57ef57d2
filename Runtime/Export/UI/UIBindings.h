/*
 * Declares the native functions behind the script calls in two passes: first a function type for
 * each call, then a function of that type under a _CUSTOM_ name. Script objects and strings arrive
 * as scripting pointers, truth values as single bytes, and colours, vectors and rectangles through
 * pointers. Calls on a component take it as the first parameter, self; the others have no self.
 * One registration function per class, five in all, makes the calls reachable by name.
 */
#pragma once
// Native ends of the internal calls through which the UI and text packages drive the native canvas:
// ZorvaEngine.Canvas, CanvasGroup, CanvasRenderer, RectTransformUtility and UISystemProfilerApi. Instance
// calls raise System.NullReferenceException (empty message) for a missing component before any work; object
// arguments that are null or destroyed count as no object. The three list conversions of CanvasRenderer
// raise System.ArgumentException for a null list or a stream index out of range and then change nothing.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// Forward declarations are enough because these types appear below only behind pointers. A source
// that reads or fills such a value needs the full definition.
class ColorRGBAf;
class Vector2f;
template <class T> struct RectT;

// A function type, not a pointer to a function. Changing a parameter here changes the declaration
// further down but not the definition, which has to spell its parameters out. A definition left
// with the old list becomes a separate overload, and the declared function stays undefined at link
// time.
typedef float CanvasGroup_get_alpha_Function(ScriptingObjectPtr self);
typedef void CanvasGroup_set_alpha_Function(ScriptingObjectPtr self, float value);
// Truth values cross as uint8_t, which fixes them at one byte; C++ leaves the size of bool to the
// compiler. Zero is false.
typedef uint8_t CanvasGroup_get_interactable_Function(ScriptingObjectPtr self);
typedef uint8_t CanvasGroup_get_blocksRaycasts_Function(ScriptingObjectPtr self);
typedef void CanvasGroup_set_blocksRaycasts_Function(ScriptingObjectPtr self, uint8_t value);
typedef uint8_t CanvasGroup_get_ignoreParentGroups_Function(ScriptingObjectPtr self);

typedef void CanvasRenderer_set_hasPopInstruction_Function(ScriptingObjectPtr self, uint8_t value);
typedef int32_t CanvasRenderer_get_materialCount_Function(ScriptingObjectPtr self);
// Counts and indices are signed, so a script value of -1 arrives as -1 and not as 4294967295. The
// type alone therefore rules out no negative count.
typedef void CanvasRenderer_set_materialCount_Function(ScriptingObjectPtr self, int32_t value);
typedef void CanvasRenderer_set_popMaterialCount_Function(ScriptingObjectPtr self, int32_t value);
typedef int32_t CanvasRenderer_get_absoluteDepth_Function(ScriptingObjectPtr self);
typedef uint8_t CanvasRenderer_get_hasMoved_Function(ScriptingObjectPtr self);
typedef uint8_t CanvasRenderer_get_cull_Function(ScriptingObjectPtr self);
typedef void CanvasRenderer_set_cull_Function(ScriptingObjectPtr self, uint8_t value);
// Structures cross by address in the _Injected calls: input through a const pointer, as here, and
// a result through the trailing ret pointer, as in GetColor below, whose own return type is then
// void.
typedef void CanvasRenderer_SetColor_Injected_Function(ScriptingObjectPtr self, const ColorRGBAf* color);
typedef void CanvasRenderer_GetColor_Injected_Function(ScriptingObjectPtr self, ColorRGBAf* ret);
// Only switching clipping on carries a rectangle. DisableRectClipping takes nothing but self, so a
// caller need not remember the rectangle to switch it off.
typedef void CanvasRenderer_EnableRectClipping_Injected_Function(ScriptingObjectPtr self, const RectT<float>* rect);
typedef void CanvasRenderer_DisableRectClipping_Function(ScriptingObjectPtr self);
// self and material have the same static type, so the compiler accepts them in the wrong order.
// The index comes last here, but directly after self in GetMaterial.
typedef void CanvasRenderer_SetMaterial_Function(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index);
// Hands back a script object, not a native pointer, and the type does not say which script class
// it belongs to.
typedef ScriptingObjectPtr CanvasRenderer_GetMaterial_Function(ScriptingObjectPtr self, int32_t index);
// The same parameter list as SetMaterial, hence the same C++ type under a second name. A mix-up of
// the two functions at registration would compile, and the same goes for SetTexture,
// SetAlphaTexture and SetMesh among themselves.
typedef void CanvasRenderer_SetPopMaterial_Function(ScriptingObjectPtr self, ScriptingObjectPtr material,
                                                    int32_t index);
typedef void CanvasRenderer_SetTexture_Function(ScriptingObjectPtr self, ScriptingObjectPtr texture);
typedef void CanvasRenderer_SetAlphaTexture_Function(ScriptingObjectPtr self, ScriptingObjectPtr texture);
typedef void CanvasRenderer_SetMesh_Function(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
typedef void CanvasRenderer_Clear_Function(ScriptingObjectPtr self);
// No self here: the first parameter is already one of the lists, so the list rules above apply and
// not the one for a missing component.
typedef void CanvasRenderer_SplitIndicesStreamsInternal_Function(ScriptingObjectPtr vertices,
                                                                 ScriptingObjectPtr indices);
// Nine lists of one static type, told apart by position alone: vertices is first, uv0S fourth,
// uv3S seventh and tangents ninth. Swapping two of them draws no compiler error.
typedef void CanvasRenderer_SplitUIVertexStreamsInternal_Function(ScriptingObjectPtr vertices,
                                                                  ScriptingObjectPtr positions,
                                                                  ScriptingObjectPtr colors, ScriptingObjectPtr uv0S,
                                                                  ScriptingObjectPtr uv1S, ScriptingObjectPtr uv2S,
                                                                  ScriptingObjectPtr uv3S, ScriptingObjectPtr normals,
                                                                  ScriptingObjectPtr tangents);
// The nine lists of SplitUIVertexStreamsInternal in the same order, with indices added as the
// tenth. Keep the two orders in step, since a caller moving between them relies on position.
typedef void CanvasRenderer_CreateUIVertexStreamInternal_Function(
    ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors, ScriptingObjectPtr uv0S,
    ScriptingObjectPtr uv1S, ScriptingObjectPtr uv2S, ScriptingObjectPtr uv3S, ScriptingObjectPtr normals,
    ScriptingObjectPtr tangents, ScriptingObjectPtr indices);

// The mode crosses as a plain 32-bit integer, so the compiler cannot tell it from the other
// integers of this class or check its range.
typedef int32_t Canvas_get_renderMode_Function(ScriptingObjectPtr self);
typedef void Canvas_set_renderMode_Function(ScriptingObjectPtr self, int32_t value);
typedef uint8_t Canvas_get_isRootCanvas_Function(ScriptingObjectPtr self);
typedef float Canvas_get_scaleFactor_Function(ScriptingObjectPtr self);
// A float parameter admits zero, negative numbers and NaN, so the signature itself promises no
// usable range.
typedef void Canvas_set_scaleFactor_Function(ScriptingObjectPtr self, float value);
typedef float Canvas_get_referencePixelsPerUnit_Function(ScriptingObjectPtr self);
typedef void Canvas_set_referencePixelsPerUnit_Function(ScriptingObjectPtr self, float value);
typedef uint8_t Canvas_get_pixelPerfect_Function(ScriptingObjectPtr self);
typedef void Canvas_set_pixelPerfect_Function(ScriptingObjectPtr self, uint8_t value);
// Not to be confused with sortingOrder: this number is only read here, while sortingOrder has a
// setter as well.
typedef int32_t Canvas_get_renderOrder_Function(ScriptingObjectPtr self);
typedef uint8_t Canvas_get_overrideSorting_Function(ScriptingObjectPtr self);
typedef void Canvas_set_overrideSorting_Function(ScriptingObjectPtr self, uint8_t value);
typedef int32_t Canvas_get_sortingOrder_Function(ScriptingObjectPtr self);
typedef void Canvas_set_sortingOrder_Function(ScriptingObjectPtr self, int32_t value);
typedef int32_t Canvas_get_targetDisplay_Function(ScriptingObjectPtr self);
typedef int32_t Canvas_get_sortingLayerID_Function(ScriptingObjectPtr self);
typedef void Canvas_set_sortingLayerID_Function(ScriptingObjectPtr self, int32_t value);
typedef int32_t Canvas_get_additionalShaderChannels_Function(ScriptingObjectPtr self);
typedef void Canvas_set_additionalShaderChannels_Function(ScriptingObjectPtr self, int32_t value);
// A second way to choose the sorting layer beside set_sortingLayerID. The name comes as a script
// string, not as a C string, and the choice is read back as an ID.
typedef void Canvas_set_sortingLayerName_Function(ScriptingObjectPtr self, ScriptingStringPtr value);
typedef ScriptingObjectPtr Canvas_get_rootCanvas_Function(ScriptingObjectPtr self);
typedef ScriptingObjectPtr Canvas_get_worldCamera_Function(ScriptingObjectPtr self);
// Neither material getter takes a component, so the exception for a missing one cannot arise. Both
// have the same type, and only their names keep them apart.
typedef ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial_Function();
typedef ScriptingObjectPtr Canvas_GetETC1SupportedCanvasMaterial_Function();

// The input point is const and the result goes to ret, so the caller's point is left as it was.
// The transform comes before the canvas, and both have the same static type.
typedef void RectTransformUtility_PixelAdjustPoint_Injected_Function(const Vector2f* point,
                                                                     ScriptingObjectPtr elementTransform,
                                                                     ScriptingObjectPtr canvas, Vector2f* ret);
typedef void RectTransformUtility_PixelAdjustRect_Injected_Function(ScriptingObjectPtr rectTransform,
                                                                    ScriptingObjectPtr canvas, RectT<float>* ret);
// Despite its name, rect is a script object and not a RectT<float>. The answer fits in one byte
// and is returned directly, so there is no ret parameter.
typedef uint8_t RectTransformUtility_PointInRectangle_Injected_Function(const Vector2f* screenPoint,
                                                                        ScriptingObjectPtr rect,
                                                                        ScriptingObjectPtr camera);

// Begin and end each take only a number, and no token is returned to link them, so pairing them is
// up to the caller.
typedef void UISystemProfilerApi_BeginSample_Function(int32_t type);
typedef void UISystemProfilerApi_EndSample_Function(int32_t type);
typedef void UISystemProfilerApi_AddMarker_Function(ScriptingStringPtr name, ScriptingObjectPtr obj);

// These lines declare functions, not variables: a name declared with a function type takes no
// storage and needs no extern.
CanvasGroup_get_alpha_Function CanvasGroup_CUSTOM_get_alpha;
CanvasGroup_set_alpha_Function CanvasGroup_CUSTOM_set_alpha;
CanvasGroup_get_interactable_Function CanvasGroup_CUSTOM_get_interactable;
CanvasGroup_get_blocksRaycasts_Function CanvasGroup_CUSTOM_get_blocksRaycasts;
CanvasGroup_set_blocksRaycasts_Function CanvasGroup_CUSTOM_set_blocksRaycasts;
CanvasGroup_get_ignoreParentGroups_Function CanvasGroup_CUSTOM_get_ignoreParentGroups;
CanvasRenderer_set_hasPopInstruction_Function CanvasRenderer_CUSTOM_set_hasPopInstruction;
CanvasRenderer_get_materialCount_Function CanvasRenderer_CUSTOM_get_materialCount;
CanvasRenderer_set_materialCount_Function CanvasRenderer_CUSTOM_set_materialCount;
CanvasRenderer_set_popMaterialCount_Function CanvasRenderer_CUSTOM_set_popMaterialCount;
CanvasRenderer_get_absoluteDepth_Function CanvasRenderer_CUSTOM_get_absoluteDepth;
CanvasRenderer_get_hasMoved_Function CanvasRenderer_CUSTOM_get_hasMoved;
CanvasRenderer_get_cull_Function CanvasRenderer_CUSTOM_get_cull;
CanvasRenderer_set_cull_Function CanvasRenderer_CUSTOM_set_cull;
CanvasRenderer_SetColor_Injected_Function CanvasRenderer_CUSTOM_SetColor_Injected;
CanvasRenderer_GetColor_Injected_Function CanvasRenderer_CUSTOM_GetColor_Injected;
CanvasRenderer_EnableRectClipping_Injected_Function CanvasRenderer_CUSTOM_EnableRectClipping_Injected;
CanvasRenderer_DisableRectClipping_Function CanvasRenderer_CUSTOM_DisableRectClipping;
CanvasRenderer_SetMaterial_Function CanvasRenderer_CUSTOM_SetMaterial;
CanvasRenderer_GetMaterial_Function CanvasRenderer_CUSTOM_GetMaterial;
CanvasRenderer_SetPopMaterial_Function CanvasRenderer_CUSTOM_SetPopMaterial;
CanvasRenderer_SetTexture_Function CanvasRenderer_CUSTOM_SetTexture;
CanvasRenderer_SetAlphaTexture_Function CanvasRenderer_CUSTOM_SetAlphaTexture;
CanvasRenderer_SetMesh_Function CanvasRenderer_CUSTOM_SetMesh;
CanvasRenderer_Clear_Function CanvasRenderer_CUSTOM_Clear;
// The three list conversions are the only CanvasRenderer functions here without a self parameter.
CanvasRenderer_SplitIndicesStreamsInternal_Function CanvasRenderer_CUSTOM_SplitIndicesStreamsInternal;
CanvasRenderer_SplitUIVertexStreamsInternal_Function CanvasRenderer_CUSTOM_SplitUIVertexStreamsInternal;
CanvasRenderer_CreateUIVertexStreamInternal_Function CanvasRenderer_CUSTOM_CreateUIVertexStreamInternal;
Canvas_get_renderMode_Function Canvas_CUSTOM_get_renderMode;
Canvas_set_renderMode_Function Canvas_CUSTOM_set_renderMode;
Canvas_get_isRootCanvas_Function Canvas_CUSTOM_get_isRootCanvas;
Canvas_get_scaleFactor_Function Canvas_CUSTOM_get_scaleFactor;
Canvas_set_scaleFactor_Function Canvas_CUSTOM_set_scaleFactor;
Canvas_get_referencePixelsPerUnit_Function Canvas_CUSTOM_get_referencePixelsPerUnit;
Canvas_set_referencePixelsPerUnit_Function Canvas_CUSTOM_set_referencePixelsPerUnit;
Canvas_get_pixelPerfect_Function Canvas_CUSTOM_get_pixelPerfect;
Canvas_set_pixelPerfect_Function Canvas_CUSTOM_set_pixelPerfect;
Canvas_get_renderOrder_Function Canvas_CUSTOM_get_renderOrder;
Canvas_get_overrideSorting_Function Canvas_CUSTOM_get_overrideSorting;
Canvas_set_overrideSorting_Function Canvas_CUSTOM_set_overrideSorting;
Canvas_get_sortingOrder_Function Canvas_CUSTOM_get_sortingOrder;
Canvas_set_sortingOrder_Function Canvas_CUSTOM_set_sortingOrder;
Canvas_get_targetDisplay_Function Canvas_CUSTOM_get_targetDisplay;
Canvas_get_sortingLayerID_Function Canvas_CUSTOM_get_sortingLayerID;
Canvas_set_sortingLayerID_Function Canvas_CUSTOM_set_sortingLayerID;
Canvas_get_additionalShaderChannels_Function Canvas_CUSTOM_get_additionalShaderChannels;
Canvas_set_additionalShaderChannels_Function Canvas_CUSTOM_set_additionalShaderChannels;
Canvas_set_sortingLayerName_Function Canvas_CUSTOM_set_sortingLayerName;
Canvas_get_rootCanvas_Function Canvas_CUSTOM_get_rootCanvas;
Canvas_get_worldCamera_Function Canvas_CUSTOM_get_worldCamera;
Canvas_GetDefaultCanvasMaterial_Function Canvas_CUSTOM_GetDefaultCanvasMaterial;
Canvas_GetETC1SupportedCanvasMaterial_Function Canvas_CUSTOM_GetETC1SupportedCanvasMaterial;
RectTransformUtility_PixelAdjustPoint_Injected_Function RectTransformUtility_CUSTOM_PixelAdjustPoint_Injected;
RectTransformUtility_PixelAdjustRect_Injected_Function RectTransformUtility_CUSTOM_PixelAdjustRect_Injected;
RectTransformUtility_PointInRectangle_Injected_Function RectTransformUtility_CUSTOM_PointInRectangle_Injected;
UISystemProfilerApi_BeginSample_Function UISystemProfilerApi_CUSTOM_BeginSample;
UISystemProfilerApi_EndSample_Function UISystemProfilerApi_CUSTOM_EndSample;
UISystemProfilerApi_AddMarker_Function UISystemProfilerApi_CUSTOM_AddMarker;

// The calls of each class under their full names.
void RegisterCanvasGroupInternalCalls();
// One call registers the whole class, unlike the UIElements bindings, which have a registration
// function for each call. Declaring a new function above does not by itself make it reachable from
// script.
void RegisterCanvasRendererInternalCalls();
void RegisterCanvasInternalCalls();
void RegisterRectTransformUtilityInternalCalls();
void RegisterUISystemProfilerApiInternalCalls();
