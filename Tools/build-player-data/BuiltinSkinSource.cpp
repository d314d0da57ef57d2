/*
 * Builds the GUI skin from two tables, one of plates to paint and one of looks that refer to those
 * plates by name. The textures are painted first, then the script asset is made, then a host
 * MonoBehaviour whose managed instance is the skin, and last the styles for its slots. One list of
 * file ID and object carries all of it: it is the result, the lookup through which a style finds
 * its backgrounds, and the record of what to destroy. The textures must therefore be in the list
 * before a style is made, and the host must come after its script.
 */
#include "Tools/build-player-data/BuiltinSkinSource.h"

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cstring>

namespace
{
// A square background: a fill with a rim `rim` texels wide, the rim lighter; the style's border keeps the
// rim unstretched.
struct Plate
{
    // Shares one list with kBuiltinSkinFileID (11000) and kBuiltinSkinScriptFileID (12001), so a
    // new plate needs a number that differs from those two and from the other plates.
    int64_t fileID;
    // Both the texture's name and the key by which kLooks refers to it. PlateID compares it letter
    // for letter, so a spelling changed here must change in kLooks too.
    const char* name;
    ColorRGBA32 fill;
    ColorRGBA32 rim;
};
constexpr int32_t kPlateSize = 12;
// Used twice: as the painted rim and as the border of the styles that have a plate, so the two
// stay equal. It must stay below half of kPlateSize or no fill remains; with 12 and 3 the fill is
// 6 by 6 texels.
constexpr int32_t kRim = 3;

const Plate kPlates[] = {
    {11001, "GameSkin/box.png", {48, 48, 52, 220}, {110, 110, 118, 230}},
    {11002, "GameSkin/button active.png", {40, 90, 160, 255}, {120, 170, 230, 255}},
    {11003, "GameSkin/button hover.png", {92, 92, 100, 255}, {170, 170, 180, 255}},
    {11004, "GameSkin/button on hover.png", {60, 110, 170, 255}, {150, 190, 240, 255}},
    {11005, "GameSkin/button on.png", {50, 100, 160, 255}, {130, 170, 220, 255}},
    {11006, "GameSkin/button.png", {76, 76, 84, 255}, {150, 150, 160, 255}},
    {11007, "GameSkin/horizontal scrollbar thumb.png", {120, 120, 128, 255}, {170, 170, 178, 255}},
    {11008, "GameSkin/horizontal scrollbar.png", {30, 30, 34, 200}, {60, 60, 66, 200}},
    {11009, "GameSkin/horizontalslider.png", {30, 30, 34, 200}, {60, 60, 66, 200}},
    {11010, "GameSkin/slider thumb active.png", {120, 170, 230, 255}, {200, 220, 250, 255}},
    {11011, "GameSkin/slider thumb.png", {150, 150, 160, 255}, {210, 210, 220, 255}},
    {11012, "GameSkin/slidert humb hover.png", {180, 180, 190, 255}, {230, 230, 240, 255}},
    {11013, "GameSkin/toggle active.png", {40, 90, 160, 255}, {120, 170, 230, 255}},
    {11014, "GameSkin/toggle hover.png", {92, 92, 100, 255}, {170, 170, 180, 255}},
    {11015, "GameSkin/toggle on hover.png", {60, 140, 90, 255}, {150, 220, 170, 255}},
    {11016, "GameSkin/toggle on.png", {50, 130, 80, 255}, {130, 210, 150, 255}},
    {11017, "GameSkin/toggle on active.png", {40, 110, 70, 255}, {120, 190, 140, 255}},
    {11018, "GameSkin/toggle.png", {76, 76, 84, 255}, {150, 150, 160, 255}},
    {11019, "GameSkin/vertical scrollbar thumb.png", {120, 120, 128, 255}, {170, 170, 178, 255}},
    {11020, "GameSkin/vertical scrollbar.png", {30, 30, 34, 200}, {60, 60, 66, 200}},
    {11021, "GameSkin/verticalslider.png", {30, 30, 34, 200}, {60, 60, 66, 200}},
    {11022, "GameSkin/window on.png", {40, 40, 46, 240}, {120, 120, 130, 250}},
    {11023, "GameSkin/window.png", {36, 36, 40, 235}, {90, 90, 98, 245}},
    {11024, "GameSkin/textfield.png", {20, 20, 22, 255}, {90, 90, 98, 255}},
    {11025, "GameSkin/textfield on.png", {24, 24, 28, 255}, {120, 170, 230, 255}},
    {11026, "GameSkin/textfield hover.png", {28, 28, 30, 255}, {130, 130, 140, 255}},
};

// The caller owns the texture and has to destroy it; MakeBuiltinSkin does so through its list.
Texture2D* DrawPlate(const Plate& plate)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(plate.name);
    texture->SetIsReadable(true);
    texture->InitTexture(kPlateSize, kPlateSize, 4, 0);
    std::vector<ColorRGBA32> pixels;
    for (int32_t y = 0; y < kPlateSize; ++y)
        for (int32_t x = 0; x < kPlateSize; ++x)
        {
            // Distance in texels to the nearest side, 0 on the outermost ring. Texel (2, 6) gives
            // min(2, 6, 9, 5) = 2 and is rim; texel (3, 6) gives 3 and is fill.
            const int32_t edge = std::min(std::min(x, y), std::min(kPlateSize - 1 - x, kPlateSize - 1 - y));
            pixels.push_back(edge < kRim ? plate.rim : plate.fill);
        }
    texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    // Point sampling keeps the rim a crisp frame.
    texture->SetFilterMode(0);
    return texture;
}

