#include "Tools/build-player-data/BuiltinFontSource.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Texture2D.h"

#include <fstream>
#include <iterator>

const char* const kBuiltinFontDataPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::pair<int64_t, Object*>> MakeBuiltinFont(const std::string& fontDataPath, std::string& error)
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
    return {{kBuiltinFontFileID, font}, {kBuiltinFontTextureFileID, texture}};
}
