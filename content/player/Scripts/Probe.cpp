// The sample's probe of the script API: at Start it runs one step per area of the API and logs one line per
// step, so that a run of the player shows script code reaching the engine through its internal calls. Each
// area adds its own step to Start. Each frame that has touches it logs them as Input reports them. Its "areas"
// field can name the areas it probes (the game's scene has it log only the scenes' loads and changes).
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/Core/AnimationCurve.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/GUILayer.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "ScriptAPI/CrashReporting/CrashReportHandler.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/TextRendering/TextGenerator.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/controls/RGX_ControlFactory.h"
#include "ScriptAPI/Core/Scene.h"
#include "packages/text/controls/RGX_Dropdown.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"
#include "packages/ui/InputField.h"

#include "Tarvik/Array.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"
#include "Tarvik/TypeOf.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Sample
{
// The script types, not the engine's own of the same names.
using ZorvaEngine::GameObject;
using ZorvaEngine::Transform;

// What the probe adds to the object it clones.
class ProbeMark : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ProbeMark, ZorvaEngine::MonoBehaviour)
};

class Probe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Probe, ZorvaEngine::MonoBehaviour)

public:
    // Scenes: the probe hears the scene events from its Awake on, the load of its own scene among them.
    void Awake()
    {
        using namespace ZorvaEngine::SceneManagement;
        if (!Runs("scenes"))
            return;
        m_Loaded = SceneManager::SceneLoadedHandler::FromLambda(
            [](Scene scene, LoadSceneMode mode)
            { Announce("scene loaded: " + SceneText(scene) + ", mode " + std::to_string(static_cast<int>(mode))); });
        m_ActiveChanged = SceneManager::ActiveSceneChangedHandler::FromLambda(
            [](Scene previous, Scene next)
            { Announce("active scene changed from " + SceneText(previous) + " to " + SceneText(next)); });
        m_Unloaded = SceneManager::SceneUnloadedHandler::FromLambda(
            [](Scene scene) { Announce("scene unloaded: " + SceneText(scene)); });
        SceneManager::add_sceneLoaded(m_Loaded);
        SceneManager::add_activeSceneChanged(m_ActiveChanged);
        SceneManager::add_sceneUnloaded(m_Unloaded);
        if (!Runs("sprites"))
            return;
        // Sprite atlases: the board's sprites wait for the atlas of their tag, "Board"; the engine asks the
        // scripts for it once, and the probe answers with the atlas of the resources, which binds them late.
        using ZorvaEngine::U2D::SpriteAtlasManager;
        m_AtlasRequested = SpriteAtlasManager::AtlasRequested::FromLambda<SpriteAtlasManager::AtlasRequested>(
            [](Tarvik::String* tag, SpriteAtlasManager::AtlasCallback* callback)
            {
                using namespace ZorvaEngine;
                const std::string name = tag != nullptr ? tag->ToUtf8() : std::string();
                auto* atlas = Tarvik::As<U2D::SpriteAtlas>(Resources::Load(
                    Tarvik::String::New(("Board/" + name + "Atlas").c_str()), Tarvik::TypeOf<U2D::SpriteAtlas>()));
                if (!Object::op_Implicit(atlas))
                {
                    Announce("has no atlas for the tag \"" + name + "\"");
                    return;
                }
                callback->Invoke(atlas);
                Announce("answered the atlas request for \"" + name + "\" with " + Name(atlas));
            });
        SpriteAtlasManager::add_atlasRequested(m_AtlasRequested);
    }

    // A probe in a scene that is unloaded stops listening with it, and takes the assets it made along: they
    // belong to no scene, so the unload would leave them behind.
    void OnDestroy()
    {
        using namespace ZorvaEngine::SceneManagement;
        SceneManager::remove_sceneLoaded(m_Loaded);
        SceneManager::remove_activeSceneChanged(m_ActiveChanged);
        SceneManager::remove_sceneUnloaded(m_Unloaded);
        ZorvaEngine::U2D::SpriteAtlasManager::remove_atlasRequested(m_AtlasRequested);
        if (m_Made != nullptr)
            for (ZorvaEngine::Object* made : *m_Made)
                if (ZorvaEngine::Object::op_Implicit(made))
                    ZorvaEngine::Object::DestroyImmediate(made);
        m_Made = nullptr;
    }

    void Start()
    {
        static const struct
        {
            const char* area;
            void (Probe::*step)();
        } kSteps[] = {
            {"objects", &Probe::ProbeObjects},
            {"math", &Probe::ProbeMath},
            {"transforms", &Probe::ProbeTransforms},
            {"scenes", &Probe::ProbeScenes},
            {"events", &Probe::ProbeEvents},
            {"device", &Probe::ProbeDevice},
            {"bundles", &Probe::ProbeBundle},
            {"meshes", &Probe::ProbeMesh},
            {"text", &Probe::ProbeText},
            {"sprites", &Probe::ProbeSprite},
            {"cameras", &Probe::ProbeCamera},
            {"sprites", &Probe::ProbeSpriteRenderer},
            {"ui", &Probe::ProbeCanvas},
            {"ui", &Probe::ProbeButton},
            {"ui", &Probe::ProbeInputField},
            {"ui", &Probe::ProbeDropdown},
            {"ui", &Probe::ProbeDigitsField},
            {"particles", &Probe::ProbeParticles},
        };
        for (const auto& step : kSteps)
            if (Runs(step.area))
                (this->*step.step)();
        if (Runs("coroutines"))
            StartCoroutine(Ticks());
    }

    // Input: the frame's touch count, then each touch's id, phase and position, read one by one.
    void Update()
    {
        using namespace ZorvaEngine;
        static const char* const kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
        const int32_t count = Input::get_touchCount();
        if (count == 0 || !Runs("input"))
            return;
        std::string line = "touch count " + std::to_string(count);
        for (int32_t i = 0; i < count; ++i)
        {
            const Touch touch = Input::GetTouch(i);
            const int32_t phase = static_cast<int32_t>(touch.get_phase());
            const Vector2 at = touch.get_position();
            char text[96];
            std::snprintf(text, sizeof(text), "; touch %d %s at (%.1f, %.1f)", touch.get_touchId(),
                          phase >= 0 && phase <= 4 ? kPhases[phase] : "?", at.x, at.y);
            line += text;
        }
        Say(line);
    }

    // One line per click of the sample screen's button.
    void OnButtonClicked()
    {
        ++m_ButtonClicks;
        Say("the sample button was clicked (" + std::to_string(m_ButtonClicks) + ")");
    }

    // One line each time an edit of the sample screen's input field ends, with its text.
    void OnEditEnded(Tarvik::String* text)
    {
        Say("the sample input field's edit ended with \"" + (text != nullptr ? text->ToUtf8() : std::string()) + "\"");
    }

    // One line per value change of the dropdown the probe built on the sample screen.
    void OnDropdownChanged(int32_t value)
    {
        auto* dropdown = m_Dropdown != nullptr ? m_Dropdown->GetComponent<Zorva::Text::RGX_Dropdown>() : nullptr;
        Tarvik::String* text = dropdown != nullptr && value < dropdown->get_options()->Count()
                                   ? (*dropdown->get_options())[value]->get_text()
                                   : nullptr;
        Say("the sample dropdown chose " + std::to_string(value) + " (\"" + (text != nullptr ? text->ToUtf8() : "") +
            "\")");
    }

    void OnDigitsEditEnded(Tarvik::String* text)
    {
        Say("the digits field's edit ended with \"" + (text != nullptr ? text->ToUtf8() : std::string()) + "\"");
    }

    // Called by the persistent listener that "level0" stores on the relay's event, with its stored integer.
    void OnRelayed(int32_t value) { Say("persistent listener from level0 called with " + std::to_string(value)); }

