#pragma once
// Text in the 3D world (TextMesh): the component lays its text out through the text mesh cache and fills a
// hidden Mesh of its own, which the MeshRenderer of its game object shows (with the font's material when the
// renderer has none). The mesh is scaled by the character size times the font's pixel scale, y up.
// Text on the screen (GUIText): a GUI element placed by its transform's position in normalised screen
// coordinates, drawn from the cached text mesh straight through the graphics device.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class Material;
class Mesh;

namespace TextRendering
{
class Font;
class TextMeshGenerator;
} // namespace TextRendering

namespace TextRenderingPrivate
{
class TextMesh : public Component
{
    ZORVA_DECLARE_OBJECT(TextMesh, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Longer texts are cut before layout.
    static constexpr size_t kMaxTextBytes = 16383;

    TextMesh(MemLabelId label, ObjectCreationMode mode);
    ~TextMesh() override;

    static void InitializeClass();

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // Destroys the generated mesh.
    void MainThreadCleanup();
    // Regenerates only when the value changes.
    void SetText(const core::string& text);
    void SetAlignment(int16_t alignment);
    int16_t GetAlignment() const { return m_Alignment; }
    const core::string& GetText() const { return m_Text; }

    void ApplyToMesh();
    void AssignMeshToRenderer();
    void OnDidAddComponent(Component* component);
    Mesh* GetMesh();
    TextRendering::Font* GetFont();
    // How often the mesh was generated (each ApplyToMesh).
    int32_t GetGenerationCount() const { return m_Generations; }

    // Every live 3D text generates its mesh again (font textures were rebuilt).
    static void RegenerateAll();

    core::string m_Text;
    float m_OffsetZ = 0;
    float m_CharacterSize = 1;
    float m_LineSpacing = 1;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    float m_TabSize = 4;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_RichText = true;
    PPtr<TextRendering::Font> m_Font;
    ColorRGBA32 m_Color{255, 255, 255, 255};

private:
    Mesh* m_Mesh = nullptr;
    InstanceID m_DefaultFont = 0;
    int32_t m_Generations = 0;
};

class GUIText : public GUIElement
{
    ZORVA_DECLARE_OBJECT(GUIText, GUIElement)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    GUIText(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void RenderGUIElement(const Rectf& screenRect, uint32_t channelMask) override;
    Rectf GetScreenRect(const Rectf& screenRect) override;

    // The font and the material to draw with; false (after the log message) when either is missing.
    bool GetFontAndMaterial(TextRendering::Font*& font, Material*& material);

    core::string m_Text;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    Vector2f m_PixelOffset{0, 0};
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    PPtr<TextRendering::Font> m_Font;
    PPtr<Material> m_Material;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = true;
    bool m_RichText = true;

private:
    // The cached mesh of the text and the offset of its anchor and alignment; null for no text or font.
    TextRendering::TextMeshGenerator* GetTextMesh(TextRendering::Font& font, Vector2f& offset);
};
} // namespace TextRenderingPrivate