// How one of the twenty styles looks: its textures by plate name (normal, hover, active, on normal), its
// border, padding and fixed size.
struct StyleLook
{
    // A null name means no background for that state; PlateID turns it into ID 0.
    const char* normal;
    const char* hover;
    const char* active;
    const char* onNormal;
    // The same width on all four sides; padding below is applied in the same way.
    int32_t border;
    int32_t padding;
    float fixedWidth;
    float fixedHeight;
    int32_t alignment; // 4: middle centre
};

// The position in this table is what ties a look to its style: row n goes to slot n + 1 and takes
// the name kStyleNames[n], so rows cannot be reordered on their own. A row left out at the end
// would still compile and give a style with no textures and zero sizes.
const StyleLook kLooks[ZorvaEngine::GUISkin::kStyleCount] = {
    {"GameSkin/box.png", nullptr, nullptr, nullptr, kRim, 4, 0, 0, 1},                                          // box
    {"GameSkin/button.png", "GameSkin/button hover.png", "GameSkin/button active.png", "GameSkin/button on.png",
     kRim, 4, 0, 0, 4},                                                                                         // button
    {"GameSkin/toggle.png", "GameSkin/toggle hover.png", "GameSkin/toggle active.png", "GameSkin/toggle on.png",
     kRim, 4, 0, 0, 3},                                                                                         // toggle
    {nullptr, nullptr, nullptr, nullptr, 0, 3, 0, 0, 0},                                                        // label
    {"GameSkin/textfield.png", "GameSkin/textfield hover.png", nullptr, "GameSkin/textfield on.png", kRim, 3, 0,
     0, 0},                                                                                                     // textfield
    {"GameSkin/textfield.png", "GameSkin/textfield hover.png", nullptr, "GameSkin/textfield on.png", kRim, 3, 0,
     0, 0},                                                                                                     // textarea
    {"GameSkin/window.png", nullptr, nullptr, "GameSkin/window on.png", kRim, 8, 0, 0, 1},                      // window
    {"GameSkin/horizontalslider.png", nullptr, nullptr, nullptr, kRim, 0, 0, 12, 0},
    {"GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png", "GameSkin/slider thumb active.png", nullptr,
     kRim, 0, 12, 12, 0},
    {"GameSkin/verticalslider.png", nullptr, nullptr, nullptr, kRim, 0, 12, 0, 0},
    {"GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png", "GameSkin/slider thumb active.png", nullptr,
     kRim, 0, 12, 12, 0},
    {"GameSkin/horizontal scrollbar.png", nullptr, nullptr, nullptr, kRim, 0, 0, 15, 0},
    {"GameSkin/horizontal scrollbar thumb.png", nullptr, nullptr, nullptr, kRim, 6, 0, 13, 0},
    {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0}, // the scrollbars' step buttons are not drawn
    {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"GameSkin/vertical scrollbar.png", nullptr, nullptr, nullptr, kRim, 0, 15, 0, 0},
    {"GameSkin/vertical scrollbar thumb.png", nullptr, nullptr, nullptr, kRim, 6, 13, 0, 0},
    {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 0, 0}, // scroll view
};

// Returns the instance ID of the first object with that name, or 0. An unknown name also gives 0
// and no error, so a misspelt plate name shows up only as a missing background. The search covers
// the whole list, so no other object in it may bear a plate's name.
int32_t PlateID(const std::vector<std::pair<int64_t, Object*>>& objects, const char* name)
{
    if (name == nullptr)
        return 0;
    for (const auto& entry : objects)
        if (std::strcmp(entry.second->GetName(), name) == 0)
            return entry.second->GetInstanceID();
    return 0;
}

