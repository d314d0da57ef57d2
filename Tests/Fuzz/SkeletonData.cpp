// Fuzzes the skeleton kit's readers the whole way a skeleton component takes them: the input is a skeleton
// JSON text and an atlas text (split at the first NUL byte; without one the atlas is the sample's), read into
// skeleton data, then a skeleton is built and put in every skin, each animation is played on a track (looping
// and not, crossfaded from the last), stepped, applied and posed, and the mesh is built in both sub-mesh modes.
// An empty corpus folder is seeded with the sample rig.

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"
#include "Platform/Kits/Skeleton/SkeletonMesh.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonTestRig.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Fuzz/FuzzCorpus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    Tarvik::InitializeRuntime();
    const std::string folder = fuzzcorpus::Folder(*argc, *argv);
    if (!folder.empty() && fuzzcorpus::IsEmptyFolder(folder))
    {
        const std::string seed = std::string(skeletontest::kJson) + '\0' + skeletontest::kAtlas;
        if (std::FILE* file = std::fopen((folder + "/rig").c_str(), "wb"))
        {
            std::fwrite(seed.data(), 1, seed.size(), file);
            std::fclose(file);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using namespace Zorva::Kits::Skeletons;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view json = input.substr(0, split);
    const std::string_view atlas = split == std::string_view::npos ? std::string_view(skeletontest::kAtlas)
                                                                    : input.substr(split + 1);
    std::string error;
    const LoadedSkeleton loaded = LoadSkeleton(json, atlas, nullptr, 1, error);
    if (loaded.data == nullptr)
    {
        if (error.empty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    try
    {
        auto* skeleton = Tarvik::New<Skeleton>(loaded.data);
        auto* state = Tarvik::New<AnimationState>(loaded.data);
        auto* builder = Tarvik::New<SkeletonMeshBuilder>();
        state->set_DefaultMix(0.2f);
        for (Skin* skin : loaded.data->skins)
        {
            skeleton->SetSkin(skin);
            skeleton->SetSlotsToSetupPose();
        }
        int32_t track = 0;
        for (Animation* animation : loaded.data->animations)
        {
            state->SetAnimation(track % 2, animation, (track & 2) != 0);
            ++track;
            state->Update(0.3f);
            state->Apply(skeleton);
            skeleton->UpdateWorldTransform();
        }
        state->Update(5.0f);
        state->Apply(skeleton);
        skeleton->UpdateWorldTransform();
        builder->Build(skeleton, false);
        builder->Build(skeleton, true);
        builder->Materials();
    }
    catch (const Tarvik::ThrownException&)
    {
        // Data that was accepted must play: no script exception may come out of it.
        __builtin_trap();
    }
    return 0;
}
