// The built-in font of the player data: written into the built-in resource file, found by name as the
// default font, dynamic over DejaVu Sans, and rendering into its own built-in texture.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "Tools/build-player-data/BuiltinMeshesSource.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <gtest/gtest.h>

namespace
{
// Writes a font made from the DejaVu Sans data into a resource file that holds nothing else, then
// reads it back through the built-in resource store. The objects just made are destroyed between
// the two steps, so the checks run on what was loaded. No shader is passed to the maker here, so
// it gives two objects, the font and its texture, and no material.
class BuiltinFontTest : public MeshDrawGLESTest
{
};
} // namespace

TEST_F(BuiltinFontTest, TheDefaultFontIsTheDynamicArialOverDejaVuSans)
{
    std::string error;
    // A font file that can't be read gives an empty list and an error naming the path.
    EXPECT_TRUE(MakeBuiltinFont("/no/such/font.ttf", error).empty());
    EXPECT_NE(std::string::npos, error.find("/no/such/font.ttf"));

    std::vector<std::pair<int64_t, Object*>> objects = MakeBuiltinFont(kBuiltinFontDataPath, error);
    ASSERT_EQ(2u, objects.size()) << error;
    m_Folder.MakeFolder("Library");
    ASSERT_TRUE(WriteBuiltinResources({}, objects, m_Folder.Path("Library/zorva default resources")));
    // The objects must live until the file is written, and be gone before the store opens, so that
    // the lookups below can't find them.
    DestroyBuiltinMeshes(objects);
    InitBuiltinResources();

    TextRendering::Font* font = TextRendering::Font::GetDefaultFont();
    ASSERT_NE(nullptr, font);
    EXPECT_STREQ("Arial.ttf", font->GetName());
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(16, font->GetFontSize());
    const TextRendering::FontImpl& impl = font->GetImpl();
    ASSERT_EQ(2u, impl.m_FontNames.size());
    EXPECT_EQ(core::string("DejaVu Sans"), impl.m_FontNames[0]) << "the file's own family leads";
    EXPECT_EQ(core::string("Arial"), impl.m_FontNames[1]);
    EXPECT_GT(impl.m_Ascent, 10.0f);

    // Font and texture share one name; the requested type tells them apart.
    Texture2D* texture = GetBuiltinResourceStore().GetResource<Texture2D>("Arial.ttf");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture->GetInstanceID(), font->GetAtlasTexture());
    EXPECT_EQ(256, texture->GetDataWidth());
    const std::u16string text = u"Ag";
    ASSERT_TRUE(font->GetImpl().PrepareCharacters(reinterpret_cast<const uint16_t*>(text.data()), 2, 0, 0,
                                                  dynamic_array<TextRendering::TextFormatChange>(kMemTempAlloc),
                                                  1.0f));
    // Two different characters were prepared, so there is one rectangle for each.
    EXPECT_EQ(2u, impl.m_CharacterRects.size());
    EXPECT_GT(font->GetImpl().GetCharacterAdvance('A', 16, 0, nullptr, 1.0f), 5.0f);
}
