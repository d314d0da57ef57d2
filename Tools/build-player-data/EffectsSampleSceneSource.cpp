/*
 * Builds the effects scene: a camera, a clickable ground box, a showcase object with inactive
 * effects beneath it, and an overlay canvas whose buttons call the showcase's methods. A helper
 * struct carries the inputs, the output lists and the error text through the build steps, which
 * report failure as null or false for the caller to pass up. The showcase script has to exist
 * before the canvas, because the buttons target it and it receives the canvas's texts and switch
 * graphics. What was created before a failure stays in the lists.
 */
#include "Tools/build-player-data/EffectsSampleSceneSource.h"

#include "Tools/build-player-data/BattleSceneSource.h"
#include "Tools/build-player-data/CanvasObjectSource.h"
#include "Tools/build-player-data/PhysicsSampleSceneSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/Physics/Collider.h"
#include "game/meta/services/UIParticleRenderer.h"
#include "game/views/effects/EffectScripts.h"
#include "game/views/effects/EffectShowcase.h"
#include "packages/ui/Button.h"
#include "packages/ui/CanvasScaler.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/InputModules/StandaloneInputModule.h"
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"
#include "packages/ui/Image.h"

#include "Tarvik/Array.h"
#include "Tarvik/String.h"

#include <cmath>

namespace effects_sample_scene
{
void SheetTileColour(int32_t frame, uint8_t rgb[3])
{
    // Four levels of red across, four of blue down, green apart so that no tile is black.
    const int32_t column = frame % kSheetTiles, row = frame / kSheetTiles;
    // Frame 6 is column 2, row 1, and gets red 180, green 90 and blue 110. The highest step is 40
    // + 70 * 3 = 250; a fifth column or row would reach 320 and no longer fit a byte.
    rgb[0] = uint8_t(40 + 70 * column);
    rgb[1] = uint8_t(frame % 2 == 0 ? 90 : 200);
    rgb[2] = uint8_t(40 + 70 * row);
}

namespace
{

// Holds references to the maker's arguments, so it can be used only while those are alive. Its
// methods append to the lists in the order in which they create things.
struct SceneParts
{
    const EffectsSampleSceneInputs& inputs;
    std::vector<Object*>& objects;
    std::vector<Object*>& made;
    std::string& error;

    // On failure it returns null and writes a message only when none is set, so the first cause is
    // the one reported.
    template <class T> T* Native(GameObject& go)
    {
        T* component = static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, nullptr));
        if (component != nullptr)
            objects.push_back(component);
        else if (error.empty())
            error = std::string("cannot add a ") + TypeOf<T>()->GetName() + " to " + go.GetName();
        return component;
    }

    // T and className have to name the same class: the lookup goes by the string, the returned
    // type by T. The script list comes from the inputs, and a class that is not in it gives null.
    template <class T> T* Script(GameObject& go, const char* className)
    {
        MonoScript* script = FindScript(inputs.scripts, className);
        if (script == nullptr)
        {
            if (error.empty())
                error = std::string("the script class ") + className + " is not listed";
            return nullptr;
        }
        return AddScript<T>(go, *script, objects, error);
    }

    GameObject& Object3D(const char* name, Transform* parent, const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = *go.QueryComponent<Transform>();
        // The parent is set first, so that the position and rotation that follow are local to it
        // and no later change of parent can rework them.
        if (parent != nullptr)
            transform.SetParent(parent);
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(rotation);
        objects.push_back(&go);
        objects.push_back(&transform);
        return go;
    }

    GameObject& Rect(const char* name, GameObject* parent, float x, float y, float width, float height)
    {
        return AddCentredUIObject(name, parent, x, y, width, height, objects);
    }

    // A material belongs to no game object, so it goes into `made` as well as `objects`, like the
    // sheet texture and unlike the components.
    Material* NewMaterial(Shader& shader, const char* name)
    {
        Material* material = Material::CreateMaterial(&shader, 0);
        material->SetName(name);
        objects.push_back(material);
        made.push_back(material);
        return material;
    }