ZorvaEngine::GUIStyle* MakeStyle(const StyleLook& look, const std::vector<std::pair<int64_t, Object*>>& plates)
{
    // The managed style is only the handle here: the look is written into the native style that
    // its m_Ptr points to.
    ZorvaEngine::GUIStyle* style = Tarvik::New<ZorvaEngine::GUIStyle>();
    ::GUIStyle& native = *static_cast<::GUIStyle*>(style->m_Ptr);
    native.m_Normal.m_Background = PlateID(plates, look.normal);
    native.m_Hover.m_Background = PlateID(plates, look.hover);
    native.m_Active.m_Background = PlateID(plates, look.active);
    // These four states are the ones a look describes; the backgrounds of the other four stay as a
    // new style has them.
    native.m_OnNormal.m_Background = PlateID(plates, look.onNormal);
    // All eight states get the colour, also those without a background, so the text does not
    // change colour when a control is hovered, pressed, focused or switched on.
    for (GUIStyleState* state : {&native.m_Normal, &native.m_Hover, &native.m_Active, &native.m_Focused,
                                 &native.m_OnNormal, &native.m_OnHover, &native.m_OnActive, &native.m_OnFocused})
        state->m_TextColor = ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f);
    native.m_Border = RectOffset{look.border, look.border, look.border, look.border};
    native.m_Padding = RectOffset{look.padding, look.padding, look.padding, look.padding};
    native.m_FixedWidth = look.fixedWidth;
    native.m_FixedHeight = look.fixedHeight;
    native.m_Alignment = look.alignment;
    return style;
}
} // namespace

// The caller owns the objects returned. The styles are not among them: they are reached through
// the skin's slots alone.
std::vector<std::pair<int64_t, Object*>> MakeBuiltinSkin(Object* font, std::string& error)
{
    std::vector<std::pair<int64_t, Object*>> objects;
    for (const Plate& plate : kPlates)
        objects.emplace_back(plate.fileID, DrawPlate(plate));

    MonoScript* script = CreateObjectFromCode<MonoScript>();
    script->Init(core::string(), "GUISkin", "ZorvaEngine", ZorvaEngine::kIMGUIModuleImage);
    script->SetName("GUISkin");
    // Listed before the class is looked up, so the failure below destroys the script together with
    // the textures.
    objects.emplace_back(kBuiltinSkinScriptFileID, script);
    script->Rebuild();
    ScriptingClassPtr klass = script->GetScriptClass();
    // The class is looked up by the names given to Init, so it can be found only while the
    // assembly that holds it is open.
    if (klass == nullptr)
    {
        error = "no GUISkin script class";
        DestroyBuiltinSkin(objects);
        return {};
    }
    MonoBehaviour* host = CreateObjectFromCode<MonoBehaviour>();
    // The host is tied to the script asset by instance ID first, then gets its managed instance of
    // the class.
    host->GetManagedMonoReference().SetScriptInstanceIDInternal(script->GetInstanceID());
    host->GetManagedMonoReference().RebuildInstanceBase(*host, klass, nullptr);
    ZorvaEngine::GUISkin* skin = ZorvaEngine::FromScriptingObject<ZorvaEngine::GUISkin>(host->GetInstance());
    if (skin == nullptr)
    {
        error = "no GUISkin instance";
        // The host is not in the list yet, so it is destroyed by hand, and before the list because
        // it refers to the script there. From the line that lists it onwards, DestroyBuiltinSkin
        // takes care of it.
        DestroyObjectHighLevel(host);
        DestroyBuiltinSkin(objects);
        return {};
    }
    host->SetName("GameSkin");
    objects.emplace_back(kBuiltinSkinFileID, host);
    // Without a font the skin's font field is left as it was constructed, and the styles are made
    // all the same.
    if (font != nullptr)
        skin->font = ZorvaEngine::FromScriptingObject<ZorvaEngine::Font>(GetOrCreateScriptingWrapper(font));
    // Slots count from 1 and both tables from 0: slot 1 takes kLooks[0], the box, and slot 20
    // takes kLooks[19], the scroll view.
    for (int slot = 1; slot <= ZorvaEngine::GUISkin::kStyleCount; ++slot)
    {
        ZorvaEngine::GUIStyle* style = MakeStyle(kLooks[slot - 1], objects);
        style->set_name(Tarvik::String::New(ZorvaEngine::GUISkin::kStyleNames[slot - 1]));
        *skin->SlotAddress(slot) = style;
    }
    return objects;
}

void DestroyBuiltinSkin(std::vector<std::pair<int64_t, Object*>>& objects)
{
    // The host first: it refers to its script.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectHighLevel(it->second);
    // Leaves no pointers to destroyed objects behind, so a second call does nothing.
    objects.clear();
}
