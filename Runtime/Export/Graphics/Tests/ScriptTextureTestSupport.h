#pragma once
// Script textures on the OpenGL ES device of a test context (Mesa): the script graphics fixture drawing
// through the texture-drawing device, player settings for the colour space, and device format caps a test
// may withhold for its length. Script objects' native textures go before the device.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Graphics/Tests/ScriptGraphicsTestSupport.h"
#include "Runtime/Graphics/Tests/TextureDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "ScriptAPI/Core/GraphicsFormatUtility.h"
#include "ScriptAPI/Core/Texture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace scripttexture
{
class TextureScriptApiTest : public TextureDrawGLESTest<scriptgraphics::ScriptGraphicsTest>
{
protected:
    using Color = ZorvaEngine::Color;
    using GraphicsFormat = ZorvaEngine::Experimental::Rendering::GraphicsFormat;
    using Texture2D = ZorvaEngine::Texture2D;
    using TextureFormat = ZorvaEngine::TextureFormat;
    using Utility = ZorvaEngine::Experimental::Rendering::GraphicsFormatUtility;

    void SetUp() override
    {
        TextureDrawGLESTest::SetUp();
        m_PreviousClient = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device);
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
    }
    void TearDown() override
    {
        // Device textures go while their device is up; the caps a test narrowed come back.
        DestroyMade();
        for (const auto& [format, usage] : m_SavedUsage)
            GetGraphicsCaps().formatUsage[format] = usage;
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectAndUnregister(m_Settings);
        SetGfxDevice(m_PreviousClient);
        TextureDrawGLESTest::TearDown();
    }

    // The device as lacking every use of the graphics format, for the rest of the test.
    void Withhold(uint32_t graphicsFormat)
    {
        m_SavedUsage.emplace_back(graphicsFormat, GetGraphicsCaps().formatUsage[graphicsFormat]);
        GetGraphicsCaps().formatUsage[graphicsFormat] = 0;
    }
    static ::Texture2D* NativeOf(Texture2D* texture) { return static_cast<::Texture2D*>(texture->GetCachedPtr()); }
    // A readable RGBA32 texture without mips, made by a script: the full constructor as a game calls it.
    Texture2D* NewTexture(int32_t width, int32_t height, bool mipChain = false)
    {
        return Kept(Tarvik::New<Texture2D>(width, height, TextureFormat::RGBA32, mipChain));
    }
    static int CountTextures()
    {
        dynamic_array<::Object*> found(kMemTempAlloc);
        FindObjectsOfType(TypeOf<::Texture2D>(), found, false);
        return int(found.size());
    }
    static bool Contains(const std::vector<std::string>& texts, const std::string& part)
    {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }

    GfxDevice* m_PreviousClient = nullptr;
    PlayerSettings* m_Settings = nullptr;
    std::vector<std::pair<uint32_t, uint32_t>> m_SavedUsage;
};

} // namespace scripttexture
