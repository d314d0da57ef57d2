// Fuzzes the skeleton files a game loads at run time, the whole way the run-time loader takes them: the input
// is a skeleton JSON text and an atlas text (split at the first NUL byte; without one the atlas is the sample
// hero's) as text assets; a run-time atlas asset is made over them with the hero's page as a texture named
// "hero", then a run-time data asset over that; a skeleton spawned from it is put in every skin, plays every
// animation on two tracks (queued, crossfaded and faded out by the empty animation) for one frame each and
// builds its mesh; then everything is destroyed. A file that is refused is refused with exactly one error.
// An empty corpus folder is seeded with the sample hero.

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Skeleton/AtlasAsset.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "ScriptAPI/Core/Texture.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
int s_Errors = 0;

bool CountErrors(LogType type, const char*, va_list)
{
    if (type == kLogTypeError || type == kLogTypeException)
        ++s_Errors;
    return false;
}

std::string ReadHero(const char* extension)
{
    std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/content/player/skeletons/hero." + extension, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

template <class T> T* ScriptOf(::Object& native)
{
    return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
}

ZorvaEngine::TextAsset* NewText(const char* name, std::string_view text)
{
    ::TextAsset* asset = CreateObjectFromCode<::TextAsset>();
    asset->SetName(name);
    asset->SetScript(core::string(text.data(), text.size()));
    return ScriptOf<ZorvaEngine::TextAsset>(*asset);
}

void Destroy(Tarvik::Object* object)
{
    if (auto* engineObject = Tarvik::As<ZorvaEngine::Object>(object))
        if (!Tarvik::IsNullOrDestroyed(engineObject))
            ZorvaEngine::Object::DestroyImmediate(engineObject);
}

std::string s_HeroAtlas;
Tarvik::Array<ZorvaEngine::Texture2D*>* s_Pages = nullptr;
ZorvaEngine::Material* s_Source = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpScriptFields("Skeleton Runtime Files Fuzz Domain", Zorva::Kits::kImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&CountErrors);
    s_HeroAtlas = ReadHero("atlas");
    ::Texture2D* page = CreateObjectFromCode<::Texture2D>();
    page->SetName("hero");
    if (!page->InitTexture(40, 8, 4, 0))
        std::abort();
    s_Pages = Tarvik::Array<ZorvaEngine::Texture2D*>::New(1);
    (*s_Pages)[0] = ScriptOf<ZorvaEngine::Texture2D>(*page);
    Tarvik::NewStrongHandle(s_Pages);
    // A material on the error shader: the loader only copies it, nothing draws.
    s_Source = Tarvik::New<ZorvaEngine::Material>(Tarvik::String::New(""));
    Tarvik::NewStrongHandle(s_Source);
    const std::string folder = fuzzcorpus::Folder(*argc, *argv);
    if (!folder.empty() && fuzzcorpus::IsEmptyFolder(folder))
    {
        const std::string seed = ReadHero("json") + '\0' + s_HeroAtlas;
        if (std::FILE* file = std::fopen((folder + "/hero").c_str(), "wb"))
        {
            std::fwrite(seed.data(), 1, seed.size(), file);
            std::fclose(file);
        }
    }
    s_Errors = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using namespace Zorva::Kits::Skeletons;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view json = input.substr(0, split);
    const std::string_view atlas = split == std::string_view::npos ? std::string_view(s_HeroAtlas) : input.substr(split + 1);
    s_Errors = 0;
    ZorvaEngine::TextAsset* jsonText = NewText("fuzz", json);
    ZorvaEngine::TextAsset* atlasText = NewText("fuzz.atlas", atlas);
    AtlasAsset* atlasAsset = AtlasAsset::CreateRuntimeInstance(atlasText, s_Pages, s_Source, true);
    SkeletonDataAsset* dataAsset =
        atlasAsset != nullptr ? SkeletonDataAsset::CreateRuntimeInstance(jsonText, atlasAsset, true, 0.01f) : nullptr;
    const bool refused = dataAsset == nullptr || dataAsset->GetSkeletonData(true) == nullptr;
    if (refused != (s_Errors == 1) || s_Errors > 1)
    {
        std::fprintf(stderr, "refused: %d, errors logged: %d\n", int(refused), s_Errors);
        __builtin_trap(); // a refusal says why, once; a file read says nothing
    }
    if (!refused)
    {
        try
        {
            SkeletonAnimation* spawned = SkeletonAnimation::NewSkeletonAnimationGameObject(dataAsset);
            Skeleton* skeleton = spawned->get_Skeleton();
            AnimationState* state = spawned->get_AnimationState();
            state->set_DefaultMix(0.1f);
            for (Skin* skin : skeleton->data->skins)
            {
                skeleton->SetSkin(skin);
                skeleton->SetSlotsToSetupPose();
            }
            int32_t track = 0;
            for (Animation* animation : skeleton->data->animations)
            {
                state->SetAnimation(track % 2, animation, (track & 2) != 0);
                state->AddAnimation(track % 2, animation, false, 0.05f);
                state->AddEmptyAnimation(track % 2, 0.1f, 0);
                ++track;
                spawned->AdvanceAndApply(1.0f / 30);
                spawned->BuildMesh();
            }
            spawned->AdvanceAndApply(3);
            spawned->BuildMesh();
            Destroy(spawned->get_gameObject());
        }
        catch (const Tarvik::ThrownException&)
        {
            __builtin_trap(); // data that read must play
        }
    }
    if (atlasAsset != nullptr && atlasAsset->get_Materials() != nullptr)
        for (int32_t i = 0; i < atlasAsset->get_Materials()->Length(); ++i)
            Destroy((*atlasAsset->get_Materials())[i]);
    Destroy(dataAsset);
    Destroy(atlasAsset);
    Destroy(jsonText);
    Destroy(atlasText);
    static int s_Runs = 0;
    if (++s_Runs % 256 == 0)
        Tarvik::GC::Collect();
    return 0;
}
