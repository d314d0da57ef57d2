/*
 * Declares the script-facing canvas renderer as a thin handle over an engine component. Instance
 * methods read or change the engine's renderer, so values set here are read back from there and
 * not from this object. SetColorAlpha, SetMaterialAndTexture and GetFirstMaterial are combinations
 * of the simpler calls, while the static methods work purely on the lists passed in and need no
 * renderer.
 */
#pragma once
// ZorvaEngine.CanvasRenderer ("ZorvaEngine.UIModule.dll"): the script class of the component that holds
// one UI element's geometry, materials, textures, colour and clipping, and the static conversions between
// a list of UI vertices and its per-channel lists.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "ScriptAPI/TextRendering/UIVertex.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
// Instance calls need a live native component behind the wrapper; after it is destroyed they raise
// NullReferenceException.
class CanvasRenderer final : public Component
{
    TARVIK_CLASS(CanvasRenderer, Component)

public:
    CanvasRenderer() = default;

    void set_hasPopInstruction(bool value);
    int32_t get_materialCount();
    // Sets how many material slots exist. SetMaterial does not grow the count by itself, so this
    // has to come before filling a new slot.
    void set_materialCount(int32_t value);
    void set_popMaterialCount(int32_t value);
    // Reads -1 while the renderer is under no canvas.
    int32_t get_absoluteDepth();
    bool get_hasMoved();
    bool get_cull();
    void set_cull(bool value);
    void SetColor(Color color);
    Color GetColor();
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();
    void SetMaterial(Material* material, int32_t index);
    Material* GetMaterial(int32_t index);
    void SetPopMaterial(Material* material, int32_t index);
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    void SetMesh(Mesh* mesh);
    // Drops the material count to 0 and resets the colour, so both must be set again before the
    // renderer is reused.
    void Clear();

    // The colour's red, green and blue kept, its alpha replaced.
    void SetColorAlpha(float alpha);
    // Material 0 and the texture, making room for one material first.
    void SetMaterialAndTexture(Material* material, Texture* texture);
    // Null when the material count is 0, since slot 0 does not exist then.
    Material* GetFirstMaterial() { return GetMaterial(0); }

    // Channels and indices together; vertices is the input and the other lists receive the result.
    static void SplitUIVertexStreams(Tarvik::List<UIVertex>* vertices, Tarvik::List<Vector3>* positions,
                                     Tarvik::List<Color32>* colors, Tarvik::List<Vector2>* uv0S,
                                     Tarvik::List<Vector2>* uv1S, Tarvik::List<Vector2>* uv2S,
                                     Tarvik::List<Vector2>* uv3S, Tarvik::List<Vector3>* normals,
                                     Tarvik::List<Vector4>* tangents, Tarvik::List<int32_t>* indices);
    // The same split without the index list, for callers that supply their own triangles.
    static void SplitUIVertexChannels(Tarvik::List<UIVertex>* vertices, Tarvik::List<Vector3>* positions,
                                      Tarvik::List<Color32>* colors, Tarvik::List<Vector2>* uv0S,
                                      Tarvik::List<Vector2>* uv1S, Tarvik::List<Vector2>* uv2S,
                                      Tarvik::List<Vector2>* uv3S, Tarvik::List<Vector3>* normals,
                                      Tarvik::List<Vector4>* tangents);
    // The reverse conversion: vertices receives the result and the remaining lists are read.
    static void CreateUIVertexStream(Tarvik::List<UIVertex>* vertices, Tarvik::List<Vector3>* positions,
                                     Tarvik::List<Color32>* colors, Tarvik::List<Vector2>* uv0S,
                                     Tarvik::List<Vector2>* uv1S, Tarvik::List<Vector2>* uv2S,
                                     Tarvik::List<Vector2>* uv3S, Tarvik::List<Vector3>* normals,
                                     Tarvik::List<Vector4>* tangents, Tarvik::List<int32_t>* indices);
};
} // namespace ZorvaEngine