    // A white text in the built-in font, centred, that lets taps through.
    ZorvaEngine::UI::Text* Label(const char* name, GameObject& parent, float y, float width, float height,
                                 const char* value, const ZorvaEngine::Color& colour = ZorvaEngine::Color(1, 1, 1, 1))
    {
        GameObject& go = Rect(name, &parent, 0, y, width, height);
        // The script is attached only if the canvas renderer was, since a UI graphic draws through
        // the canvas renderer on its own object.
        auto* text = Native<UI::CanvasRenderer>(go) != nullptr
                         ? Script<ZorvaEngine::UI::Text>(go, "ZorvaEngine.UI.Text")
                         : nullptr;
        if (text == nullptr)
            return nullptr;
        // The font is dereferenced without a test here; MakeEffectsSampleScene has refused a null
        // one before any label is made.
        text->m_FontData->m_Font = ScriptOf<ZorvaEngine::Font>(*inputs.font);
        text->m_FontData->m_FontSize = 56;
        text->m_FontData->m_Alignment = ZorvaEngine::TextAnchor::MiddleCenter;
        text->m_Text = Tarvik::String::New(value);
        text->m_Color = colour;
        text->m_RaycastTarget = false;
        return text;
    }

    // A flat button with its label, calling the showcase's method on a click.
    ZorvaEngine::UI::Button* Button(const char* name, GameObject& canvas, float x, float y, const float (&size)[2],
                                    Game::EffectShowcase& showcase, const char* method, GameObject** made = nullptr,
                                    const ZorvaEngine::Color& labelColour = ZorvaEngine::Color(1, 1, 1, 1))
    {
        GameObject& go = Rect(name, &canvas, x, y, size[0], size[1]);
        // This `made` is the out-parameter and hides the struct's list of the same name. It is set
        // before the components are added, so it holds the object even when the call then returns
        // null.
        if (made != nullptr)
            *made = &go;
        // Each step runs only if the one before it worked, so the single test of `label` below
        // covers the canvas renderer, the image, the button and the label. The name given to the
        // button is also the text it shows.
        auto* image = Native<UI::CanvasRenderer>(go) != nullptr
                          ? Script<ZorvaEngine::UI::Image>(go, "ZorvaEngine.UI.Image")
                          : nullptr;
        auto* button = image != nullptr ? Script<ZorvaEngine::UI::Button>(go, "ZorvaEngine.UI.Button") : nullptr;
        ZorvaEngine::UI::Text* label =
            button != nullptr ? Label("Label", go, 0, size[0], size[1], name, labelColour) : nullptr;
        if (label == nullptr)
            return nullptr;
        image->m_Color = ZorvaEngine::Color(kButtonColour[0], kButtonColour[1], kButtonColour[2], 1);
        button->m_TargetGraphic = image;
        // The click is stored as a target, a method name and a mode without arguments. The link is
        // by string, so renaming a showcase method means changing the names passed in AddCanvas
        // too.
        auto* listener = Tarvik::New<ZorvaEngine::Events::PersistentListener>();
        listener->m_Target = &showcase;
        listener->m_MethodName = Tarvik::String::New(method);
        listener->m_Mode = ZorvaEngine::Events::ListenerMode::Void;
        button->get_onClick()->m_PersistentCalls->m_Calls->Add(listener);
        return button;
    }

    // A switch of the showcase: a button whose white face and lamp (a square at its left end) the showcase dims
    // while the switch is off; its label stays dark.
    bool Switch(const char* name, GameObject& canvas, float x, Game::EffectShowcase& showcase, const char* method,
                bool on, ZorvaEngine::UI::Graphic*& face, ZorvaEngine::UI::Graphic*& lamp)
    {
        GameObject* made = nullptr;
        ZorvaEngine::UI::Button* button = Button(name, canvas, x, kSwitchY, kSwitchSize, showcase, method, &made,
                                                 ZorvaEngine::Color(0.1f, 0.1f, 0.1f, 1));
        if (button == nullptr)
            return false;
        // Positions count from the button's centre, so -kSwitchSize[0] / 2 is its left edge and
        // the lamp's centre lies 25 units inside it. At a width of 200 that is x = -75, and the
        // 30-unit lamp spans -90 to -60.
        GameObject& lampObject = Rect("Lamp", made, 25 - kSwitchSize[0] / 2, 0, 30, 30);
        auto* lampImage = Native<UI::CanvasRenderer>(lampObject) != nullptr
                              ? Script<ZorvaEngine::UI::Image>(lampObject, "ZorvaEngine.UI.Image")
                              : nullptr;
        if (lampImage == nullptr)
            return false;
        const ZorvaEngine::Color tint(1, 1, 1, on ? 1.0f : Game::EffectShowcase::kOffAlpha);
        // The face is the image that Button coloured, and the tint replaces that colour with white
        // at full or reduced alpha. `face` and `lamp` are the showcase's own fields, handed in by
        // reference and set only when the whole switch was built.
        face = button->m_TargetGraphic;
        face->m_Color = tint;
        lampImage->m_Color = tint;
        lampImage->m_RaycastTarget = false;
        lamp = lampImage;
        return true;
    }

