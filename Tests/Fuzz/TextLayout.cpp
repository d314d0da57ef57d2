// Fuzzes text layout the way text from outside data (a level's labels, a downloaded string table) reaches it:
// arbitrary UTF-16 text with rich-text markup and arbitrary settings, laid out in the built-in font (the
// dynamic "Arial.ttf" over DejaVu Sans, as the player data holds it, its atlas on the OpenGL ES device) by the
// script text generator's populate and by the text mesh cache, whose cursor, selection and link queries and
// mesh indices are asked before the cache is flushed. The first 24 bytes are the settings, the rest the text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/build-player-data/BuiltinFontSource.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

constexpr size_t kSettingsBytes = 24;
// Longer texts only repeat what shorter ones reach and slow every run.
constexpr size_t kMaxUnits = 1024;

TextRendering::Font* BuiltinFont()
{
    static TextRendering::Font* s_Font = []() -> TextRendering::Font*
    {
        std::string error;
        std::vector<std::pair<int64_t, Object*>> objects = MakeBuiltinFont(kBuiltinFontDataPath, error);
        if (objects.empty())
            return nullptr;
        TextRendering::Font* font = static_cast<TextRendering::Font*>(objects[0].second);
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }();
    return s_Font;
}

void WriteSeed(const std::string& folder, const char* name, const uint8_t* settings, const char16_t* text)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(settings), kSettingsBytes);
    out.write(reinterpret_cast<const char*>(text), std::streamsize(std::char_traits<char16_t>::length(text) * 2));
}

float Unit(uint8_t byte)
{
    return float(byte) / 255.0f;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    const std::string corpus = fuzzcorpus::Folder(*argc, *argv);
    if (!corpus.empty() && fuzzcorpus::IsEmptyFolder(corpus))
    {
        const uint8_t plain[kSettingsBytes] = {16, 0, 1, 0, 10, 40, 0, 0, 4, 200, 100, 128, 128, 20, 60, 0};
        const uint8_t fitted[kSettingsBytes] = {24, 3, 0x0F, 0, 6, 60, 0, 0, 8, 60, 30, 0, 255, 40, 100, 2};
        WriteSeed(corpus, "tags", plain, u"a<b>c</b> <i>d</i> <color=#ff000080>red</color> <size=30>big</size>");
        WriteSeed(corpus, "quad-link", fitted,
                  u"<quad material=1 size=20 x=0.1 y=0.1 width=0.5 height=0.5> <a href=\"x\">link\ttext</a>\n"
                  u"<material=2>m</material>");
        WriteSeed(corpus, "unicode", plain, u"\u00e9\u4e2d\U0001F600 <b>x</i> </color><size=>");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzdevice::StartGLESDevice() != nullptr;
    TextRendering::Font* font = BuiltinFont();
    if (!ready || font == nullptr || size < kSettingsBytes)
        return 0;
    const uint8_t* s = data;
    const size_t units = std::min((size - kSettingsBytes) / 2, kMaxUnits);
    dynamic_array<uint16_t> text(units, kMemTempAlloc);
    if (units != 0)
        std::memcpy(text.data(), data + kSettingsBytes, units * 2);

    // Populate settings.
    const int32_t fontSize = int8_t(s[0]) * 4;
    const uint32_t style = s[1] & 3;
    const bool richText = (s[2] & 1) != 0, bestFit = (s[2] & 2) != 0, fitRect = (s[2] & 4) != 0;
    const bool keepOverflowing = (s[2] & 8) != 0, alignToGlyphs = (s[2] & 16) != 0;
    const int32_t heightMode = (s[2] >> 5) & 1, widthMode = (s[2] >> 6) & 1;
    const int32_t minSize = int8_t(s[4]) * 2, maxSize = int8_t(s[5]) * 4;
    const int32_t anchor = s[3] % 10;
    const float scale = 0.05f + Unit(s[8]) * 4.0f;
    const Vector2f rect(float(s[9]) * 4.0f, float(s[10]) * 4.0f);
    const Vector2f pivot(Unit(s[11]), Unit(s[12]));
    const ColorRGBA32 color(s[6], s[7], s[13], s[14]);
    TextRendering::NativeTextGenerator generator;
    uint32_t error = 0;
    generator.Populate(text.data(), int32_t(units), font, color, fontSize, style, richText, bestFit, scale, 1.0f,
                       minSize, maxSize, heightMode, widthMode, fitRect, anchor, rect, pivot, keepOverflowing,
                       alignToGlyphs, error);

    // The cached mesh and its queries.
    using TextRendering::TextMeshGenerator;
    const int32_t alignment = s[15] % 5;
    const float wrap = float(s[16]) * 2.0f;
    const float tabSize = float(int8_t(s[17])) / 4.0f;
    const float lineSpacing = float(int8_t(s[18])) / 16.0f;
    const float snapUnit = float(s[19] % 5);
    const bool pixelCorrect = (s[20] & 1) != 0;
    TextMeshGenerator* mesh =
        TextMeshGenerator::Get(text.data(), int32_t(units), font, anchor, alignment, richText, pixelCorrect, color,
                               fontSize, wrap, tabSize, lineSpacing, snapUnit, int32_t(style), 5);
    const Rectf area(float(int8_t(s[21])), float(int8_t(s[22])), rect.x, rect.y);
    const int32_t index = int32_t(int8_t(s[23])) * 8;
    mesh->GetCursorPosition(area, index);
    mesh->GetCursorIndexAtPosition(area, Vector2f(float(index), float(s[23])));
    mesh->GetTextBetween(index, int32_t(units) - index);
    mesh->GetLinkRects(area);
    Mesh* target = CreateObjectFromCode<Mesh>();
    dynamic_array<Vector3f> positions(mesh->GetVertices().size(), Vector3f(0, 0, 0), kMemTempAlloc);
    target->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->FillMeshIndices(*target, 0);
    DestroyObjectHighLevel(target);
    TextMeshGenerator::GarbageCollect();
    TextMeshGenerator::Flush();
    return 0;
}
