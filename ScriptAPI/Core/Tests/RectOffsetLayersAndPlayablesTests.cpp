// Rect offsets owned or viewed by scripts, layer and sorting-layer lookups, playable handles and the playable
// asset's engine entry points, and the core types that cannot cross into native layouts.
#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Export/Misc/RectOffsetBindings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/LayerMask.h"
#include "ScriptAPI/Core/PlayableAsset.h"
#include "ScriptAPI/Core/RectOffset.h"
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "Tests/Support/TagManagerInSlot.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Marshal.h"
#include "Tarvik/Registration.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace ZorvaEngine;
using ZorvaEngine::Playables::PlayableAsset;
using ZorvaEngine::Playables::PlayableBehaviour;
using ZorvaEngine::Playables::PlayableBinding;
using ScriptPlayableGraph = ZorvaEngine::Playables::PlayableGraph;
using ZorvaEngine::Playables::PlayableHandle;
using PlayableOutputValue = ZorvaEngine::Playables::PlayableOutput;
using ZorvaEngine::Playables::PlayableOutputHandle;
using ScriptPlayable = ZorvaEngine::Playables::Playable;
using ScriptRectOffset = ZorvaEngine::RectOffset;
using Tarvik::Marshal;

namespace PlayablesScriptTests
{
// An asset that counts the playables it makes and hands out one fixed handle.
class CountingAsset : public PlayableAsset
{
    TARVIK_CLASS(CountingAsset, PlayableAsset)

public:
    // Keeps the graph and owner it was given, so a test can check what the engine's call passed
    // on, and wraps the fixed handle as its answer.
    ScriptPlayable MakePlayable(ScriptPlayableGraph graph, ZorvaEngine::GameObject* owner) override
    {
        ++made;
        seenGraph = graph;
        seenOwner = owner;
        return ScriptPlayable(made_handle);
    }

    int32_t made = 0;
    ScriptPlayableGraph seenGraph{};
    ZorvaEngine::GameObject* seenOwner = nullptr;
    // Shared by TimedAsset as well. A test assigns it before asking for a playable; until then it
    // is the null handle.
    static PlayableHandle made_handle;
};
PlayableHandle CountingAsset::made_handle{};

class TimedAsset final : public CountingAsset
{
    TARVIK_CLASS(TimedAsset, CountingAsset)

public:
    // A finite value, unlike the infinite default that CountingAsset keeps, so a result of 12.5
    // proves that the override was reached.
    double get_duration() override { return 12.5; }
};

// Has one value field and one reference field, so a copy shows how each kind is treated.
class Blend final : public PlayableBehaviour
{
    TARVIK_CLASS(Blend, PlayableBehaviour)

public:
    float weight = 0.0f;
    Tarvik::String* label = nullptr;
};

// A structure that holds a binding: the short form names its own field.
struct BindingHolder
{
    TARVIK_STRUCT(BindingHolder)
    int32_t index;
    // Marshalling stops at this field. The error for the holder names it but leaves out the reason
    // that the error for PlayableBinding itself gives.
    PlayableBinding binding;
};
} // namespace PlayablesScriptTests

using namespace PlayablesScriptTests;

TARVIK_REGISTER(PlayablesScriptTests::CountingAsset, scriptlogging::kTestImage, "Tests", "CountingAsset")
{
    r.Method("MakePlayable", &CountingAsset::MakePlayable);
}
TARVIK_REGISTER(PlayablesScriptTests::TimedAsset, scriptlogging::kTestImage, "Tests", "TimedAsset")
{
    r.Method("get_duration", &TimedAsset::get_duration);
}
TARVIK_REGISTER(PlayablesScriptTests::Blend, scriptlogging::kTestImage, "Tests", "Blend")
{
    r.Field("weight", &Blend::weight);
    r.Field("label", &Blend::label);
}
TARVIK_REGISTER(PlayablesScriptTests::BindingHolder, scriptlogging::kTestImage, "Tests", "BindingHolder")
{
    r.Field("index", &BindingHolder::index);
    r.Field("binding", &BindingHolder::binding);
}