    // A particle system drawn with the material, at a fixed seed so that every run shows the same particles.
    ParticleSystem* Particles(GameObject& go, Material& material, int32_t seed)
    {
        auto* system = Native<ParticleSystem>(go);
        if (system == nullptr)
            return nullptr;
        // With automatic seeding left on, the fixed seed set next would not decide the particles.
        system->GetReadOnlyState().autoRandomSeed = false;
        system->GetReadOnlyState().randomSeed = seed;
        // The system brought its renderer with it.
        if (auto* renderer = go.QueryComponent<ParticleSystemRenderer>())
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material.GetInstanceID(), 0);
            // Native listed only the system it added, so the renderer that came along has to be
            // listed here.
            objects.push_back(renderer);
        }
        return system;
    }
};

// A quaternion stores the sine and cosine of half the angle. For -90 degrees that is (-0.7071, 0,
// 0, 0.7071), which turns +z to +y and so points an effect that emits along its own z upwards; a
// positive angle tips +z downwards.
Quaternionf AboutX(float degrees)
{
    const float half = 0.5f * degrees * 3.14159265f / 180.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// Copies of the board's effect prefabs under the showcase, inactive; their sprites come from the resources.
bool AddBoardEffects(SceneParts& parts, Transform& showcase, std::vector<Object*>& preloaded)
{
    const std::string paths[] = {SwapEffectPrefabPath(),  MatchEffectPrefabPath(false), MatchEffectPrefabPath(true),
                                 ThrowEffectPrefabPath(), BonusTokenPrefabPath(),       ProjectilePrefabPath()};
    for (const std::string& path : paths)
    {
        GameObject* prefab = nullptr;
        // The search runs through the whole list, so if two entries share a path the last one
        // decides. Without a match `prefab` stays null, and the scene is given up below.
        for (const GameSettingsAsset& entry : parts.inputs.resources)
            if (entry.resourcePath == path)
                prefab = object_cast<GameObject>(entry.asset);
        CloneRemapTable table;
        auto* copy = prefab != nullptr ? object_cast<GameObject>(CloneObjectImpl(*prefab, &showcase, table)) : nullptr;
        if (copy == nullptr)
        {
            parts.error = "no board effect prefab " + path + " to copy";
            return false;
        }
        // The table pairs each original's ID with its clone's, so this walk reaches the children
        // and components of the copy, not just its root. IDs that no longer lead to an object are
        // passed over.
        for (const auto& pair : table)
            if (Object* clone = Object::IDToPointer(pair.second))
            {
                parts.objects.push_back(clone);
                // The sprite itself is shared with the prefab, so it goes into `preloaded` rather
                // than `objects`. Repeats are kept: two renderers with one sprite add it twice.
                if (auto* renderer = object_cast<SpriteRenderer>(clone); renderer != nullptr && renderer->GetSprite())
                    preloaded.push_back(renderer->GetSprite());
            }
        copy->SetActive(false);
    }
    return true;
}

// The burst removes itself once its particles are gone; the fountain loops, so the showcase gives it its stop
// timer and its clean-up when it spawns it.
bool AddSampleEffects(SceneParts& parts, Transform& showcase, Material& material)
{
    GameObject& burst = parts.Object3D(kBurstName, &showcase, Vector3f(0, 0.5f, 0), AboutX(-90.0f));
    ParticleSystem* burstSystem = parts.Particles(burst, material, 4321);
    if (burstSystem == nullptr || parts.Script<Game::ParticleAutoDestroy>(burst, "Game.ParticleAutoDestroy") == nullptr)
        return false;
    {
        ParticleSystemReadOnlyState& settings = burstSystem->GetReadOnlyState();
        settings.lengthInSec = 0.5f;
        settings.looping = false;
        InitialModule& main = burstSystem->GetModules().initial;
        main.startLifetime.Reset(MinMaxCurveMode::Scalar, 0.8f);
        main.startSpeed.Reset(MinMaxCurveMode::Scalar, 4.0f);
        main.startSize.Reset(MinMaxCurveMode::Scalar, 0.25f);
        main.startColor.Reset(MinMaxGradientMode::SingleColor);
        main.startColor.maxColor = ColorRGBAf(1.0f, 0.8f, 0.2f, 1.0f);
        EmissionModule& emission = burstSystem->GetModules().emission;
        // With a steady rate of zero, the one burst of 30 is the only source of particles.
        // Together with looping being off, this lets the effect run out, which its self-removal
        // depends on.
        emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
        // The count tells how many entries of `bursts` are in use, so it has to cover entry 0,
        // which the next line fills.
        emission.data.m_BurstCount = 1;
        emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Scalar, 30.0f);
        burstSystem->GetModules().shape.type = kShapeHemisphere;
    }

    GameObject& fountain = parts.Object3D(kFountainName, &showcase, Vector3f(0, 0, 0), AboutX(-90.0f));
    ParticleSystem* fountainSystem = parts.Particles(fountain, material, 8765);
    // A null system leads to a null setter, so the one test below covers both.
    auto* setter = fountainSystem != nullptr
                       ? parts.Script<Game::ParticleColorSetter>(fountain, "Game.ParticleColorSetter")
                       : nullptr;
    if (setter == nullptr)
        return false;
    {
        ParticleSystemReadOnlyState& settings = fountainSystem->GetReadOnlyState();
        settings.lengthInSec = 2.0f;
        settings.looping = true;
        InitialModule& main = fountainSystem->GetModules().initial;
        main.startLifetime.Reset(MinMaxCurveMode::Scalar, 1.2f);
        main.startSpeed.Reset(MinMaxCurveMode::Scalar, 5.0f);
        main.startSize.Reset(MinMaxCurveMode::Scalar, 0.2f);
        main.gravityModifier.Reset(MinMaxCurveMode::Scalar, 1.0f);
        // At 40 particles a second, each living 1.2 seconds, about 48 are in the air once the
        // fountain is running.
        fountainSystem->GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 40.0f);
        ShapeModule& shape = fountainSystem->GetModules().shape;
        shape.type = kShapeCone;
        shape.angle = 12.0f;
        shape.radius.value = 0.1f;
    }
    // A spawned fountain circles the showcase's centre while orbiting is on.
    auto* orbiter = parts.Script<Game::Orbiter>(fountain, "Game.Orbiter");
    if (orbiter == nullptr)
        return false;
    // The showcase's transform is the fountain's parent here, but the orbiter holds it as a
    // reference of its own.
    orbiter->pivot = ScriptOf<ZorvaEngine::Transform>(showcase);
    setter->colors = Tarvik::Array<ZorvaEngine::Color>::New(2);
    (*setter->colors)[0] = ZorvaEngine::Color(0.2f, 0.8f, 1.0f, 1.0f);
    (*setter->colors)[1] = ZorvaEngine::Color(1.0f, 0.4f, 0.8f, 1.0f);
    setter->particles = ScriptOf<ZorvaEngine::ParticleSystem>(*fountainSystem);
    // Both wait under the showcase until one is spawned.
    burst.SetActive(false);
    // Switched off only after all their components have been added and set up.
    fountain.SetActive(false);
    return true;
}

