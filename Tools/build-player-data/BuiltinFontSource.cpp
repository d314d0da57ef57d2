#include "Tools/build-player-data/BuiltinFontSource.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include <ft2build.h>
#include FT_FREETYPE_H

const char* const kBuiltinFontDataPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::pair<int64_t, Object*>> MakeBuiltinFont(const std::string& fontDataPath, std::string& error,
                                                         Shader* fontShader)
{
    std::ifstream in(fontDataPath, std::ios::binary);
    const std::vector<char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.is_open() || data.empty())
    {
        error = "cannot read the font data " + fontDataPath + " (install fonts-dejavu-core)";
        return {};
    }
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName("Arial.ttf");
    // Made as a static font, so that creation renders nothing; stored as the dynamic font it is.
    TextRendering::Font* font = CreateObjectFromCode<TextRendering::Font>();
    font->SetName("Arial.ttf");
    font->m_FontSize = 16;
    font->m_Texture = texture;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = -2;
    impl.m_FontNames.push_back(core::string("Arial"));
    impl.m_FontData.assign(data.data(), data.data() + data.size());
    // The descent is stored with the font (the ascent is measured when it loads): the face's descender at the
    // font's size, so that text bounds reach below the baseline.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) == 0)
    {
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0,
                               &face) == 0)
        {
            if (face->units_per_EM != 0)
                impl.m_Descent =
                    std::floor(float(face->descender) * float(font->m_FontSize) / float(face->units_per_EM) + 0.5f);
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    std::vector<std::pair<int64_t, Object*>> objects = {{kBuiltinFontFileID, font},
                                                        {kBuiltinFontTextureFileID, texture}};
    if (fontShader != nullptr)
    {
        Material* material = Material::CreateMaterial(fontShader, 0);
        material->SetName("Arial.ttf");
        // The shader here is the stored form without its runtime one: the saved property is written directly.
        material->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture = texture;
        material->SetTexture(GetPropertyID("_MainTex"), texture);
        font->m_DefaultMaterial = material;
        objects.push_back({kBuiltinFontMaterialFileID, material});
    }
    return objects;
}