namespace
{
// Holds plain string copies, so a test can compare them after the handler has ended without
// keeping the script exception alive.
struct RaisedException
{
    std::string className;
    std::string message;
    std::string paramName;
};

// The script exception a call raises (empty class name when it raises none).
RaisedException RaisedExceptionOf(const std::function<void()>& call)
{
    // Only script exceptions are turned into a result; a C++ exception of another kind passes
    // through to the caller.
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        Tarvik::Exception* exception = e.Get();
        RaisedException raised{exception->GetClass()->Name(), "", ""};
        // Argument exceptions are read through their parameter name and their raw message field.
        // Either can be null, which becomes an empty string here.
        if (auto* argument = Tarvik::As<Tarvik::ArgumentException>(exception))
        {
            raised.paramName = argument->GetParamName() == nullptr ? "" : argument->GetParamName()->ToUtf8();
            raised.message = argument->m_message == nullptr ? "" : argument->m_message->ToUtf8();
        }
        else
            raised.message = exception->GetMessage()->ToUtf8();
        return raised;
    }
    return {};
}

// Counts the live blocks of the default allocator. Other engine code can hold blocks there too, so
// tests compare it with an earlier reading and not with a fixed number.
size_t DefaultLabelAllocations()
{
    return GetMemoryManager().GetAllocator(kMemDefault)->GetAllocationCount();
}

class PlayablesAndLayersTest : public scriptlogging::ScriptLoggingTest
{
protected:
    void TearDown() override
    {
        // The query is a global hook that one test installs; left in place it would answer for the
        // tests that follow.
        SetPlayableScriptClassQuery(nullptr);
        // Looks the assets up by ID because a test may already have destroyed some of them. The
        // lookup then gives null and the asset is skipped, where a stored pointer would dangle.
        for (InstanceID id : m_Made)
            if (::Object* made = ::Object::IDToPointer(id))
                DestroyObjectHighLevel(made);
        m_Made.clear();
        scriptlogging::ScriptLoggingTest::TearDown();
    }

    template <class T> T* NewAsset()
    {
        T* asset = ScriptableObject::CreateInstance<T>();
        EXPECT_NE(nullptr, asset);
        // Records the native object's ID while the script object still points to it; after a
        // destroy that link is gone.
        m_Made.push_back(static_cast<::Object*>(asset->GetCachedPtr())->GetInstanceID());
        return asset;
    }

    std::vector<InstanceID> m_Made;
};

} // namespace