// The sheet: kSheetTiles x kSheetTiles flat tiles, frame 0 at the top left.
Texture2D* MakeSheet(SceneParts& parts)
{
    const int32_t side = kSheetTiles * kSheetTileSide;
    std::vector<ColorRGBA32> texels(size_t(side) * size_t(side));
    // With four tiles a side, texel row 0 falls in sheet row 3, so the bottom left tile is frame
    // 12 and the top left one frame 0. The divisions drop the remainder, which keeps all texels of
    // a tile on one frame.
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
        {
            // Texture rows go up from the bottom; sheet rows count down from the top.
            const int32_t frame = x / kSheetTileSide + kSheetTiles * (kSheetTiles - 1 - y / kSheetTileSide);
            uint8_t rgb[3];
            SheetTileColour(frame, rgb);
            texels[size_t(y) * size_t(side) + size_t(x)] = ColorRGBA32(rgb[0], rgb[1], rgb[2], 255);
        }
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName("Effects_Sheet");
    texture->InitTexture(side, side, 4 /* RGBA32 */, 0);
    texture->SetPixels32(0, texels.data(), int(texels.size()));
    // Nearest filtering keeps the texels at a tile's edge from mixing with the colour of the tile
    // beside it.
    texture->SetFilterMode(kTexFilterNearest);
    parts.objects.push_back(texture);
    parts.made.push_back(texture);
    return texture;
}

