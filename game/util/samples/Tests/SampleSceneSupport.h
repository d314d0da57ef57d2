#pragma once
// The skeleton samples' scenes on Mesa: the sample hero (content/player/skeletons/hero.*, a body, a gun on the
// hand, eyes and a muzzle flash cut from five flat colours) as a data asset drawn with the default sprite
// material, script images of the game and its kits, the input manager fed by the test, and engine frames on a
// fake clock that run start messages, updates, coroutines and late updates as the player loop does. One unit
// is 32 pixels under the fixture's camera, the origin at pixel (32, 32).

#include "game/Tests/SceneCleanup.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Skeleton/ReferenceAssets.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/KeyCode.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MaterialPropertyBlock.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/Physics/RaycastHit.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"
#include "ScriptAPI/UI/Canvas.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/GC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace samplestest
{
using shaderdraw::Pixel;
using namespace Zorva::Kits::Skeletons;

const Pixel kBlack = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kYellow = {255, 255, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};

inline Tarvik::String* S(const char* text)
{
    return Tarvik::String::New(text);
}

inline std::string ReadHeroFile(const char* extension)
{
    std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/content/player/skeletons/hero." + extension, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SampleSceneTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Skeleton Sample Tests Domain",
            std::initializer_list<const char*>{Zorva::Kits::kImage, Game::kGameImage, ZorvaEngine::kUIModuleImage,
                                               Zorva::Text::kTextImage, ZorvaEngine::kAudioModuleImage,
                                               ZorvaEngine::kParticleSystemModuleImage,
                                               ZorvaEngine::kAnimationModuleImage, ZorvaEngine::kPhysicsModuleImage,
                                               ZorvaEngine::kPhysics2DModuleImage});
        m_Cleanup.emplace();
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        Now() = 100.0;
        TimeManager::SetRealTimeSource(&FakeNow);
        CreateVirtualFileSystem();
        CreateAsyncReadManager();
        m_Audio = CreateTestAudioManager();
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Time->SetMaximumDeltaTime(2.0f);
        m_Calls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, m_Calls);
        m_Time->ResetTime(true);
        // Past the reset's held frame: frame times follow the clock from here.
        Advance(0.1);
        Advance(0.1);
        m_Shader = LoadPlayerDataShader("Sprites-Default.shader");
        ASSERT_NE(nullptr, m_Shader);
    }
    void TearDown() override
    {
        TriggerEndOfFrameCallbacks();
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        m_Cleanup->DestroyNew();
        GetRendererScene().ApplyPendingChanges();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = ::Object::IDToPointer(*it))
                DestroyObjectHighLevel(object);
        m_Made.clear();
        for (int i = 0; i < 2; ++i)
        {
            Tarvik::GC::Collect();
            Tarvik::GC::RunPendingFinalizers();
        }
        SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectAndUnregister(m_Calls);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        DestroyObjectHighLevel(m_Audio);
        m_Audio = nullptr;
        DestroyAsyncReadManager();
        DestroyVirtualFileSystem();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }

    template <class T> static T* ScriptOf(::Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    void Keep(Tarvik::Object* scriptObject)
    {
        if (auto* engineObject = Tarvik::As<ZorvaEngine::Object>(scriptObject))
            if (auto* native = static_cast<::Object*>(engineObject->GetCachedPtr()))
                m_Made.push_back(native->GetInstanceID());
    }
    void Keep(::Object* native) { m_Made.push_back(native->GetInstanceID()); }

    // The hero's page (named "hero", as the atlas's page file is without its extension), point-sampled.
    ZorvaEngine::Texture2D* HeroPage()
    {
        const std::string png = ReadHeroFile("png");
        Texture2D* page = CreateObjectFromCode<Texture2D>();
        Keep(page);
        page->SetName("hero");
        EXPECT_TRUE(LoadImageIntoTexture(*page, png.data(), png.size(), false));
        page->SetFilterMode(0);
        return ScriptOf<ZorvaEngine::Texture2D>(*page);
    }
    ZorvaEngine::TextAsset* Text(const char* name, const std::string& text)
    {
        ::TextAsset* asset = CreateObjectFromCode<::TextAsset>();
        Keep(asset);
        asset->SetName(name);
        asset->SetScript(core::string(text.c_str(), text.size()));
        return ScriptOf<ZorvaEngine::TextAsset>(*asset);
    }
    ZorvaEngine::Material* SpriteMaterial(ZorvaEngine::Texture* texture)
    {
        Material* native = Material::CreateMaterial(m_Shader, 0);
        Keep(native);
        auto* material = ScriptOf<ZorvaEngine::Material>(*native);
        material->set_mainTexture(texture);
        return material;
    }
    // A texture of one colour, for materials drawn in place of the page's.
    ZorvaEngine::Texture2D* SolidTexture(ColorRGBA32 colour)
    {
        Texture2D* texture = PatternTexture([colour](int, int) { return colour; });
        return ScriptOf<ZorvaEngine::Texture2D>(*texture);
    }
    // The hero's data asset at 0.01 units per file unit (read once, shared by the test's skeletons).
    SkeletonDataAsset* Hero()
    {
        if (m_Hero == nullptr)
            m_Hero = SkeletonAsset("hero", ReadHeroFile("json"));
        return m_Hero;
    }
    // A data asset over other skeleton text on the hero's atlas and page, at the hero's scale.
    SkeletonDataAsset* SkeletonAsset(const char* name, const std::string& json)
    {
        if (m_HeroMaterial == nullptr)
            m_HeroMaterial = SpriteMaterial(HeroPage());
        auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<SkeletonDataAsset>();
        Keep(asset);
        asset->set_name(S((std::string(name) + "_SkeletonData").c_str()));
        asset->skeletonJSON = Text((std::string(name) + ".json").c_str(), json);
        asset->atlasText = Text("hero.atlas", ReadHeroFile("atlas"));
        asset->materials = Tarvik::Array<ZorvaEngine::Material*>::New(1);
        (*asset->materials)[0] = m_HeroMaterial;
        asset->scale = 0.01f;
        EXPECT_NE(nullptr, asset->GetSkeletonData(false));
        return asset;
    }
    AnimationReferenceAsset* Animation(const char* name)
    {
        AnimationReferenceAsset* reference = AnimationReferenceAsset::Make(Hero(), name);
        Keep(reference);
        EXPECT_NE(nullptr, reference->get_Animation()) << name;
        return reference;
    }
    // A hero (or a skeleton of that asset) in the scene at the position, with its mesh renderer.
    SkeletonAnimation* HeroObject(const char* name, ZorvaEngine::Vector3 position = ZorvaEngine::Vector3(0, 0, 0),
                                  SkeletonDataAsset* asset = nullptr)
    {
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(S(name));
        go->get_transform()->set_position(position);
        go->AddComponent<ZorvaEngine::MeshFilter>();
        go->AddComponent<ZorvaEngine::MeshRenderer>();
        auto* hero = go->AddComponent<SkeletonAnimation>();
        hero->skeletonDataAsset = asset != nullptr ? asset : Hero();
        hero->Initialize(false);
        EXPECT_TRUE(hero->get_IsValid());
        return hero;
    }
    // An audio source looping a short tone on the capture, so that a play shows until the test stops it.
    ZorvaEngine::AudioSource* Speaker(ZorvaEngine::GameObject* go)
    {
        auto* source = go->AddComponent<ZorvaEngine::AudioSource>();
        source->set_clip(ScriptOf<ZorvaEngine::AudioClip>(SpeakerClip()));
        source->set_loop(true);
        return source;
    }
    ::AudioClip& SpeakerClip()
    {
        if (m_SpeakerClip != nullptr)
            return *m_SpeakerClip;
        const std::vector<uint8_t> bank = audiotest::ToneBank(FMOD::kSoundBankCodecPCM, 440.0, 0.1f);
        const std::string path = m_AudioFolder.Path("speaker.resource");
        audiotest::WriteResource(path, bank);
        m_SpeakerClip = CreateObjectFromCode<::AudioClip>();
        Keep(m_SpeakerClip);
        m_SpeakerClip->SetSettings(audiotest::ResourceClipSettings(path, bank.size(), 0.1f));
        return *m_SpeakerClip;
    }
    // Whether the source played since the last look (it is stopped again).
    static bool Played(ZorvaEngine::AudioSource* source)
    {
        const bool playing = source->get_isPlaying();
        source->Stop();
        return playing;
    }

    static double& Now()
    {
        static double s_Now = 100.0;
        return s_Now;
    }
    static double FakeNow() { return Now(); }
    void Advance(double seconds)
    {
        Now() += seconds;
        m_Time->Update();
        while (m_Time->StepFixedTime())
            FixedStep();
    }
    // What runs in each fixed step of a frame (physics, for the tests that step it).
    virtual void FixedStep() {}
    // What runs after the updates and their coroutines (the Animators, for the tests that run them).
    virtual void AnimatorRows() {}
    // Keys held (true) or let go for the next frames; a key going down reads as pressed in the next frame.
    void Key(ZorvaEngine::KeyCode key, bool down) { m_Input->SetKeyState(int32_t(key), down); }
    // One player frame of the seconds: input axes, start messages and updates, coroutines, the Animators' rows,
    // late updates, then the end of the frame, which forgets what was pressed in it.
    void Frame(double seconds = 1.0 / 60.0)
    {
        Advance(seconds);
        m_Input->ProcessInput();
        m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
        GetBehaviourManager().Update();
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        AnimatorRows();
        GetLateBehaviourManager().Update();
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
        TriggerEndOfFrameCallbacks();
        m_Input->EndFrame();
    }
    void Frames(int count, double seconds = 1.0 / 60.0)
    {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }
    // The colour the renderer's property block holds under the name; false when it holds none.
    static bool BlockColour(ZorvaEngine::Renderer* renderer, const char* name, ColorRGBAf& colour)
    {
        auto* block = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
        renderer->GetPropertyBlock(block);
        const auto* sheet = static_cast<const ShaderPropertySheet*>(block->m_Ptr);
        const int32_t index = sheet == nullptr ? -1 : sheet->FindPropertyIndex(GetPropertyID(name), kShaderPropVector);
        if (index < 0)
            return false;
        float value[4];
        sheet->GetVector(index, value);
        colour = ColorRGBAf(value[0], value[1], value[2], value[3]);
        return true;
    }
    // The pixel at a point of the world, under the fixture's camera.
    static Pixel PixelAt(const std::vector<Pixel>& pixels, float x, float y)
    {
        return At(pixels, int(32 + 32 * x), int(32 + 32 * y));
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    AudioCaptureScope m_AudioCapture;
    AudioManager* m_Audio = nullptr;
    TemporaryFolder m_AudioFolder;
    ::AudioClip* m_SpeakerClip = nullptr;
    std::optional<gametest::SceneCleanup> m_Cleanup;
    InputManager* m_Input = nullptr;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Shader* m_Shader = nullptr;
    std::vector<InstanceID> m_Made;
    SkeletonDataAsset* m_Hero = nullptr;
    ZorvaEngine::Material* m_HeroMaterial = nullptr;
};
} // namespace samplestest
