#pragma once
// The legacy screen-space GUI: GUI textures (and the text-rendering module's GUI text) are elements that a
// camera with a GUILayer draws after its scene, in pixels of the camera's rectangle, ordered by their local z,
// and hit-tests from screen points. Elements join the layer's registry through a pending list applied at the
// start of each layer render.
//
// DrawGUITexture is the textured-rectangle drawing the immediate-mode GUI and the script texture drawing use
// (optionally nine-sliced by borders in pixels), with the GUI-space pixel snapping it shares with them.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class Camera;
class Material;
class ShaderPropertySheet;
class Texture;

// One vertex of all GUI-texture geometry: position, 8-bit colour, first texture coordinate.
struct GUITextureVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "GUI-texture vertices are 24 bytes");

// Nine cells of a 4 x 4 vertex grid.
constexpr int32_t kGUINineSliceVertices = 16;
constexpr int32_t kGUINineSliceIndices = 54;

class GUITexture : public GUIElement
{
    ZORVA_DECLARE_OBJECT(GUITexture, GUIElement)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    void RenderGUIElement(const Rectf& screenRect, uint32_t channelMask) override;
    Rectf GetScreenRect(const Rectf& screenRect) override;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom);

    // The sixteen vertices and 54 indices of the element's nine-slice over `rect` (borders in whole pixels);
    // false without a texture.
    bool BuildGeometry(const Rectf& rect, GUITextureVertex vertices[kGUINineSliceVertices],
                       uint16_t indices[kGUINineSliceIndices]);

private:
    void BuildPropertySheet();
    void ReleasePropertySheet();

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    int32_t m_LeftBorder;
    int32_t m_RightBorder;
    int32_t m_TopBorder;
    int32_t m_BottomBorder;

    ShaderPropertySheet* m_Sheet = nullptr;
    int32_t m_SheetWidth = -1;
    int32_t m_SheetHeight = -1;
    int32_t m_SheetMipLimit = -1;
};

class GUILayer : public Behaviour
{
    ZORVA_DECLARE_OBJECT(GUILayer, Behaviour)
public:
    GUILayer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Draws the registered elements on layers of the culling mask, smaller local z first, over the camera's
    // pixel rectangle.
    void Render(uint32_t cullingMask, const Rectf& cameraRect, uint32_t channelMask = 0xFFFFFFFFu);
    // The element under the screen point with the largest local z, or null; layer 2 is never hit.
    GUIElement* HitTest(const Vector2f& screenPoint);

    // The registry's pending list: applied in order at the start of the next render.
    static void QueueElement(bool add, InstanceID element);

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The textured rectangle in GUI space (y down); borders in pixels nine-slice it. Colour is packed 8-bit RGBA.
// A null material uses the GUI-texture material; pass -1 draws every pass.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                    int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color,
                    const Vector4f& borderWidths, const Vector4f& cornerRadiuses, Material* material, int32_t pass);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material, int32_t pass);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material, int32_t pass);

// DrawGUITexture's geometry over the snapped rectangle and source rectangle: four vertices and six indices
// without borders, else sixteen and 54. Answers the vertex count.
int32_t BuildGUITextureGeometry(const Rectf& snapped, const Texture& texture, const Rectf& sourceRect,
                                int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                                ColorRGBA32 color, GUITextureVertex vertices[kGUINineSliceVertices],
                                uint16_t indices[kGUINineSliceIndices], int32_t& indexCount);

// The material of "Hidden/Internal-GUITexture", made on first use and kept; null without the shader.
Material* GetGUITextureMaterial();
// Drops the kept material (the device or the shader is going).
void ReleaseGUITextureMaterial();

// GUI transform state of the immediate-mode GUI.
void SetGUIMatrices(const Matrix4x4f& matrix, const Matrix4x4f& inverse);
void SetGUIScreenSize(int32_t width, int32_t height);
// The point snapped to the pixel grid in GUI space; `pixel` gets the snapped pixel. Unchanged while the
// screen size is not set.
Vector2f SnapPointToPixels(const Vector2f& point, Vector2f* pixel = nullptr);
// Both corners snapped; `pixelRect` gets the rectangle in pixels.
Rectf SnapRectToPixels(const Rectf& rect, Rectf* pixelRect = nullptr);