// The canvas effect: a looping system whose particles walk through the sheet's sixteen frames over their life,
// drawn by the canvas in place of its own renderer.
bool AddCanvasEffect(SceneParts& parts, GameObject& canvas)
{
    Texture2D* sheet = MakeSheet(parts);
    Material* material = parts.NewMaterial(*parts.inputs.uiShader, "Effects_SheetParticles");
    material->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture = PPtr<Texture>(sheet);
    GameObject& go =
        parts.Rect(kCanvasEffectName, &canvas, kCanvasEffectPosition[0], kCanvasEffectPosition[1], 100, 100);
    if (parts.Native<UI::CanvasRenderer>(go) == nullptr)
        return false;
    // Particles also gives this material to the system's own renderer; the graphic script gets the
    // same one further down.
    ParticleSystem* system = parts.Particles(go, *material, 2468);
    auto* graphic = system != nullptr ? parts.Script<Game::UIParticleRenderer>(go, "Game.UIParticleRenderer") : nullptr;
    if (graphic == nullptr)
        return false;
    ParticleSystemReadOnlyState& settings = system->GetReadOnlyState();
    settings.lengthInSec = 2.0f;
    settings.looping = true;
    InitialModule& main = system->GetModules().initial;
    main.startLifetime.Reset(MinMaxCurveMode::Scalar, 2.0f);
    // Speed, size and radius are in canvas units here, hence far larger than in the 3D effects:
    // 100 a second over a life of 2 seconds carries a particle 200 units outwards.
    main.startSpeed.Reset(MinMaxCurveMode::Scalar, 100.0f);
    main.startSize.Reset(MinMaxCurveMode::Scalar, kCanvasParticleSize);
    // Five particles a second living 2 seconds each make 10 alive at a time, which the cap just
    // allows. A higher rate or a longer life needs a higher cap as well.
    main.maxNumParticles = 10;
    system->GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 5.0f);
    ShapeModule& shape = system->GetModules().shape;
    shape.type = kShapeCircle;
    shape.radius.value = 20.0f;
    UVModule& sheetModule = system->GetModules().uv;
    sheetModule.enabled = true;
    // The tile counts must match the grid that MakeSheet painted. Animating the whole sheet then
    // takes a particle through all the rows instead of a single one.
    sheetModule.tilesX = kSheetTiles;
    sheetModule.tilesY = kSheetTiles;
    sheetModule.animationType = UVModule::kWholeSheet;
    graphic->m_Material = ScriptOf<ZorvaEngine::Material>(*material);
    // Turned off so that the effect does not catch clicks meant for what lies behind it.
    graphic->m_RaycastTarget = false;
    return true;
}

// Fills the showcase's text and switch fields as the parts are made, so after a false return some
// of them may be set and others not.
bool AddCanvas(SceneParts& parts, Game::EffectShowcase& showcase)
{
    GameObject& canvasObject = parts.Rect("Effects_UI", nullptr, 0, 0, kReferenceWidth, kReferenceHeight);
    auto* canvas = parts.Native<UI::Canvas>(canvasObject);
    if (canvas == nullptr)
        return false;
    canvas->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    auto* scaler = parts.Script<ZorvaEngine::UI::CanvasScaler>(canvasObject, "ZorvaEngine.UI.CanvasScaler");
    if (scaler == nullptr ||
        parts.Script<ZorvaEngine::UI::GraphicRaycaster>(canvasObject, "ZorvaEngine.UI.GraphicRaycaster") == nullptr)
        return false;
    scaler->m_UiScaleMode = ZorvaEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->m_ReferenceResolution = ZorvaEngine::Vector2(kReferenceWidth, kReferenceHeight);
    // Halfway between matching the width and matching the height, so that both sides of the
    // reference resolution count equally.
    scaler->m_MatchWidthOrHeight = 0.5f;
    // Clicks need three partners: the raycaster on the canvas, and the event system and input
    // module on this separate object.
    GameObject& events = parts.Rect("Effects_EventSystem", nullptr, 0, 0, 0, 0);
    if (parts.Script<ZorvaEngine::UI::EventSystem>(events, "ZorvaEngine.UI.EventSystem") == nullptr ||
        parts.Script<ZorvaEngine::UI::StandaloneInputModule>(events, "ZorvaEngine.UI.StandaloneInputModule") == nullptr)
        return false;
    showcase.nameText = parts.Label("Name", canvasObject, kNameY, 480, 100, "");
    showcase.counterText = parts.Label("Counter", canvasObject, kCounterY, 480, 100, "");
    // The chain stops at the first part that fails. Its order is also the order of the canvas's
    // children and so of drawing, which puts the particle effect over the controls. Ground and
    // Orbit begin lit and Slow dimmed; these tints are set here, apart from the showcase's own
    // state.
    return showcase.nameText != nullptr && showcase.counterText != nullptr &&
           parts.Button("Previous", canvasObject, -kButtonX, kButtonY, kButtonSize, showcase, "Previous") != nullptr &&
           parts.Button("Next", canvasObject, kButtonX, kButtonY, kButtonSize, showcase, "Next") != nullptr &&
           parts.Switch("Ground", canvasObject, -kSwitchX, showcase, "ToggleRenderer", true, showcase.rendererButtonA,
                        showcase.rendererButtonB) &&
           parts.Switch("Orbit", canvasObject, 0, showcase, "ToggleOrbit", true, showcase.orbitButtonA,
                        showcase.orbitButtonB) &&
           parts.Switch("Slow", canvasObject, kSwitchX, showcase, "ToggleSlowMotion", false, showcase.slowButtonA,
                        showcase.slowButtonB) &&
           AddCanvasEffect(parts, canvasObject);
}
} // namespace
} // namespace effects_sample_scene

