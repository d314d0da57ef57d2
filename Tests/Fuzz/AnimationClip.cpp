// Fuzzes animation clips the way the player takes them. Byte 0 holds the options; the rest is a clip's stored
// bytes, read by the fast reader (bit 0 clear) or the tolerant one (bit 0 set) against the clip's stored tree
// of the current class version, or with bit 1 of version 4 (whose motion curves become root curves). The clip
// is awoken, its data block built when it has none, sampled at 16 times over its range, and its events fired
// over the same steps, forward and back, on a game object whose script has receivers of every parameter
// kind; then it is destroyed. With an empty corpus folder the target seeds it with the data builder's clips.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/kestrane/clip/Clip.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/AnimationClipSource.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cmath>
#include <fstream>
#include <string>

namespace clipassetfuzz
{
constexpr const char* kImage = "AnimationClipFuzz.dll";

enum class Side : int32_t
{
    Left,
    Right,
};

// Receives events of every parameter kind and does something with each argument.
class Receiver : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Receiver, ZorvaEngine::MonoBehaviour)
public:
    void OnStep() { ++calls; }
    void OnBounce(float value) { total += value; }
    void OnInt(int32_t value) { calls += value & 1; }
    void OnText(Tarvik::String* text) { calls += text != nullptr ? (int32_t)text->ToUtf8().size() : 0; }
    void OnSide(Side side) { calls += side == Side::Right ? 1 : 0; }
    void OnObject(ZorvaEngine::Object* object) { calls += object != nullptr ? 1 : 0; }
    void OnTwo(float, int32_t) { ++calls; }
    int32_t calls = 0;
    float total = 0;
};
} // namespace clipassetfuzz

TARVIK_DECLARE_ENUM(clipassetfuzz::Side)
TARVIK_REGISTER_ENUM(clipassetfuzz::Side, clipassetfuzz::kImage, "Fuzz", "Side");
TARVIK_REGISTER(clipassetfuzz::Receiver, clipassetfuzz::kImage, "Fuzz", "Receiver")
{
    using clipassetfuzz::Receiver;
    r.Method("OnStep", &Receiver::OnStep);
    r.Method("OnBounce", &Receiver::OnBounce);
    r.Method("OnInt", &Receiver::OnInt);
    r.Method("OnText", &Receiver::OnText);
    r.Method("OnSide", &Receiver::OnSide);
    r.Method("OnObject", &Receiver::OnObject);
    r.Method("OnTwo", &Receiver::OnTwo);
}

namespace
{
namespace clipassetrun
{
TypeTree* s_Trees[2] = {};
GameObject* s_Target = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

AnimationClip* ProduceClip()
{
    return static_cast<AnimationClip*>(Object::Produce(TypeOf<AnimationClip>(), TypeOf<AnimationClip>(),
                                                       kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

dynamic_array<uint8_t> WriteClip(AnimationClip& clip)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(cache);
    clip.Transfer(write);
    write.GetCachedWriter().FinishWriting();
    return bytes;
}

void WriteSeeds(const std::string& folder)
{
    std::vector<AnimationClip*> clips = MakeSampleClips();
    for (size_t i = 0; i < clips.size(); ++i)
    {
        const dynamic_array<uint8_t> bytes = WriteClip(*clips[i]);
        for (uint8_t options : {0, 1})
        {
            std::ofstream out(folder + "/clip" + std::to_string(i) + "-" + std::to_string(options) + ".bytes",
                              std::ios::binary);
            out.put((char)options);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        DestroyObjectHighLevel(clips[i]);
    }
}

void Sample(const AnimationClip& clip, std::pair<float, float> range)
{
    kestrane::ClipMuscleConstant* block = clip.GetMuscleClip();
    if (block == nullptr || block->m_Clip.IsNull())
        return;
    const kestrane::Clip& data = *block->m_Clip;
    kestrane::memory::ChainedAllocator allocator(4096, kMemAnimation);
    kestrane::ClipCache* cache = kestrane::CreateClipCache(data, allocator);
    kestrane::ClipOutputBuffer* output = kestrane::CreateClipOutputBuffer(data, allocator);
    if (cache == nullptr || output == nullptr)
        return;
    volatile float sink = 0.0f;
    const uint32_t count = kestrane::ClipCurveCount(data);
    for (int i = 0; i < 16; ++i)
    {
        const float t = range.first + (range.second - range.first) * (float)i / 15.0f;
        kestrane::EvaluateClip(data, *cache, t, *output);
        for (uint32_t c = 0; c < count; ++c)
            sink = sink + output->values[c];
    }
}

void FireEvents(AnimationClip& clip, std::pair<float, float> range)
{
    Transform& target = *s_Target->QueryComponent<Transform>();
    AnimationEventFiring firing;
    float previous = range.first;
    for (int i = 1; i < 16; ++i)
    {
        const float t = range.first + (range.second - range.first) * (float)i / 15.0f;
        firing.previousTime = previous;
        firing.time = t;
        firing.speed = 1.0f;
        clip.FireAnimationEvents(firing, target);
        previous = t;
    }
    firing.previousTime = range.second;
    firing.time = range.first;
    firing.speed = -1.0f;
    clip.FireAnimationEvents(firing, target);
}
} // namespace clipassetrun
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace clipassetrun;
    using clipassetfuzz::kImage;
    BringUpScriptFields("Animation Clip Fuzz Domain", kImage, true);
    SetConsoleLogCallback(&Quiet);

    // The stored trees: of the clip as it is now, and the same tree as version 4 wrote it.
    AnimationClip* prototype = ProduceClip();
    for (int i = 0; i < 2; ++i)
    {
        s_Trees[i] = new TypeTree(kMemTempAlloc);
        TypeTreeBuilder builder(*s_Trees[i], 0);
        builder.BeginTransfer("Base", "AnimationClip", nullptr, kNoTransferFlags);
        prototype->Transfer(builder);
        builder.EndTransfer();
    }
    s_Trees[1]->Nodes()[s_Trees[1]->Root().GetIndex()].m_Version = 4;
    DestroyObjectHighLevel(prototype);

    s_Target = &CreateGameObject("Receiver", "Transform", nullptr);
    ScriptingClassPtr klass = ScriptingClassLookup(kImage, "Fuzz", "Receiver");
    if (klass == nullptr || CreateMonoScriptForClass(klass) == nullptr ||
        AddComponent(*s_Target, TypeOf<MonoBehaviour>(), klass, nullptr) == nullptr)
        std::abort();

    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace clipassetrun;
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    MemoryCacheReader cache(bytes);
    AnimationClip* clip = ProduceClip();
    if ((options & 1) != 0)
    {
        SafeBinaryRead read;
        read.InitSafeRead(cache, 0, bytes.size(), s_Trees[(options >> 1) & 1]->Root());
        if (read.BeginTransfer("Base", "AnimationClip", nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
        {
            clip->Transfer(read);
            read.EndTransfer();
        }
        read.GetCachedReader().End();
    }
    else
    {
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, bytes.size());
        clip->Transfer(read);
        read.GetCachedReader().End();
    }
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    clip->EnsureMuscleClip();
    const std::pair<float, float> range = clip->GetRange();
    Sample(*clip, range);
    FireEvents(*clip, range);
    DestroyObjectHighLevel(clip);
    return 0;
}
