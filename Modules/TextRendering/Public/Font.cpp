/*
 * Stores, loads and answers questions about the font asset, which keeps a few fields itself and
 * the rest in a FontImpl it owns. Transfer carries both sets through one pass and upgrades older
 * stored versions while reading. AwakeFromLoad then makes the data usable: it converts grid fonts
 * to pixels, rebuilds the character cache and, for a dynamic font, loads the font data and resets
 * the atlas. The two meet in m_PixelScale, which is negative while a grid still waits for its
 * atlas width. The class callbacks start and stop the FreeType side that dynamic fonts depend on.
 */
#include "Modules/TextRendering/Public/Font.h"

#include "Modules/TextRendering/Public/FontFaces.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstdint>
#include <limits>
#include <unordered_map>

namespace TextRendering
{
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Font, 128, kTypeNoFlags, &Font::InitializeClass, nullptr, &Font::CleanupClass)

namespace
{
// The object of a reference, loaded from its file when it is not in memory yet.
Object* ResolveLoading(InstanceID id)
{
    if (id == kInstanceIDNone)
        return nullptr;
    if (Object* object = Object::IDToPointer(id))
        return object;
    // Without a persistent manager there is nothing to load from, so the reference resolves to
    // null like an empty one.
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->LoadByInstanceID(id) : nullptr;
}

constexpr TransferMetaFlags kFlag1 = 1;
// More cells than 16-bit characters cannot come from a real grid font.
constexpr int64_t kMaxGridCells = 65536;
} // namespace

template <class TransferFunction> void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    // A record of an older version takes its advance from the width of its quad, replacing
    // whatever was read for it. This has to come after vert has been read.
    if (transfer.IsReading() && !transfer.IsCurrentVersion())
        advance = vert.width;
}

Font::Font(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The impl keeps its owner by reference and lives exactly as long as the font; the destructor
    // frees it under the same memory label.
    m_Impl = ZORVA_NEW(FontImpl, kMemFont)(*this);
}

Font::~Font()
{
    ZORVA_DELETE(m_Impl, kMemFont);
}

void Font::InitializeClass()
{
    InitializeDynamicFonts();
}

void Font::CleanupClass()
{
    CleanupDynamicFonts();
}

void Font::Reset()
{
    Super::Reset();
    m_Impl->Reset();
    m_LineSpacing = 0.1f;
}

// Loaded from its file when not in memory yet, as the atlas is: text components ask for it before drawing.
Material* Font::GetDefaultMaterial() const
{
    Object* object = ResolveLoading(m_DefaultMaterial.GetInstanceID());
    return object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
}

bool Font::IsDynamic() const
{
    return m_Impl->IsDynamic();
}

bool Font::HasCharacter(int32_t code)
{
    // The lookup uses the low 16 bits of the code, so -1 is looked up as 0xFFFF.
    return m_Impl->HasCharacter(uint32_t(uint16_t(code)), 0, 0);
}

float Font::GetAscent() const
{
    return m_Impl->m_Ascent;
}

InstanceID Font::GetAtlasTexture() const
{
    // Both references are checked for their type after resolving, so an ID of some other kind of
    // object falls through to the next choice instead of being returned.
    if (Object* texture = ResolveLoading(m_Texture.GetInstanceID()); texture != nullptr && texture->Is<Texture>())
        return texture->GetInstanceID();
    if (Object* object = ResolveLoading(m_DefaultMaterial.GetInstanceID()); object != nullptr && object->Is<Material>())
    {
        Material* material = static_cast<Material*>(object);
        Texture* texture = material->GetTexture(GetPropertyID("_MainTex"));
        return texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone;
    }
    return kInstanceIDNone;
}