bool MakeEffectsSampleScene(const EffectsSampleSceneInputs& inputs, std::vector<Object*>& objects,
                            std::vector<Object*>& made, std::vector<Object*>& preloaded, std::string& error)
{
    // Tested before anything is created, since the later steps dereference all four. The lists are
    // still untouched on this return.
    if (inputs.flatShader == nullptr || inputs.particleShader == nullptr || inputs.uiShader == nullptr ||
        inputs.font == nullptr)
    {
        error = "no flat, particle or UI shader or no font for the effects sample";
        return false;
    }
    using namespace effects_sample_scene;
    // The values follow the order of the struct's members. `objects` and `made` have the same
    // type, so exchanging them would still compile.
    SceneParts parts{inputs, objects, made, error};
    // Made first, so that the camera's game object comes ahead of the scene's other objects in the
    // list.
    GameObject& cameraObject =
        parts.Object3D("Effects_Camera", nullptr, Vector3f(kCameraPosition[0], kCameraPosition[1], kCameraPosition[2]),
                       AboutX(kCameraPitchDegrees));
    // The built-in tag "MainCamera": the showcase casts its clicks from the main camera.
    cameraObject.SetTag(5);
    Camera* camera = parts.Native<Camera>(cameraObject);
    if (camera == nullptr)
        return false;
    camera->SetOrthographic(false);
    camera->SetFieldOfView(kFieldOfView);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(kBackground[0], kBackground[1], kBackground[2], 1.0f));

    Mesh* cube = physics_sample_scene::MakeCubeMesh(objects, made);
    Material* groundColour =
        physics_sample_scene::MakeFlatMaterial(*inputs.flatShader, "Effects_GroundColour", kGroundColor, objects, made);
    GameObject* ground = physics_sample_scene::AddBox(
        "Effects_Ground", Vector3f(kGroundCentre[0], kGroundCentre[1], kGroundCentre[2]),
        Vector3f(kGroundSize[0], kGroundSize[1], kGroundSize[2]), *cube, *groundColour, objects);
    if (ground == nullptr)
    {
        error = "cannot add the effects sample's ground";
        return false;
    }

    GameObject& showcaseObject = parts.Object3D(kShowcaseName, nullptr, Vector3f(0, 0, 0), Quaternionf::identity());
    auto* showcase = parts.Script<Game::EffectShowcase>(showcaseObject, "Game.EffectShowcase");
    if (showcase == nullptr)
        return false;
    // Both components are dereferenced without a test, so AddBox has to have given the ground a
    // box collider and a mesh renderer.
    showcase->ground = ScriptOf<ZorvaEngine::Collider>(*ground->QueryComponent<BoxCollider>());
    // The ground switch hides the ground's picture; its collider still takes the clicks.
    showcase->toggledRenderer = ScriptOf<ZorvaEngine::Renderer>(*ground->QueryComponent<MeshRenderer>());
    Material* particles = parts.NewMaterial(*inputs.particleShader, "Effects_Particles");
    Transform& holder = *showcaseObject.QueryComponent<Transform>();
    // The showcase's children come out as the six board copies, then the burst and the fountain.
    // The canvas follows once the effects have succeeded.
    return AddBoardEffects(parts, holder, preloaded) && AddSampleEffects(parts, holder, *particles) &&
           AddCanvas(parts, *showcase);
}