TEST_F(PlayablesAndLayersTest, RectOffsetsReadWriteAndShrinkThroughTheirBlock)
{
    struct Case
    {
        const char* name;
        std::function<void(ScriptRectOffset*)> check;
    };
    const Case cases[] = {
        {"margins (1, 2, 3, 4): sums and text in the order left, right, top, bottom",
         [](ScriptRectOffset* offset)
         {
             // 1 + 2 = 3 across and 3 + 4 = 7 down.
             EXPECT_EQ(3, offset->get_horizontal());
             EXPECT_EQ(7, offset->get_vertical());
             EXPECT_EQ("RectOffset (l:1 r:2 t:3 b:4)", offset->ToString()->ToUtf8());
         }},
        {"Remove of (10, 20, 100, 50) gives (11, 23, 97, 43)",
         [](ScriptRectOffset* offset)
         {
             Rect removed = offset->Remove(Rect(10.0f, 20.0f, 100.0f, 50.0f));
             // The origin moves by left and top: 10 + 1 and 20 + 3. The size loses both margins of
             // its axis: 100 - 1 - 2 = 97 and 50 - 3 - 4 = 43.
             EXPECT_EQ(11.0f, removed.m_XMin);
             EXPECT_EQ(23.0f, removed.m_YMin);
             EXPECT_EQ(97.0f, removed.m_Width);
             EXPECT_EQ(43.0f, removed.m_Height);
         }},
        {"a rectangle smaller than the margins keeps its negative size",
         [](ScriptRectOffset* offset)
         {
             Rect removed = offset->Remove(Rect(0.0f, 0.0f, 2.0f, 1.0f));
             // 2 - 3 = -1 and 1 - 7 = -6; the size is not clamped to zero.
             EXPECT_EQ(-1.0f, removed.m_Width);
             EXPECT_EQ(-6.0f, removed.m_Height);
         }},
        {"the sums wrap around at 32 bits",
         [](ScriptRectOffset* offset)
         {
             offset->set_left(INT_MAX);
             offset->set_bottom(INT_MIN);
             offset->set_top(-1);
             // INT_MAX plus the right margin 2 passes the top of the range by two steps and ends
             // at INT_MIN + 1. In the other sum INT_MIN plus -1 steps below the bottom and ends at
             // INT_MAX.
             EXPECT_EQ(INT_MIN + 1, offset->get_horizontal());
             EXPECT_EQ(INT_MAX, offset->get_vertical());
         }},
        {"after Destroy every call raises the argument-null exception; a second Destroy does nothing",
         [](ScriptRectOffset* offset)
         {
             offset->Destroy();
             // The cleared pointer is what later calls detect: reading, writing and Remove raise
             // the exception instead of touching the freed block.
             EXPECT_EQ(nullptr, offset->m_OffsetPtr);
             RaisedException raised = RaisedExceptionOf([&] { offset->get_left(); });
             EXPECT_EQ("ArgumentNullException", raised.className);
             EXPECT_EQ("_zorva_self", raised.paramName);
             EXPECT_EQ("ArgumentNullException", RaisedExceptionOf([&] { offset->set_top(1); }).className);
             EXPECT_EQ("ArgumentNullException", RaisedExceptionOf([&] { offset->Remove(Rect()); }).className);
             EXPECT_EQ("", RaisedExceptionOf([&] { offset->Destroy(); }).className);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case gets its own offset, so the setters and the Destroy of one case cannot affect
        // the next.
        ScriptRectOffset* offset = Tarvik::New<ScriptRectOffset>(1, 2, 3, 4);
        EXPECT_EQ(nullptr, offset->m_SourceStyle);
        c.check(offset);
        // Frees the block of the cases that did not do so; for the Destroy case it is one more
        // call without effect.
        offset->Destroy();
    }
    // A fresh block is zeroed.
    ScriptRectOffset* empty = Tarvik::New<ScriptRectOffset>();
    EXPECT_EQ(0, empty->get_left());
    EXPECT_EQ(0, empty->get_bottom());
    empty->Destroy();
}

TEST_F(PlayablesAndLayersTest, AnOwningOffsetIsFreedOnceAndAStylesViewNever)
{
    const size_t before = DefaultLabelAllocations();
    ScriptRectOffset* owning = Tarvik::New<ScriptRectOffset>(5, 6, 7, 8);
    EXPECT_EQ(before + 1, DefaultLabelAllocations()) << "one block under the label \"Default\"";
    // Called by hand, as the collector would call it on an unreachable offset. The block is freed
    // and the pointer cleared, which is why the later Finalize and Destroy leave the count alone.
    owning->Finalize();
    EXPECT_EQ(before, DefaultLabelAllocations());
    EXPECT_EQ(nullptr, owning->m_OffsetPtr);
    owning->Finalize(); // the collector's own run later finds nothing to free
    owning->Destroy();
    EXPECT_EQ(before, DefaultLabelAllocations());

    // The style's block: a plain record here, which freeing through the engine's allocator would corrupt.
    auto* style = Tarvik::New<Tarvik::Object>();
    ::RectOffset styleBlock;
    styleBlock.left = 4;
    // Built from a style and a pointer, the offset borrows the block. The source style it keeps is
    // what tells it apart from an owning offset, whose m_SourceStyle is null.
    ScriptRectOffset* view = Tarvik::New<ScriptRectOffset>(style, &styleBlock);
    EXPECT_EQ(before, DefaultLabelAllocations()) << "a view allocates nothing";
    EXPECT_EQ(style, view->m_SourceStyle);
    EXPECT_EQ(4, view->get_left());
    view->set_bottom(9);
    view->Finalize();
    // Unlike an owner, a finalised view keeps its pointer, so it can still read the margins
    // through the style's block.
    EXPECT_EQ(&styleBlock, view->m_OffsetPtr);
    EXPECT_EQ(9, styleBlock.bottom) << "the style still reads its margins";
    EXPECT_EQ(4, view->get_left());
}

namespace
{
constexpr int kUnreachableOffsets = 200;

// Offsets nothing refers to once this returns: owning ones, and views of the style's block.
[[gnu::noinline]] void DropOffsets(Tarvik::Object* style, ::RectOffset* styleBlock)
{
    for (int i = 0; i < kUnreachableOffsets; ++i)
    {
        // Both results are dropped at once. The function is kept out of line so that leftover
        // pointers lie in its own frame and not in the frame of the test, which is still active
        // during the collection.
        Tarvik::New<ScriptRectOffset>(i, 0, 0, 0);
        Tarvik::New<ScriptRectOffset>(style, styleBlock);
    }
}

// Overwrites 64 KiB of stack below the caller, where the frame of DropOffsets lay, so that stale
// pointers there do not keep offsets alive. It must not be inlined, or its buffer would be part of
// the caller's frame instead.
[[gnu::noinline]] void ClearStack()
{
    volatile char bytes[64 * 1024];
    std::memset(const_cast<char*>(bytes), 0, sizeof(bytes));
}
} // namespace

TEST_F(PlayablesAndLayersTest, TheCollectorsFinalizerRunFreesOwnedBlocksAndLeavesTheStylesBlock)
{
    // Finalises what earlier tests left behind before the baseline is read. Such blocks freed
    // later would push the count below the baseline and look like a double free.
    Tarvik::GC::Collect();
    Tarvik::GC::RunPendingFinalizers();
    // The style's block comes from the same allocator, so a wrong free of it is seen by the sanitizer.
    ::RectOffset* styleBlock = RectOffset_CUSTOM_InternalCreate();
    styleBlock->top = 12;
    auto* style = Tarvik::New<Tarvik::Object>();
    // Read after the style's block was made, so that block is part of the baseline and freeing it
    // wrongly would lower the count.
    const size_t before = DefaultLabelAllocations();

    DropOffsets(style, styleBlock);
    // Only the 200 owning offsets add a block each; the 200 views add none.
    EXPECT_EQ(before + kUnreachableOffsets, DefaultLabelAllocations());
    ClearStack();
    Tarvik::GC::Collect();
    // The collection only finds the unreachable offsets; their blocks are released when the
    // finalizers run, so the count is read after both steps.
    Tarvik::GC::RunPendingFinalizers();

    const size_t after = DefaultLabelAllocations();
    EXPECT_GE(after, before) << "no block is freed twice, and the style's not at all";
    // Up to 20 of the 200 owners may survive, because a stray pointer value can still hold some of
    // them. Demanding the exact baseline would make the test unreliable.
    EXPECT_LE(after, before + kUnreachableOffsets / 10) << "the collector finalised the unreachable owners";
    EXPECT_EQ(12, styleBlock->top) << "the style still reads its margins";
    RectOffset_CUSTOM_InternalDestroy(styleBlock);
}

TEST_F(PlayablesAndLayersTest, LayerNamesAndSortingLayerValuesComeFromTheTagManager)
{
    // Each pair is a sorting layer's name and ID, in list order. The order decides a layer's
    // value, counted from "Default": Back -1, Default 0, Middle 1, Front 2.
    TagManagerInSlot tags({{"Back", 5}, {"Default", 0}, {"Middle", 7}, {"Front", 9}});
    // Null, unknown and empty names all give -1, since 0 is a real layer, "Default".
    EXPECT_EQ(-1, LayerMask::NameToLayer(nullptr));
    EXPECT_EQ(-1, LayerMask::NameToLayer(Tarvik::String::New("Nowhere")));
    EXPECT_EQ(-1, LayerMask::NameToLayer(Tarvik::String::New("")));
    EXPECT_EQ(9, LayerMask::NameToLayer(Tarvik::String::New("Ground")));
    EXPECT_EQ(0, LayerMask::NameToLayer(Tarvik::String::New("Default")));

    EXPECT_EQ(0, SortingLayer::GetLayerValueFromID(0)) << "0, which is also the default layer's own ID";
    // ID 9 stands at index 3 and the default layer at index 1, so the value is 3 - 1 = 2.
    EXPECT_EQ(2, SortingLayer::GetLayerValueFromID(9)) << "listed two places after the default layer";
    // A real value and no error code: "Back" is listed one place before the default layer.
    EXPECT_EQ(-1, SortingLayer::GetLayerValueFromID(5));
    // An unknown ID also gives 0, so the value alone cannot tell it from the default layer.
    EXPECT_EQ(0, SortingLayer::GetLayerValueFromID(1234));
    EXPECT_EQ(0, SortingLayer::GetLayerValueFromID(-1));

    // INT_MIN has only bit 31 set, the mask of the highest layer, which must survive the
    // conversions through a signed integer.
    const LayerMask mask = LayerMask::FromInt(INT_MIN);
    EXPECT_EQ(INT_MIN, LayerMask::ToInt(mask));
    EXPECT_EQ(INT_MIN, mask.get_value());
}

TEST_F(PlayablesAndLayersTest, PlayableHandlesValidateCompareAndHash)
{
    int target = 0;
    // A hand-made node at version 4 with a target. A handle is valid as long as its version agrees
    // with the node's, bit 0 aside.
    HandleNode node{nullptr, 4, &target};
    const PlayableHandle live{&node, 4};
    const PlayableHandle liveOddVersion{&node, 5};
    const PlayableHandle null = PlayableHandle::get_Null();
    EXPECT_EQ(nullptr, null.m_Node);
    EXPECT_EQ(0, null.m_NodeVersion);

    EXPECT_FALSE(null.IsValid());
    EXPECT_TRUE(live.IsValid());
    EXPECT_TRUE(liveOddVersion.IsValid()) << "bit 0 of the handle's version is not compared";
    RaisedException raised = RaisedExceptionOf([&] { null.GetPlayableType(); });
    EXPECT_EQ("ArgumentNullException", raised.className);
    // The sentence arrives as the parameter name, not as the message, so it is looked for there.
    EXPECT_EQ("The Playable is null.", raised.paramName);
    // Without an installed query a valid handle has no known type: the answer is null and nothing
    // is raised.
    EXPECT_EQ("", RaisedExceptionOf([&] { EXPECT_EQ(nullptr, live.GetPlayableType()); }).className);
    SetPlayableScriptClassQuery([](const ::Playable*)
                                { return reinterpret_cast<ScriptingClassPtr>(CountingAsset::StaticClass()); });
    EXPECT_EQ(CountingAsset::StaticClass()->GetSystemType(), live.GetPlayableType());

    // Going from 4 to 6 changes a bit above bit 0, so handles made at version 4 no longer match.
    node.version = 6; // the playable was destroyed: its node moved on
    EXPECT_FALSE(live.IsValid());
    raised = RaisedExceptionOf([&] { live.GetPlayableType(); });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_EQ("The Playable is invalid. It has either been Disposed or was never created.", raised.message);

    const PlayableOutputHandle output{&node, 4};
    const PlayableOutputHandle sameOutput{&node, 4};
    const PlayableOutputHandle laterOutput{&node, 6};
    // Equality compares the stored node and version and does not ask for validity: the node is at
    // 6 by now, yet two handles made at 4 are still equal.
    EXPECT_TRUE(PlayableOutputHandle::op_Equality(output, sameOutput));
    EXPECT_TRUE(output.Equals(sameOutput));
    EXPECT_EQ(output.GetHashCode(), sameOutput.GetHashCode());
    EXPECT_FALSE(PlayableOutputHandle::op_Equality(output, laterOutput));
    EXPECT_FALSE(output.Equals(Tarvik::Box(live)));
    EXPECT_TRUE(output.Equals(Tarvik::Box(sameOutput)));

    EXPECT_FALSE(live.Equals(Tarvik::Box(output))) << "an output handle of the same node and version";
    EXPECT_TRUE(live.Equals(Tarvik::Box(PlayableHandle{&node, 4})));
    EXPECT_FALSE(live.Equals(static_cast<Tarvik::Object*>(nullptr)));
    EXPECT_TRUE(Tarvik::Box(live)->Equals(Tarvik::Box(PlayableHandle{&node, 4}))) << "through the box as well";
    EXPECT_EQ(live.GetHashCode(), Tarvik::Box(live)->GetHashCode());
    // Equality is stricter than IsValid: versions 4 and 5 both counted as valid for the node, but
    // they are different handles.
    EXPECT_FALSE(PlayableHandle::op_Equality(live, liveOddVersion));

    // The wrapper types compare by the handle they hold, so two separately made wrappers of one
    // handle are equal.
    EXPECT_TRUE(ScriptPlayable::get_Null().Equals(ScriptPlayable(PlayableHandle::get_Null())));
    EXPECT_FALSE(ScriptPlayable::get_Null().Equals(ScriptPlayable(live)));
    EXPECT_TRUE(PlayableOutputValue(output).Equals(PlayableOutputValue(sameOutput)));
    EXPECT_TRUE(
        Experimental::Playables::CameraPlayable{{live}}.Equals(Experimental::Playables::CameraPlayable{{live}}));
    EXPECT_FALSE(Experimental::Playables::TextureMixerPlayable{{live}}.Equals(
        Experimental::Playables::TextureMixerPlayable{{null}}));
}

TEST_F(PlayablesAndLayersTest, BindingStaticsBehavioursAndOutputCreators)
{
    Tarvik::Array<PlayableBinding>* none = PlayableBinding::ReadNoBindings();
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->Length());
    EXPECT_EQ(none, PlayableBinding::ReadNoBindings()) << "one shared array";
    // Compares the bit pattern of positive infinity, so a merely huge value or a negative infinity
    // would fail.
    EXPECT_EQ(0x7FF0000000000000ull, std::bit_cast<uint64_t>(PlayableBinding::ReadInfiniteDuration()));

    Blend* blend = Tarvik::New<Blend>();
    blend->weight = 0.25f;
    blend->label = Tarvik::String::New("fade");
    auto* copy = Tarvik::As<Blend>(blend->Clone());
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(blend, copy);
    EXPECT_EQ(0.25f, copy->weight);
    // Compares the pointers: the copy refers to the same string object, not to an equal one.
    EXPECT_EQ(blend->label, copy->label) << "a shallow copy";

    // Each target in the order of combination; the last result is the answer.
    static std::string order;
    // The string is static because the lambdas below capture nothing and become plain function
    // pointers. It keeps its text between runs in one process, so it is emptied first.
    order.clear();
    auto* first = PlayableBinding::OutputCreator::Create<PlayableBinding::OutputCreator>(
        +[](ScriptPlayableGraph, Tarvik::String* name)
        {
            order += "first:" + name->ToUtf8() + ";";
            return PlayableOutputValue(PlayableOutputHandle{nullptr, 1});
        });
    auto* second = PlayableBinding::OutputCreator::Create<PlayableBinding::OutputCreator>(
        +[](ScriptPlayableGraph graph, Tarvik::String*)
        {
            order += "second;";
            return PlayableOutputValue(PlayableOutputHandle{graph.m_Handle, 2});
        });
    auto* both = static_cast<PlayableBinding::OutputCreator*>(Tarvik::DelegateBase::Combine(first, second));
    int graphNode = 0;
    // The two targets return different handles: null at version 1, and the graph's node at version
    // 2. The result therefore shows whose answer was kept.
    PlayableOutputValue made = both->Invoke(ScriptPlayableGraph{&graphNode, 3}, Tarvik::String::New("Animation"));
    EXPECT_EQ("first:Animation;second;", order);
    EXPECT_EQ(&graphNode, made.GetHandle().m_Node);
    EXPECT_EQ(2, made.GetHandle().m_NodeVersion);
}

TEST_F(PlayablesAndLayersTest, TheEngineAsksPlayableAssetsForPlayablesAndDurationsByName)
{
    CoreScriptingClasses& core = CoreScriptingClasses::Get();
    // The method handles are asserted before use, as the calls below are built on them.
    ASSERT_NE(nullptr, core.playableAsset);
    ASSERT_NE(nullptr, core.playableAsset_Internal_CreatePlayable);
    ASSERT_NE(nullptr, core.playableAsset_Internal_GetPlayableAssetDuration);

    int target = 0;
    HandleNode node{nullptr, 8, &target};
    // Must be set before the first call, because the asset returns whatever handle is stored here.
    CountingAsset::made_handle = PlayableHandle{&node, 8};
    // The engine's calls: a result preset to the null handle (or to infinity), the asset's answer written there.
    auto createPlayable = [&](Tarvik::Object* asset, ZorvaEngine::GameObject* owner, ScriptingExceptionPtr* exception)
    {
        HPlayable result{nullptr, 0};
        ScriptPlayableGraph graph{&node, 2};
        ScriptingInvocation invocation(core.playableAsset_Internal_CreatePlayable);
        // Errors are to come back through the exception argument only; the check of the empty log
        // at the end depends on this.
        invocation.logException = false;
        invocation.AddObject(ToScriptingObject(asset));
        invocation.AddStruct(&graph);
        invocation.AddObject(ToScriptingObject(owner));
        // The script side writes its handle through this address straight into the engine's
        // HPlayable, so the two must agree in layout.
        invocation.AddIntPtr(&result);
        invocation.Invoke(exception);
        return result;
    };
    auto duration = [&](Tarvik::Object* asset, ScriptingExceptionPtr* exception)
    {
        double result = std::numeric_limits<double>::infinity();
        ScriptingInvocation invocation(core.playableAsset_Internal_GetPlayableAssetDuration);
        invocation.logException = false;
        invocation.AddObject(ToScriptingObject(asset));
        invocation.AddIntPtr(&result);
        invocation.Invoke(exception);
        return result;
    };

    CountingAsset* asset = NewAsset<CountingAsset>();
    ScriptingExceptionPtr exception = nullptr;
    HPlayable made = createPlayable(asset, nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(&node, made.node);
    EXPECT_EQ(8u, made.version);
    // Resolving goes from the handle to its node and needs a matching version, here 8 on both
    // sides.
    EXPECT_NE(nullptr, made.Resolve()) << "the engine may use it";
    EXPECT_EQ(1, asset->made);
    EXPECT_EQ(&node, asset->seenGraph.m_Handle);

    const double infinite = duration(asset, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(0x7FF0000000000000ull, std::bit_cast<uint64_t>(infinite)) << "the default duration";
    EXPECT_EQ(12.5, duration(NewAsset<TimedAsset>(), &exception));

    // A destroyed asset: no playable is asked of it, its duration still is.
    TimedAsset* gone = NewAsset<TimedAsset>();
    // Destroys the native half only. The script object can still be used, so its counter and its
    // duration can be read below.
    ZorvaEngine::Object::DestroyImmediate(gone);
    ASSERT_FALSE(gone->IsNativeObjectAlive());
    made = createPlayable(gone, nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    // The preset null handle comes back, and the counter of 0 shows that MakePlayable was not
    // called.
    EXPECT_TRUE(made.IsNull());
    EXPECT_EQ(0, gone->made);
    EXPECT_EQ(12.5, duration(gone, &exception));

    made = createPlayable(nullptr, nullptr, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_TRUE(made.IsNull());
    // A null asset is where the two entry points differ: creating a playable returns the null
    // handle quietly, while asking for the duration raises an exception.
    duration(nullptr, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("NullReferenceException", reinterpret_cast<Tarvik::Object*>(exception)->GetClass()->Name());
    // Even the raised exception left no entry, since both helpers turn logging off.
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(PlayablesAndLayersTest, CoreTypesWithReferenceFieldsDoNotCrossIntoNativeLayouts)
{
    alignas(8) unsigned char buffer[128];
    const std::string binding = "Cannot marshal field 'm_SourceBindingType' of type 'PlayableBinding': Reference type "
                                "field marshaling is not supported.";
    const std::string holder = "Cannot marshal field 'binding' of type 'BindingHolder'.";
    const std::string work =
        "Cannot marshal field 'm_WaitHandle' of type 'WorkRequest': Reference type field marshaling is not supported.";
    struct Case
    {
        const char* name;
        std::function<void()> run;
        // Refers to one of the strings above, which therefore have to outlive the table.
        const std::string& message;
    };
    const Case cases[] = {
        {"binding, null fields, to native", [&] { Marshal::StructureToPtr(PlayableBinding{}, buffer, false); },
         binding},
        {"binding, set fields, to native",
         [&]
         {
             PlayableBinding set{Tarvik::String::New("stream"), PlayableAsset::StaticClass()->GetSystemType(), nullptr};
             // The one case that passes a boxed value and true as the last argument; the refusal
             // has to be the same.
             Marshal::StructureToPtr(Tarvik::Box(set), buffer, true);
         },
         binding},
        {"binding, from native",
         [&]
         {
             PlayableBinding value{};
             Marshal::PtrToStructure(buffer, value);
         },
         binding},
        {"a structure holding a binding, to native", [&] { Marshal::StructureToPtr(BindingHolder{}, buffer, false); },
         holder},
        {"a structure holding a binding, from native",
         [&] { Marshal::PtrToStructure(buffer, BindingHolder::StaticClass()->GetSystemType()); }, holder},
        {"the synchronization context's work request",
         [&] { Marshal::StructureToPtr(ZorvaSynchronizationContext::WorkRequest{}, buffer, false); }, work},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Refilled for each case, so bytes written by one case cannot be blamed on the next.
        std::memset(buffer, 0xAB, sizeof(buffer));
        RaisedException raised = RaisedExceptionOf(c.run);
        EXPECT_EQ("MarshalDirectiveException", raised.className);
        EXPECT_EQ(c.message, raised.message);
        // The refusal must come before the first write. For BindingHolder that includes the plain
        // integer ahead of the binding: written as 0, it would replace the first four 0xAB bytes.
        for (unsigned char byte : buffer)
            ASSERT_EQ(0xAB, byte) << "the native buffer is untouched";
    }
}
