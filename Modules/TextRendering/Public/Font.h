#pragma once
// The font asset: a static font (a pre-rendered atlas and its character table) or a dynamic one (outline
// data or family names, rendered on demand through FreeType into an atlas the font packs itself). The few
// fields every user reads live here; everything else lives in the owned FontImpl.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class Material;
class Texture;

namespace TextRendering
{
class FontImpl;

class Font : public NamedObject
{
    ZORVA_DECLARE_OBJECT(Font, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Font(MemLabelId label, ObjectCreationMode mode);
    ~Font() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // m_Texture when it resolves, else the default material's "_MainTex", else 0.
    InstanceID GetAtlasTexture() const;
    Material* GetDefaultMaterial() const;
    bool IsDynamic() const;
    bool HasCharacter(int32_t code);
    int32_t GetFontSize() const { return m_FontSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetAscent() const;

    FontImpl& GetImpl() { return *m_Impl; }
    const FontImpl& GetImpl() const { return *m_Impl; }

    // The built-in "Arial.ttf", or null.
    static Font* GetDefaultFont();

    static void InitializeClass();
    static void CleanupClass();

    float m_LineSpacing = 0.1f;
    int32_t m_FontSize = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;

private:
    FontImpl* m_Impl = nullptr;
};
} // namespace TextRendering

// The script side's Font.Internal_CreateFont: an empty static font named `name`, bound to `wrapper`.
TextRendering::Font* CreateFontForScript(ScriptingObjectPtr wrapper, const char* name);