private:
    static std::string Name(ZorvaEngine::Object* object)
    {
        return ZorvaEngine::Object::op_Implicit(object) ? object->get_name()->ToUtf8() : "nothing";
    }

    // Game objects: find one by name, clone it, add a component to the clone, count the game objects.
    void ProbeObjects()
    {
        using ZorvaEngine::GameObject;
        GameObject* found = GameObject::Find(Tarvik::String::New("Row1"));
        GameObject* clone = ZorvaEngine::Object::op_Implicit(found) ? ZorvaEngine::Object::Instantiate(found) : nullptr;
        ProbeMark* mark = clone != nullptr ? clone->AddComponent<ProbeMark>() : nullptr;
        original = found;
        copy = clone;
        const int32_t count = ZorvaEngine::Object::FindObjectsOfType(Tarvik::TypeOf<GameObject>())->Length();
        Say("found " + Name(found) + ", cloned " + Name(clone) + (mark != nullptr ? " with a ProbeMark" : "") + ", " +
            std::to_string(count) + " game objects");
    }

    // Math: forward turned a quarter about up, and the first draws of a fixed seed.
    void ProbeMath()
    {
        using namespace ZorvaEngine;
        const Vector3 turned = Quaternion::AngleAxis(90, Vector3::get_up()) * Vector3::get_forward();
        const Random::State saved = Random::get_state();
        Random::InitState(42);
        std::string draws;
        for (int i = 0; i < 8; ++i)
            draws += (i > 0 ? " " : "") + std::to_string(Random::Range(0, 10));
        Random::set_state(saved);
        Say("forward turned a quarter about up is " + turned.ToString()->ToUtf8() + ", seed 42 draws " + draws);
    }

    // Transforms: the clone becomes a child of the original, moves along its own right and turns about up.
    void ProbeTransforms()
    {
        using namespace ZorvaEngine;
        if (!Object::op_Implicit(original) || !Object::op_Implicit(copy))
            return;
        Transform* parent = original->get_transform();
        Transform* child = copy->get_transform();
        child->SetParent(parent, false);
        child->set_localPosition(Vector3::get_zero());
        child->set_localRotation(Quaternion::get_identity());
        child->Translate(Vector3(2, 0, 0));
        child->Rotate(Vector3(0, 90, 0));
        Say("moved " + Name(copy) + " under " + Name(parent->Find(Tarvik::String::New(""))) + " to " +
            child->get_localPosition().ToString()->ToUtf8() + ", facing " + child->get_forward().ToString()->ToUtf8() +
            ", child " + std::to_string(child->GetSiblingIndex() + 1) + " of " +
            std::to_string(parent->get_childCount()));
    }

    // Screen, device and preferences: the screen size, the device model, a run count kept in the player's
    // preferences from one run to the next, and a curve evaluated half way.
    void ProbeDevice()
    {
        using namespace ZorvaEngine;
        Tarvik::String* runsKey = Tarvik::String::New("Probe.Runs");
        const int32_t runs = PlayerPrefs::GetInt(runsKey) + 1;
        PlayerPrefs::SetInt(runsKey, runs);
        PlayerPrefs::Save();
        auto* keys = Tarvik::Array<Keyframe>::New(2);
        (*keys)[0] = Keyframe(0, 0);
        (*keys)[1] = Keyframe(1, 10);
        auto* curve = Tarvik::New<AnimationCurve>(keys);
        Tarvik::String* model = SystemInfo::get_deviceModel();
        Say("screen " + std::to_string(Screen::get_width()) + "x" + std::to_string(Screen::get_height()) +
            ", device model " + (model != nullptr ? model->ToUtf8() : "unknown") + ", run " + std::to_string(runs) +
            ", linear curve at half " + std::to_string(curve->Evaluate(0.5f)));
    }

    // Asset bundles and the crash reporter, as the game uses them at boot: the sample bundle from the streaming
    // assets, its first prefab by name and type, the unload with its objects; then the crash log's 30 messages.
    // Meshes: a quad built from lists, given to the mesh filter of the scene's mesh tile, read back through it.
    void ProbeMesh()
    {
        using namespace ZorvaEngine;
        GameObject* tile = GameObject::Find(Tarvik::String::New("MeshTile"));
        if (!Object::op_Implicit(tile))
            return;
        MeshFilter* filter = tile->GetComponent<MeshFilter>();
        if (!Object::op_Implicit(filter))
            filter = tile->AddComponent<MeshFilter>();
        auto* vertices = Tarvik::New<Tarvik::List<Vector3>>(4);
        vertices->Add(Vector3(-0.5f, -0.5f, 0));
        vertices->Add(Vector3(0.5f, -0.5f, 0));
        vertices->Add(Vector3(-0.5f, 0.5f, 0));
        vertices->Add(Vector3(0.5f, 0.5f, 0));
        auto* triangles = Tarvik::New<Tarvik::List<int32_t>>(6);
        for (int32_t index : {0, 2, 1, 1, 2, 3})
            triangles->Add(index);
        Mesh* quad = Keep(Tarvik::New<Mesh>());
        quad->set_name(Tarvik::String::New("ProbeQuad"));
        quad->SetVertices(vertices);
        quad->SetTriangles(triangles, 0);
        filter->set_sharedMesh(quad);
        Mesh* shown = filter->get_sharedMesh();
        Say("the mesh filter of " + Name(tile) + " holds " + Name(shown) + " with " +
            std::to_string(shown != nullptr ? shown->get_vertices()->Length() : 0) + " vertices and " +
            std::to_string(shown != nullptr ? shown->GetIndices(0)->Length() : 0) + " indices");
    }

    // Text: two lines laid out with the built-in font, unbounded, with their extents.
    void ProbeText()
    {
        using namespace ZorvaEngine;
        auto* font =
            Tarvik::As<Font>(Resources::GetBuiltinResource(Tarvik::TypeOf<Font>(), Tarvik::String::New("Arial.ttf")));
        if (!Object::op_Implicit(font))
        {
            Say("has no built-in font");
            return;
        }
        TextLayoutSettings settings{};
        settings.font = font;
        settings.color = Color(1, 1, 1, 1);
        settings.lineSpacing = 1;
        settings.richText = true;
        settings.scaleFactor = 1;
        settings.computeBounds = true;
        settings.horizontalOverflow = 1;
        settings.verticalOverflow = 1;
        settings.extents = Vector2(200, 100);
        settings.pivot = Vector2(0.5f, 0.5f);
        auto* generator = Tarvik::New<TextGenerator>();
        if (!generator->Populate(Tarvik::String::New("Zorva\nboard"), settings))
            Say("could not lay out a text with Arial.ttf");
        const Rect extents = generator->get_rectExtents();
        Say("laid out \"Zorva\\nboard\" with Arial.ttf: " + std::to_string(generator->get_lineCount()) +
            " lines, rectExtents " + std::to_string(static_cast<int32_t>(std::lround(extents.get_width()))) + " x " +
            std::to_string(static_cast<int32_t>(std::lround(extents.get_height()))));
        generator->Dispose();
    }

    // UI: a canvas added to a new game object: a root canvas, in world space until told otherwise.
    void ProbeCanvas()
    {
        using namespace ZorvaEngine;
        auto* holder = Tarvik::New<GameObject>(Tarvik::String::New("ProbeCanvas"));
        Canvas* canvas = holder->AddComponent<Canvas>();
        if (!Object::op_Implicit(canvas))
        {
            Say("could not add a canvas");
            return;
        }
        char scale[32];
        std::snprintf(scale, sizeof(scale), "%.3f", canvas->get_scaleFactor());
        Canvas* root = canvas->get_rootCanvas();
        Say("canvas render mode " + std::to_string(int32_t(canvas->get_renderMode())) + ", root " +
            (canvas->get_isRootCanvas() ? "yes" : "no") + ", scale factor " + scale + ", root canvas " + Name(root));
        Object::Destroy(holder);
    }

    // Textures and sprites: a 2 x 2 texture whose pixels are set, applied and read back, and a sprite over it.
    void ProbeSprite()
    {
        using namespace ZorvaEngine;
        auto* texture = Keep(Tarvik::New<Texture2D>(2, 2));
        auto* colors = Tarvik::Array<Color>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            (*colors)[i] = Color(float(i % 2), float(i / 2), 1, 1);
        texture->SetPixels(colors);
        texture->Apply();
        Tarvik::Array<Color>* read = texture->GetPixels();
        int32_t same = 0;
        for (int32_t i = 0; read != nullptr && i < read->Length(); ++i)
            same += (*read)[i] == (*colors)[i] ? 1 : 0;
        Sprite* sprite = Keep(Sprite::Create(texture, Rect(0, 0, 2, 2), Vector2(0.5f, 0.5f), 100));
        if (sprite == nullptr)
            return;
        Say("texture 2x2 reads back " + std::to_string(same) + " of 4 pixels; sprite rect " +
            sprite->get_rect().ToString()->ToUtf8() + ", pivot " + sprite->get_pivot().ToString()->ToUtf8() +
            ", outer uv " + SpriteMetrics::OuterUVs(sprite).ToString()->ToUtf8());
    }

    // Cameras: where the main camera puts the point 10 units along its forward axis (its view's centre).
    void ProbeCamera()
    {
        using namespace ZorvaEngine;
        Camera* camera = Camera::get_main();
        if (!Object::op_Implicit(camera))
        {
            Say("the scene has no main camera");
            return;
        }
        Transform* view = camera->get_transform();
        const Vector3 ahead = view->get_position() + view->get_forward() * 10.0f;
        Say("main camera " + Name(camera) + " puts " + ahead.ToString()->ToUtf8() + " at screen point " +
            camera->WorldToScreenPoint(ahead).ToString()->ToUtf8());
        GUILayer* layer = camera->get_gameObject()->AddComponent<GUILayer>();
        const Vector3 centre(Screen::get_width() * 0.5f, Screen::get_height() * 0.5f, 0);
        GUIElement* element = layer != nullptr ? layer->HitTest(centre) : nullptr;
        Say("GUI layer hit at the screen centre: " + Name(element));
    }

    // Sprite renderers: a sprite over a white 2 x 2 texture, one unit wide, on a new renderer tinted red.
    void ProbeSpriteRenderer()
    {
        using namespace ZorvaEngine;
        auto* texture = Keep(Tarvik::New<Texture2D>(2, 2));
        auto* white = Tarvik::Array<Color>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            (*white)[i] = Color(1, 1, 1, 1);
        texture->SetPixels(white);
        texture->Apply();
        Sprite* sprite = Keep(Sprite::Create(texture, Rect(0, 0, 2, 2), Vector2(0.5f, 0.5f), 2));
        auto* holder = Tarvik::New<GameObject>(Tarvik::String::New("ProbeSprite"));
        holder->get_transform()->set_position(Vector3(-1.5f, -2, -1));
        SpriteRenderer* renderer = holder->AddComponent<SpriteRenderer>();
        if (sprite == nullptr || renderer == nullptr)
        {
            Say("could not make the red sprite");
            return;
        }
        sprite->set_name(Tarvik::String::New("WhiteSquare"));
        renderer->set_sprite(sprite);
        renderer->set_color(Color(1, 0, 0, 1));
        Say("sprite renderer with " + Name(renderer->get_sprite()) + " at " +
            holder->get_transform()->get_position().ToString()->ToUtf8() + ", colour " +
            renderer->get_color().ToString()->ToUtf8());
    }

    void ProbeBundle()
    {
        using namespace ZorvaEngine;
        const std::string path = Application::get_streamingAssetsPath()->ToUtf8() + "/sample.bundle";
        AssetBundle* bundle = AssetBundle::LoadFromFile(Tarvik::String::New(path.c_str()));
        if (!Object::op_Implicit(bundle))
        {
            Say("could not load the sample bundle");
            return;
        }
        GameObject* prefab = bundle->LoadAsset<GameObject>(Tarvik::String::New("assets/prefabs/hero.prefab"));
        Say("loaded " + Name(prefab) + " (" + (prefab != nullptr ? prefab->GetClass()->FullName() : "nothing") +
            ") from the sample bundle");
        bundle->Unload(true);
        Say(std::string("unloaded the sample bundle: bundle ") + (Object::op_Implicit(bundle) ? "alive" : "gone") +
            ", prefab " + (Object::op_Implicit(prefab) ? "alive" : "gone"));
        CrashReportHandler::CrashReportHandler::set_logBufferSize(30);
        Say("crash reports keep the last 30 log messages");
    }

    // Scenes and operations: the active scene and the scene list, then an unload of unused assets followed to
    // its completion.
    void ProbeScenes()
    {
        using namespace ZorvaEngine::SceneManagement;
        const Scene active = SceneManager::GetActiveScene();
        Say("active scene " + SceneText(active) + ", build index " + std::to_string(active.get_buildIndex()) + ", " +
            std::to_string(active.get_rootCount()) + " roots, " + std::to_string(SceneManager::get_sceneCount()) +
            " scene(s) of " + std::to_string(SceneManager::get_sceneCountInBuildSettings()) + " in the build");
        if (ZorvaEngine::AsyncOperation* unload = ZorvaEngine::Resources::UnloadUnusedAssets())
            unload->add_completed(ZorvaEngine::AsyncOperation::CompletedHandler::FromLambda(
                [](ZorvaEngine::AsyncOperation*) { Announce("unused assets unloaded"); }));
    }

    // UI controls: a click listener on the sample screen's button.
    void ProbeButton()
    {
        using namespace ZorvaEngine;
        GameObject* found = GameObject::Find(Tarvik::String::New("Button"));
        auto* button = found != nullptr ? found->GetComponent<UI::Button>() : nullptr;
        if (!Object::op_Implicit(button))
        {
            Say("found no sample button");
            return;
        }
        button->get_onClick()->AddListener(
            Events::EventCallback::Create<Events::EventCallback>(this, &Probe::OnButtonClicked));
        Say("listens to the clicks of the sample button");
    }

    // UI text input: an end-edit listener on the sample screen's input field.
    void ProbeInputField()
    {
        using namespace ZorvaEngine;
        GameObject* found = GameObject::Find(Tarvik::String::New("InputField"));
        auto* field = found != nullptr ? found->GetComponent<UI::InputField>() : nullptr;
        if (!Object::op_Implicit(field))
        {
            Say("found no sample input field");
            return;
        }
        using Callback = Events::ZorvaEventOf<Tarvik::String*>::Callback;
        field->get_onEndEdit()->AddListener(Callback::Create<Callback>(this, &Probe::OnEditEnded));
        Say("listens to the end of edits of the sample input field");
    }

    // Text controls from code: a dropdown built by the text package's factory with the sample screen's gem as
    // its rows' check mark and its drop as the arrow, placed left of the sprite board. The sample's panel sprite
    // has an open centre, so the backgrounds and the list's mask stay plain.
    void ProbeDropdown()
    {
        using namespace ZorvaEngine;
        // The sample screen of the probe's own scene: what the probe makes goes with that scene.
        GameObject* canvas = nullptr;
        Tarvik::Array<GameObject*>* roots = get_gameObject()->get_scene().GetRootGameObjects();
        for (int32_t i = 0; roots != nullptr && i < roots->Length() && canvas == nullptr; ++i)
            if ((*roots)[i]->get_name()->ToUtf8() == "SampleUI")
                canvas = (*roots)[i];
        if (!Object::op_Implicit(canvas))
        {
            Say("found no sample screen for a dropdown");
            return;
        }
        auto spriteOf = [](const char* name) -> Sprite*
        {
            GameObject* found = GameObject::Find(Tarvik::String::New(name));
            auto* image = found != nullptr ? found->GetComponent<UI::Image>() : nullptr;
            return Object::op_Implicit(image) ? image->get_sprite() : nullptr;
        };
        Zorva::Text::RGX_ControlFactory::Resources resources;
        resources.check = spriteOf("Gem");
        resources.arrow = spriteOf("Drop");
        m_Dropdown = Zorva::Text::RGX_ControlFactory::MakeDropdown(resources);
        Zorva::Text::RGX_ControlFactory::AttachTo(m_Dropdown, canvas);
        Tarvik::Cast<RectTransform>(m_Dropdown->get_transform())->set_anchoredPosition(Vector2(-149, 46));
        using Callback = Zorva::Text::RGX_DropdownEvent::Callback;
        m_Dropdown->GetComponent<Zorva::Text::RGX_Dropdown>()->get_onValueChanged()->AddListener(
            Callback::Create<Callback>(this, &Probe::OnDropdownChanged));
        Say("built a dropdown of " + std::to_string(m_Dropdown->GetComponent<Zorva::Text::RGX_Dropdown>()
                                                        ->get_options()
                                                        ->Count()) +
            " options on the sample screen");
    }

    // Particles: a burst from the looping system, then every live particle read back.
    void ProbeParticles()
    {
        using namespace ZorvaEngine;
        GameObject* sparkles = GameObject::Find(Tarvik::String::New("Sparkles"));
        ParticleSystem* system = Object::op_Implicit(sparkles) ? sparkles->GetComponent<ParticleSystem>() : nullptr;
        if (!Object::op_Implicit(system))
            return;
        system->Emit(20);
        auto* particles = Tarvik::Array<ParticleSystem::Particle>::New(system->get_main().get_maxParticles());
        Say("emitted 20 particles from " + Name(sparkles) + ", which holds " +
            std::to_string(system->GetParticles(particles)) + " live particles");
    }

    // Text input of the text package: an end-edit listener on the sample screen's integer field.
    void ProbeDigitsField()
    {
        using namespace ZorvaEngine;
        GameObject* found = GameObject::Find(Tarvik::String::New("DigitsField"));
        auto* field = found != nullptr ? found->GetComponent<Zorva::Text::RGX_InputField>() : nullptr;
        if (!Object::op_Implicit(field))
        {
            Say("found no sample digits field");
            return;
        }
        using Callback = Events::ZorvaEventOf<Tarvik::String*>::Callback;
        field->get_onEndEdit()->AddListener(Callback::Create<Callback>(this, &Probe::OnDigitsEditEnded));
        Say("listens to the end of edits of the digits field");
    }

    // Events: the serialised event whose persistent listener "level0" stores (this probe, OnRelayed, 42).
    void ProbeEvents()
    {
        if (relayed == nullptr)
        {
            Say("has no event to raise");
            return;
        }
        Say("raising an event with " + std::to_string(relayed->GetPersistentEventCount()) + " stored listener(s)");
        relayed->Invoke();
    }

    static std::string SceneText(ZorvaEngine::SceneManagement::Scene scene)
    {
        Tarvik::String* name = scene.get_name();
        return "\"" + (name != nullptr ? name->ToUtf8() : std::string("none")) + "\"";
    }

