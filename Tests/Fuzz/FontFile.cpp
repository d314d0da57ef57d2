// Fuzzes font files the way a player takes a dynamic font's data: the bytes become the font data of a
// dynamic font with its atlas texture, which is post-loaded (faces, names and metrics through FreeType,
// the atlas reset on the OpenGL ES device), asked to prepare a fixed text at sizes 12 and 40 in bold italic
// (glyphs rendered, packed and uploaded) and destroyed. The first input byte chooses the rendering mode.

#include <cstddef>
#include <cstdint>

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Support/EngineBringUp.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        BringUpObjectModel();
        SetConsoleLogCallback(&Quiet);
        return fuzzdevice::StartGLESDevice() != nullptr;
    }();
    if (!ready || size == 0)
        return 0;
    const int32_t renderingMode = data[0] % 5;
    ++data;
    --size;

    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    TextRendering::Font* font = CreateObjectFromCode<TextRendering::Font>();
    font->SetName("Fuzzed");
    font->m_FontSize = 16;
    font->m_Texture = texture;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = -2;
    impl.m_FontRenderingMode = renderingMode;
    impl.m_FontNames.push_back(core::string("Fuzzed Family"));
    impl.m_FontData.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    font->AwakeFromLoad(kDidLoadFromDisk);

    static const char16_t kText[] = u"Ag Wy\u00e9\u4e2d\u2014 \n\t1";
    const dynamic_array<TextRendering::TextFormatChange> noFormats(kMemTempAlloc);
    for (int32_t textSize : {12, 40})
        impl.PrepareCharacters(reinterpret_cast<const uint16_t*>(kText), int32_t(sizeof(kText) / 2 - 1), textSize,
                               TextRendering::kStyleBoldAndItalic, noFormats, 1.0f);

    DestroyObjectHighLevel(font);
    DestroyObjectHighLevel(texture);
    return 0;
}
