#pragma once
// Fonts for tests: static fonts with hand-made character tables, dynamic fonts over DejaVu Sans with their
// own atlas texture, on a recording graphics device unless the fixture brings another.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontFaces.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fonttest
{
inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

inline std::vector<char> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline TextRendering::CharacterInfo Record(uint32_t index, float advance, int32_t size = 0)
{
    TextRendering::CharacterInfo info;
    info.index = index;
    info.advance = advance;
    info.size = size;
    info.vert = Rectf(0, 0, 4, -4);
    return info;
}
} // namespace fonttest

// Base: the engine fixture it extends. Makes fonts and textures and destroys them after the test.
template <class Base> class FontFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        // No system fonts unless a test brings its own: faces come from the fixture's files only.
        m_SavedShell = GetPlatformShell();
        PlatformShell shell = m_SavedShell;
        shell.getSystemFonts = nullptr;
        shell.findSystemFont = nullptr;
        shell.fallbackFontNames = nullptr;
        SetPlatformShell(shell);
        TextRendering::ResetSystemFontTable();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        m_Objects.clear();
        GetGraphicsCaps() = m_SavedCaps;
        SetPlatformShell(m_SavedShell);
        TextRendering::ResetSystemFontTable();
        Base::TearDown();
    }

    TextRendering::Font& NewFont()
    {
        TextRendering::Font* font = CreateObjectFromCode<TextRendering::Font>(kDidLoadFromDisk);
        m_Objects.push_back(font);
        return *font;
    }
    Texture2D& NewTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(texture);
        return *texture;
    }
    // A static font at `size` with the records, post-loaded with `mode`.
    TextRendering::Font& NewStaticFont(int32_t size, const std::vector<TextRendering::CharacterInfo>& records,
                                       AwakeFromLoadMode mode = kDidLoadFromDisk)
    {
        TextRendering::Font& font = NewFont();
        font.m_FontSize = size;
        for (const TextRendering::CharacterInfo& info : records)
            font.GetImpl().m_CharacterRects.push_back(info);
        font.AwakeFromLoad(mode);
        return font;
    }
    // A dynamic font over the file's data (none for an empty path) with its atlas texture, post-loaded.
    TextRendering::Font& NewDynamicFont(int32_t size, const char* path = fonttest::kDejaVuSans,
                                        AwakeFromLoadMode mode = kDidLoadFromDisk)
    {
        TextRendering::Font& font = NewFont();
        font.SetName("Test Font");
        font.m_FontSize = size;
        font.m_Texture = &NewTexture();
        TextRendering::FontImpl& impl = font.GetImpl();
        impl.m_ConvertCase = -2;
        if (path != nullptr && *path != 0)
        {
            const std::vector<char> data = fonttest::ReadFile(path);
            impl.m_FontData.assign(data.data(), data.data() + data.size());
            impl.m_FontNames.push_back(core::string("DejaVu Sans"));
        }
        font.AwakeFromLoad(mode);
        return font;
    }
    Texture2D& AtlasOf(TextRendering::Font& font)
    {
        return *static_cast<Texture2D*>(Object::IDToPointer(font.GetAtlasTexture()));
    }
    static bool Prepare(TextRendering::Font& font, const std::u16string& text, int32_t size, uint32_t style = 0,
                        float scale = 1.0f,
                        const dynamic_array<TextRendering::TextFormatChange>& formats =
                            dynamic_array<TextRendering::TextFormatChange>(kMemTempAlloc))
    {
        return font.GetImpl().PrepareCharacters(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()),
                                                size, style, formats, scale);
    }

    std::vector<Object*> m_Objects;
    GraphicsCaps m_SavedCaps;
    PlatformShell m_SavedShell;
};

// Fonts on a recording graphics device set as the current one.
template <class Base> class RecordingFontFixture : public FontFixture<Base>
{
protected:
    void SetUp() override
    {
        FontFixture<Base>::SetUp();
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        FontFixture<Base>::TearDown();
        SetGfxDevice(m_PreviousDevice);
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
};