Font* Font::GetDefaultFont()
{
    BuiltinResourceStore& store = GetBuiltinResourceStore();
    // The ID is looked up first, so a store that lacks the font gives null here; callers have to
    // check for it.
    if (store.GetResourceInstanceID(TypeOf<Font>(), "Arial.ttf") == kInstanceIDNone)
        return nullptr;
    return store.GetResource<Font>("Arial.ttf");
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    FontImpl& impl = *m_Impl;
    // Finishes a grid font, whose scale holds minus its column count. With 16 columns and an atlas
    // 256 wide the scale becomes 16 / 256 = 0.0625, so the quad is 16 by -16, an advance of 1
    // becomes 16 and a line spacing of 1.1 becomes 17.6. The scale is positive afterwards, so a
    // second awake does not convert again.
    if (impl.m_PixelScale < 0)
    {
        Object* atlas = Object::IDToPointer(GetAtlasTexture());
        // The cast holds because GetAtlasTexture gives the ID of a Texture or none. A missing
        // atlas or a zero width leads to scale 1, which avoids dividing by zero.
        const int32_t width = atlas != nullptr ? static_cast<Texture*>(atlas)->GetDataWidth() : 0;
        impl.m_PixelScale = width > 0 ? -impl.m_PixelScale / float(width) : 1.0f;
        for (CharacterInfo& info : impl.m_CharacterRects)
        {
            info.vert = Rectf(0, 0, 1.0f / impl.m_PixelScale, -1.0f / impl.m_PixelScale);
            info.advance /= impl.m_PixelScale;
        }
        m_LineSpacing /= impl.m_PixelScale;
    }
    // Comes after the conversion above, which rewrites the quads and advances in place.
    impl.RebuildCharacterCache();
    // Bit 0 holds back the global notice. For a dynamic font, mode 0 sends both the callback and
    // the notice, mode 2 the notice alone, and modes 1 and 3 the callback alone.
    const bool bit0 = (int32_t(mode) & 1) != 0;
    if (!impl.IsDynamic())
    {
        if (!bit0)
            NotifyFontTextureRebuilt();
        return;
    }
    // Face lookup goes by family name, so an empty list gets one to try. The check runs before
    // LoadFontData, which puts the family of embedded data in front of this name.
    if (impl.m_FontNames.empty())
    {
        ErrorStringObject("Font does not contain font names!", GetInstanceID());
        impl.m_FontNames.push_back(core::string("Arial"));
    }
    impl.LoadFontData();
    impl.ResetAtlas();
    if (mode == 0)
    {
        impl.InvokeTextureRebuiltCallback();
        NotifyFontTextureRebuilt();
    }
    else if (!bit0)
        NotifyFontTextureRebuilt();
    else
        impl.InvokeTextureRebuiltCallback();
}

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    // The same calls serve reading and writing, so their order and the Align calls are the stored
    // layout: moving one changes the format.
    transfer.SetVersion(5);
    Super::Transfer(transfer);
    FontImpl& impl = *m_Impl;
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // A version 1 spacing is raised by one, so a stored 0.1 becomes 1.1.
    if (transfer.IsVersion(1))
        m_LineSpacing += 1.0f;
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kFlag1);
    // The size is stored as a float and held as an integer: 13.7 becomes 13. Converting a float
    // outside the integer range is undefined, so such values become 0, and so does NaN, which
    // fails both comparisons. The upper test is strict because the largest int32_t rounds up to
    // 2^31 as a float.
    if (transfer.IsReading())
        m_FontSize = fontSize >= float(std::numeric_limits<int32_t>::min()) &&
                             fontSize < float(std::numeric_limits<int32_t>::max())
                         ? int32_t(fontSize)
                         : 0;
    transfer.Transfer(m_Texture, "m_Texture", kFlag1);
    transfer.Align();
    transfer.Transfer(impl.m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(impl.m_Tracking, "m_Tracking");
    transfer.Transfer(impl.m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(impl.m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(impl.m_ConvertCase, "m_ConvertCase");
    if (impl.IsDynamic() && (transfer.IsReading() || transfer.IsWriting()))
    {
        // A dynamic font's characters are rebuilt at run time: written empty, read and dropped.
        dynamic_array<CharacterInfo> scratch(kMemTempAlloc);
        transfer.Transfer(scratch, "m_CharacterRects");
        if (transfer.IsReading())
            impl.m_CharacterRects.clear_dealloc();
    }
    else
        transfer.Transfer(impl.m_CharacterRects, "m_CharacterRects");
    transfer.Align();
    transfer.Transfer(impl.m_KerningValues, "m_KerningValues", kFlag1);
    transfer.Transfer(impl.m_PixelScale, "m_PixelScale", kFlag1);
    transfer.Align();
    transfer.Transfer(impl.m_FontData, "m_FontData", kFlag1);
    transfer.Align();
    transfer.Transfer(impl.m_Ascent, "m_Ascent", kFlag1);
    // Up to version 4 no descent was stored, so it is derived: ascent 14 and line spacing 18 give
    // -4. Both values must have been read by now.
    if (transfer.IsVersionAtMost(4))
        impl.m_Descent = impl.m_Ascent - m_LineSpacing;
    else
        transfer.Transfer(impl.m_Descent, "m_Descent", kFlag1);
    transfer.Transfer(impl.m_DefaultStyle, "m_DefaultStyle", kFlag1);
    transfer.Transfer(impl.m_FontNames, "m_FontNames", kFlag1);
    transfer.Align();
    transfer.Transfer(impl.m_FallbackFonts, "m_FallbackFonts", kFlag1);
    transfer.Align();
    transfer.Transfer(impl.m_FontRenderingMode, "m_FontRenderingMode");
    // Up to version 3 a font could be stored as a plain grid of equal cells; its character records
    // are built here.
    if (transfer.IsVersionAtMost(3))
    {
        bool gridFont = false;
        transfer.Transfer(gridFont, "m_GridFont");
        if (gridFont)
        {
            int32_t countX = 0, countY = 0;
            std::vector<std::pair<int32_t, float>> kerning;
            transfer.Transfer(countX, "m_FontCountX");
            transfer.Transfer(countY, "m_FontCountY");
            transfer.Transfer(kerning, "m_PerCharacterKerning");
            // The product is taken in 64 bits, so two large counts cannot overflow past the limit
            // check. A zero count passes it and yields no cells, which leaves the infinite fx or
            // fy unused.
            const int64_t cells = int64_t(countX) * int64_t(countY);
            if (countX < 0 || countY < 0 || cells > kMaxGridCells)
                ErrorStringObject(Format("Font %s: a grid of %d x %d cells is more than %d characters", GetName(),
                                         countX, countY, int(kMaxGridCells))
                                      .c_str(),
                                  GetInstanceID());
            else
            {
                // Hands the column count to AwakeFromLoad, which recognises it by its sign.
                impl.m_PixelScale = -float(countX);
                // Keyed by cell instead of character code: with a start offset of 32, code 65
                // belongs to cell 33. The last of several entries for one code wins.
                std::unordered_map<int64_t, float> advances;
                for (const auto& pair : kerning)
                    advances[int64_t(pair.first) - impl.m_AsciiStartOffset] = pair.second;
                const float fx = 1.0f / float(countX), fy = 1.0f / float(countY);
                for (int64_t i = 0; i < cells; ++i)
                {
                    CharacterInfo info;
                    info.index = uint32_t(i);
                    // Cells run left to right from the top row, while v grows upwards. In a 16 by
                    // 16 grid cell 33 is column 1, row 2: top is 0.875, bottom 0.8125, and the uv
                    // rectangle starts at (0.0625, 0.8125) with sides of 0.0625.
                    const int16_t c = int16_t(i % countX), r = int16_t(i / countX);
                    const float top = 1.0f - float(r) * fy;
                    const float bottom = top - fy;
                    info.uv = Rectf(float(c) * fx, bottom, (fx + float(c) * fx) - float(c) * fx, top - bottom);
                    // Quad and advance are in cells until AwakeFromLoad scales them; a character
                    // without a kerning entry advances one full cell.
                    info.vert = Rectf(0, 0, 1, -1);
                    const auto advance = advances.find(i);
                    info.advance = advance != advances.end() ? advance->second : 1.0f;
                    impl.m_CharacterRects.push_back(info);
                }
            }
        }
    }
    transfer.Transfer(impl.m_UseLegacyBoundsCalculation, "m_UseLegacyBoundsCalculation", kFlag1);
    transfer.Transfer(impl.m_ShouldRoundAdvanceValue, "m_ShouldRoundAdvanceValue", kFlag1);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Font)
// Stored-form readers and writers outside this file (tests, tools) take the character records' own passes.
ZORVA_INSTANTIATE_TRANSFER(CharacterInfo)
} // namespace TextRendering

TextRendering::Font* CreateFontForScript(ScriptingObjectPtr wrapper, const char* name)
{
    TextRendering::Font* font = CreateObjectFromCode<TextRendering::Font>(kDefaultAwakeFromLoad);
    if (font == nullptr)
        return nullptr;
    // A null name becomes an empty one, and a null wrapper leaves the font unbound.
    font->SetName(name != nullptr ? name : "");
    if (wrapper != nullptr)
        AttachScriptingWrapper(wrapper, font);
    return font;
}