public:
    // Coroutines: three waits of half a second, one line after each.
    Tarvik::Enumerator Ticks()
    {
        for (int32_t tick = 1; tick <= 3; ++tick)
        {
            co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(0.5f);
            Say("tick " + std::to_string(tick) + " after WaitForSeconds(0.5)");
        }
    }

    ZorvaEngine::Events::ZorvaEvent* relayed = Tarvik::New<ZorvaEngine::Events::ZorvaEvent>();
    // The areas probed, comma-separated ("scenes,input"); every area when empty.
    Tarvik::String* areas = nullptr;

private:
    ZorvaEngine::SceneManagement::SceneManager::SceneLoadedHandler* m_Loaded = nullptr;
    ZorvaEngine::SceneManagement::SceneManager::ActiveSceneChangedHandler* m_ActiveChanged = nullptr;
    ZorvaEngine::SceneManagement::SceneManager::SceneUnloadedHandler* m_Unloaded = nullptr;
    ZorvaEngine::U2D::SpriteAtlasManager::AtlasRequested* m_AtlasRequested = nullptr;
    Tarvik::List<ZorvaEngine::Object*>* m_Made = nullptr;
    int32_t m_ButtonClicks = 0;
    ZorvaEngine::GameObject* m_Dropdown = nullptr;
    ZorvaEngine::GameObject* original = nullptr;
    ZorvaEngine::GameObject* copy = nullptr;

    bool Runs(const char* area) const
    {
        if (areas == nullptr || areas->Length() == 0)
            return true;
        const std::string listed = "," + areas->ToUtf8() + ",";
        return listed.find("," + std::string(area) + ",") != std::string::npos;
    }

    void Say(const std::string& text)
    {
        ZorvaEngine::DebugLogHandler::Internal_Log(ZorvaEngine::LogType::Log, ZorvaEngine::LogOption::None,
                                                   Tarvik::String::New(("Probe: " + text).c_str()), this);
    }
    // An asset the probe made, destroyed with the probe.
    template <class T> T* Keep(T* made)
    {
        if (m_Made == nullptr)
            m_Made = Tarvik::New<Tarvik::List<ZorvaEngine::Object*>>();
        if (made != nullptr)
            m_Made->Add(made);
        return made;
    }

    // For listeners that hold no probe.
    static void Announce(const std::string& text)
    {
        ZorvaEngine::DebugLogHandler::Internal_Log(ZorvaEngine::LogType::Log, ZorvaEngine::LogOption::None,
                                                   Tarvik::String::New(("Probe: " + text).c_str()), nullptr);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::ProbeMark, "SampleScripts.dll", "Sample", "ProbeMark") {}
TARVIK_REGISTER(Sample::Probe, "SampleScripts.dll", "Sample", "Probe")
{
    r.Field("relayed", &Sample::Probe::relayed);
    r.Field("areas", &Sample::Probe::areas);
    r.Method("Awake", &Sample::Probe::Awake);
    r.Method("Start", &Sample::Probe::Start);
    r.Method("Update", &Sample::Probe::Update);
    r.Method("OnDestroy", &Sample::Probe::OnDestroy);
    r.Method("Ticks", &Sample::Probe::Ticks);
    r.Method("OnRelayed", &Sample::Probe::OnRelayed);
    r.Method("OnButtonClicked", &Sample::Probe::OnButtonClicked);
    r.Method("OnEditEnded", &Sample::Probe::OnEditEnded);
    r.Method("OnDropdownChanged", &Sample::Probe::OnDropdownChanged);
}
