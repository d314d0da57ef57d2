/*
 * Makes the text package's assets while player data is built and hooks them into the package's
 * settings object. MakeTextPackageAssets finds those settings in the caller's asset list, which
 * must therefore hold them already, and then adds two character files, a font asset, a sprite
 * asset and a style sheet. Every step works on both sides of an object: the settings take its
 * script wrapper, the list its native object with a resource path. The first failing step ends the
 * work with a message in error, and what earlier steps listed stays in the list.
 */
#include "Tools/build-player-data/TextPackageSource.h"

#include "Tools/build-player-data/GameUiSource.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_StyleSheet.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_TextTools.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace
{
namespace text_assets
{
using Zorva::Text::RGX_FontAsset;
using Zorva::Text::RGX_PackageSettings;
using Zorva::Text::RGX_SpriteAsset;

constexpr int32_t kIconCount = int32_t(std::size(kTextSampleIcons));
constexpr int32_t kSheetWidth = kIconCount * kTextIconCell;

// Gets the script-side object of a native one, making it if there is none yet. The cast is
// unchecked, so T has to be the script class that belongs to the native type.
template <class T> T* ScriptOf(::Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

// The way back, from script object to native one; null gives null. The cast down from ::Object is
// unchecked too, so GiveScript takes the default T and does a dynamic_cast itself.
template <class T = ::Object> T* NativeOf(ZorvaEngine::Object* object)
{
    return object != nullptr ? static_cast<T*>(static_cast<::Object*>(object->GetCachedPtr())) : nullptr;
}

Tarvik::String* Text(const char* utf8)
{
    return Tarvik::String::New(utf8);
}

// A text asset of the file's bytes, listed under the path.
ZorvaEngine::TextAsset* CharacterFile(const std::string& path, const char* resourcePath, const char* name,
                                      std::vector<GameSettingsAsset>& assets, std::string& error)
{
    // Binary mode keeps line ends and UTF-8 bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An empty file is refused like an unreadable one, so a missing character list cannot slip
    // into the settings as an empty text.
    if (!in.is_open() || text.empty())
    {
        error = "cannot read " + path;
        return nullptr;
    }
    ::TextAsset* file = CreateObjectFromCode<::TextAsset>();
    file->SetName(name);
    file->SetScript(text.c_str());
    assets.push_back({resourcePath, file});
    return ScriptOf<ZorvaEngine::TextAsset>(file);
}

// Scriptable objects made here have hosts without a script asset (the builder's script manager lists none): each
// gets its class's listed one, which the player finds its class by.
bool GiveScript(ZorvaEngine::Object* asset, const std::vector<std::pair<int64_t, ::Object*>>& scripts,
                const char* className)
{
    // A null asset, an object that is no MonoBehaviour and a class name missing from the scripts
    // all end in false here, before anything is changed.
    auto* host = dynamic_cast<MonoBehaviour*>(NativeOf(asset));
    MonoScript* script = FindScript(scripts, className);
    if (host == nullptr || script == nullptr)
        return false;
    host->GetManagedMonoReference().SetScriptInstanceIDInternal(script->GetInstanceID());
    return true;
}

// The material's stored properties: the shaders here are stored forms without their runtime ones.
void Store(Material& material, const char* name, float value)
{
    // Written into the saved properties directly as well as through the setter, so the value is
    // stored even if the shader, lacking its runtime form, does not offer the property.
    material.GetSavedProperties().m_Floats[GetPropertyID(name)] = value;
    material.SetFloat(GetPropertyID(name), value);
}

void Store(Material& material, const char* name, Texture* texture)
{
    material.GetSavedProperties().m_TexEnvs[GetPropertyID(name)].m_Texture = texture;
    material.SetTexture(GetPropertyID(name), texture);
}

// Fills the settings and the list only at its end, so a false return leaves both as they were. It
// sets no message; the caller words it.
bool MakeDefaultFontAsset(RGX_PackageSettings& settings, TextRendering::Font& font, Shader& shader,
                          const std::vector<std::pair<int64_t, ::Object*>>& scripts,
                          std::vector<GameSettingsAsset>& assets)
{
    // The builder has no device: the atlas format is granted while the asset makes its atlas.
    GraphicsCaps& caps = GetGraphicsCaps();
    const auto granted = caps.formatUsage[kFormatAlpha8_UNorm];
    caps.formatUsage[kFormatAlpha8_UNorm] = ~0u;
    RGX_FontAsset* asset = RGX_FontAsset::CreateFromFont(ScriptOf<ZorvaEngine::Font>(&font));
    // Put back before the result is looked at, so none of the early returns below can leave the
    // format granted.
    caps.formatUsage[kFormatAlpha8_UNorm] = granted;
    // Exactly one atlas is required because only atlas 0 is named, bound to the material and
    // listed below.
    if (asset == nullptr || asset->m_atlases == nullptr || asset->m_atlases->Length() != 1 ||
        !GiveScript(asset, scripts, "Zorva.Text.RGX_FontAsset"))
        return false;
    asset->set_name(Text("Zorva Sans SDF"));
    // Empty: the first addition at run time resizes and fills it.
    auto* atlas = NativeOf<Texture2D>((*asset->m_atlases)[0]);
    if (atlas == nullptr)
        return false;
    atlas->SetName("Zorva Sans SDF Atlas");
    // Readable, so the pixels stay reachable from the CPU when glyphs are added at run time.
    atlas->SetIsReadable(true);
    // The material of the distance-field shader, as a new asset's own.
    if (asset->m_defaultMaterial != nullptr)
        DestroyObjectHighLevel(NativeOf(asset->m_defaultMaterial));
    Material* material = Material::CreateMaterial(&shader, 0);
    material->SetName("Zorva Sans SDF Material");
    Store(*material, "_MainTex", atlas);
    Store(*material, "_AtlasWidth", float(asset->m_atlasWidth));
    Store(*material, "_AtlasHeight", float(asset->m_atlasHeight));
    // One more than the glyph padding: a padding of 9 gives a spread of 10.
    Store(*material, "_Spread", float(asset->m_glyphPadding + 1));
    Store(*material, "_WeightRegular", asset->m_regularWeight);
    Store(*material, "_WeightBold", asset->m_boldWeight);
    asset->m_defaultMaterial = ScriptOf<ZorvaEngine::Material>(material);
    // The name hashes follow the names.
    asset->PrepareTables();
    settings.defaultFontAsset = asset;
    const std::string folder = "Fonts & Materials/";
    // Atlas and material get entries of their own next to the font asset that refers to them.
    assets.push_back({folder + "Zorva Sans SDF", NativeOf(asset)});
    assets.push_back({folder + "Zorva Sans SDF Atlas", atlas});
    assets.push_back({folder + "Zorva Sans SDF Material", material});
    return true;
}

// The colour is written even where the alpha is 0, so filtering across a shape's edge does not mix
// in black. Coverage is clamped first: -3 gives alpha 0, 0.5 gives 128 and 2 gives 255.
void Put(std::vector<uint8_t>& pixels, int32_t x, int32_t y, const uint8_t (&c)[3], float coverage)
{
    uint8_t* p = &pixels[(size_t(y) * kSheetWidth + size_t(x)) * 4];
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    p[3] = uint8_t(std::clamp(coverage, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Coverage of icon i at a cell position (0..32, y up); each one shape over a transparent cell.
float IconCoverage(int32_t icon, float x, float y)
{
    // Shapes are measured from the cell's middle, and their values are roughly the distance in
    // pixels inside the edge. The 0.5 added to each makes a pixel centred on the edge half
    // covered, which smooths the outline.
    const float cx = x - 16.0f, cy = y - 16.0f;
    switch (icon)
    {
    case 0: // heart: two circles over a triangle
    {
        // The circles have radius 7 and stand at (-6, 4) and (6, 4). The triangle starts at its
        // tip (0, -12), where the coverage is 0.5, widens upwards and is cut off at height 6.
        const float left = 7.0f - std::hypot(cx + 6.0f, cy - 4.0f), right = 7.0f - std::hypot(cx - 6.0f, cy - 4.0f);
        const float tip = (cy + 12.0f) - std::fabs(cx) * 1.1f;
        return std::max({left, right, std::min(tip, 6.0f - cy)}) + 0.5f;
    }
    case 1: // star: five points
    {
        // Taking off a quarter turn points one tip straight up: there the cosine is 1 and the edge
        // lies at 8 + 6 = 14. A tenth of a turn further it is -1 and the edge falls to 2, the
        // notch between two tips.
        const float angle = std::atan2(cy, cx), radius = std::hypot(cx, cy);
        const float edge = 8.0f + 6.0f * std::cos(5.0f * (angle - 1.5707964f));
        return edge - radius + 0.5f;
    }
    case 2: // coin: a disc with a ring
        return 13.0f - std::hypot(cx, cy) + 0.5f;
    default: // gem: a diamond
        // Adding the two distances gives straight slanted sides with corners 13 from the middle.
        // Offset (5, 5) yields 3.5, fully covered; (7, 7) yields -0.5, clear.
        return 13.0f - (std::fabs(cx) + std::fabs(cy)) + 0.5f;
    }
}

std::vector<uint8_t> DrawIconSheet()
{
    // One colour for each icon, in the order of the cases in IconCoverage. An icon added to the
    // table needs a colour and a case here, else it becomes a black gem.
    static const uint8_t kColours[kIconCount][3] = {{220, 40, 60}, {250, 210, 40}, {230, 170, 30}, {60, 130, 240}};
    std::vector<uint8_t> pixels(size_t(kSheetWidth) * kTextIconCell * 4, 0);
    for (int32_t icon = 0; icon < kIconCount; ++icon)
        for (int32_t y = 0; y < kTextIconCell; ++y)
            for (int32_t x = 0; x < kTextIconCell; ++x)
                Put(pixels, icon * kTextIconCell + x, y, kColours[icon],
                    IconCoverage(icon, float(x) + 0.5f, float(y) + 0.5f));
    return pixels;
}

bool MakeSampleSpriteAsset(RGX_PackageSettings& settings, Shader& shader,
                           const std::vector<std::pair<int64_t, ::Object*>>& scripts,
                           std::vector<GameSettingsAsset>& assets, std::string& error)
{
    // The image below is built on this buffer's memory, so the vector has to stay alive and
    // unresized until the encoding is done.
    std::vector<uint8_t> pixels = DrawIconSheet();
    ImageReference image(kSheetWidth, kTextIconCell, kSheetWidth * 4, 4, pixels.data());
    std::vector<uint8_t> png;
    Texture2D* sheet = CreateObjectFromCode<Texture2D>();
    sheet->SetName("Sample Icons Sheet");
    // The sheet gets its pixels by way of a PNG, and the width check catches a load that did not
    // give the texture the sheet's size.
    if (!EncodeImageToPNG(image, png) || !LoadImageIntoTexture(*sheet, png.data(), png.size(), false) ||
        sheet->GetDataWidth() != kSheetWidth)
    {
        DeleteObjectAndUnregister(sheet);
        error = "cannot encode the sample sprite sheet";
        return false;
    }
    Material* material = Material::CreateMaterial(&shader, 0);
    material->SetName("Sample Icons Material");
    Store(*material, "_MainTex", sheet);

    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<RGX_SpriteAsset>();
    if (asset == nullptr || !GiveScript(asset, scripts, "Zorva.Text.RGX_SpriteAsset"))
    {
        error = "cannot make a sprite asset";
        // Neither object is in the list yet, so nobody else would release them.
        DestroyObjectHighLevel(material);
        DeleteObjectAndUnregister(sheet);
        return false;
    }
    asset->set_name(Text("Sample Icons"));
    asset->m_formatVersion = Text(RGX_SpriteAsset::kFormatVersion);
    asset->m_spriteSheet = ScriptOf<ZorvaEngine::Texture>(sheet);
    asset->m_defaultMaterial = ScriptOf<ZorvaEngine::Material>(material);
    // Hashed from the same words as the names given above; a renamed asset or material needs its
    // hash text changed with it.
    asset->m_nameHash = Zorva::Text::RGX_TextTools::PlainHash(Text("Sample Icons"));
    asset->m_materialNameHash = Zorva::Text::RGX_TextTools::PlainHash(Text("Sample Icons Material"));
    for (int32_t i = 0; i < kIconCount; ++i)
    {
        // The glyph's top is 0.875 of its size above the baseline: in a cell of 32 that is 28 up
        // and 4 below. Cells start at x = 0, 32, 64 and 96, as DrawIconSheet lays them out.
        const float size = float(kTextIconCell);
        auto* glyph = Tarvik::New<Zorva::Text::RGX_SpriteImage>(
            uint32_t(i), ZorvaEngine::TextCore::GlyphMetrics(size, size, 0.0f, size * 0.875f, size),
            ZorvaEngine::TextCore::GlyphRect(i * kTextIconCell, 0, kTextIconCell, kTextIconCell), 1.0f, 0);
        asset->m_spriteImages->Add(glyph);
        auto* entry = Tarvik::New<Zorva::Text::RGX_SpriteEntry>(kTextSampleIcons[i].codePoint, glyph);
        entry->set_name(Text(kTextSampleIcons[i].name));
        asset->m_spriteEntries->Add(entry);
    }
    // Comes after the loop, since the lookups are built from the two lists filled there.
    asset->BuildLookups();
    settings.defaultSpriteAsset = asset;
    const std::string folder = "Sprite Assets/";
    assets.push_back({folder + "Sample Icons", NativeOf(asset)});
    assets.push_back({folder + "Sample Icons Sheet", sheet});
    assets.push_back({folder + "Sample Icons Material", material});
    return true;
}

// The settings' default style sheet: a few styles the game's texts can name in their style tags.
bool MakeSampleStyleSheet(RGX_PackageSettings& settings, const std::vector<std::pair<int64_t, ::Object*>>& scripts,
                          std::vector<GameSettingsAsset>& assets, std::string& error)
{
    auto* sheet = ZorvaEngine::ScriptableObject::CreateInstance<Zorva::Text::RGX_StyleSheet>();
    if (sheet == nullptr || !GiveScript(sheet, scripts, "Zorva.Text.RGX_StyleSheet"))
    {
        error = "cannot make a style sheet";
        return false;
    }
    sheet->set_name(Text("Default Style Sheet"));
    const struct
    {
        const char* name;
        const char* opening;
        const char* closing;
    } styles[] = {
        {"Normal", "", ""},
        {"H1", "<size=2em><b>", "</b></size>"},
        {"Quote", "<i><color=#C0C0C0>", "</color></i>"},
        {"Score", "<b><color=#FFD040>", "</color></b>"},
        // The price labels' two styles (their style objects' names): what the player can pay and what not.
        {game_ui::kAffordableStyle, "", ""},
        {game_ui::kUnaffordableStyle, "<color=#FF5050>", "</color>"},
    };
    // Opening and closing texts are wrapped around the styled text, so the closing tags run in
    // reverse order, as in "<size=2em><b>" with "</b></size>".
    for (const auto& style : styles)
        sheet->m_styleList->Add(
            Tarvik::New<Zorva::Text::RGX_Style>(Text(style.name), Text(style.opening), Text(style.closing)));
    // Only now are all styles in the list that the dictionary is loaded from.
    sheet->LoadStyleDictionaryInternal();
    settings.defaultStyleSheet = sheet;
    assets.push_back({Zorva::Text::RGX_StyleSheet::kResourceName, NativeOf(sheet)});
    return true;
}
} // namespace text_assets
} // namespace

using namespace text_assets;

bool MakeTextPackageAssets(const std::string& settingsFolder, const std::vector<std::pair<int64_t, Object*>>& scripts,
                           std::vector<GameSettingsAsset>& assets, TextRendering::Font* builtinFont,
                           Shader* distanceFieldShader, Shader* spriteShader, std::string& error)
{
    RGX_PackageSettings* settings = nullptr;
    // The list is only read in this loop; entries are added after it, as growing the vector would
    // invalidate the iteration. If several entries carry the settings' name, the last
    // MonoBehaviour among them decides, and one of another class gives null.
    for (const GameSettingsAsset& entry : assets)
        if (entry.resourcePath == RGX_PackageSettings::kResourceName)
            if (auto* host = dynamic_cast<MonoBehaviour*>(entry.asset))
                settings = Tarvik::As<RGX_PackageSettings>(
                    ZorvaEngine::FromScriptingObject<Tarvik::Object>(host->GetInstance()));
    if (settings == nullptr || builtinFont == nullptr || distanceFieldShader == nullptr || spriteShader == nullptr)
    {
        error = "the text package's assets need its settings asset, the built-in font and the text shaders";
        return false;
    }
    settings->leadingCharactersFile =
        CharacterFile(settingsFolder + "/ZorvaTextLeadingCharacters.txt", "Settings/ZorvaText Leading Characters",
                      "ZorvaText Leading Characters", assets, error);
    settings->followingCharactersFile =
        CharacterFile(settingsFolder + "/ZorvaTextFollowingCharacters.txt", "Settings/ZorvaText Following Characters",
                      "ZorvaText Following Characters", assets, error);
    // Both files are tried before this test, so when both fail the error names the second.
    if (settings->leadingCharactersFile == nullptr || settings->followingCharactersFile == nullptr)
        return false;
    if (!MakeDefaultFontAsset(*settings, *builtinFont, *distanceFieldShader, scripts, assets))
    {
        error = "cannot make the default font asset on the built-in font";
        return false;
    }
    // The sprite asset comes first, and if it fails no style sheet is made.
    return MakeSampleSpriteAsset(*settings, *spriteShader, scripts, assets, error) &&
           MakeSampleStyleSheet(*settings, scripts, assets, error);
}
