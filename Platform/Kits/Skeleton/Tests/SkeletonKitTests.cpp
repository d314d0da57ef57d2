// The skeleton kit without a scene: its readers refuse what does not resolve, the pose places bones and
// attachments, the animation state plays, mixes and completes entries as its callers rely on, and the mesh
// builder puts each region where its bone has it.

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonJson.h"
#include "Platform/Kits/Skeleton/SkeletonMesh.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonTestRig.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/Delegate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
using namespace Zorva::Kits::Skeletons;
using skeletontest::kAtlas;
using skeletontest::LoadRig;
using skeletontest::RigWith;

// Each test gets a fresh script domain on top of the engine, since the kit's objects are created
// with Tarvik::New and its errors are raised as script exceptions.
class SkeletonKitTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Skeleton Kit Tests Domain");
    }
    void TearDown() override
    {
        // The script domain goes before the engine it was set up on, the reverse of SetUp.
        m_Scripts.reset();
        EngineTest::TearDown();
    }

    static Tarvik::String* Text(const char* text) { return Tarvik::String::New(text); }
    static std::string Name(const GcString& name) { return std::string(name.data(), name.size()); }
    // The skeleton-space corners of the slot's region as the mesh builder places them.
    static std::vector<ZorvaEngine::Vector3> Corners(Skeleton* skeleton, const char* slot)
    {
        skeleton->UpdateWorldTransform();
        auto* builder = Tarvik::New<SkeletonMeshBuilder>();
        builder->Build(skeleton, false);
        std::vector<ZorvaEngine::Vector3> out;
        // Index of the current slot's first vertex. It moves on by four per slot that shows
        // something, so the helper suits only rigs whose attachments are regions: a mesh with
        // another vertex count ahead of the slot would shift the result.
        int32_t first = 0;
        for (Slot* s : skeleton->slots)
        {
            // An empty slot has no vertices in the builder's output and must not advance `first`.
            if (s->attachment == nullptr)
                continue;
            if (std::string_view(s->data->name.data(), s->data->name.size()) == slot)
                for (int i = 0; i < 4; ++i)
                    out.push_back((*builder->vertices)[first + i]);
            first += 4;
        }
        return out;
    }
    // Compares only the extents, not the order of the corners. A misspelt or empty slot arrives
    // here as zero corners and stops at the count check; that leaves this helper only, and the
    // test itself runs on.
    static void ExpectBox(const std::vector<ZorvaEngine::Vector3>& corners, float left, float bottom, float right, float top)
    {
        ASSERT_EQ(4u, corners.size());
        // Start values beyond any coordinate in the rig, so the first corner replaces them.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const auto& c : corners)
            minX = std::min(minX, c.x), minY = std::min(minY, c.y), maxX = std::max(maxX, c.x), maxY = std::max(maxY, c.y);
        EXPECT_NEAR(left, minX, 1e-4f);
        EXPECT_NEAR(bottom, minY, 1e-4f);
        EXPECT_NEAR(right, maxX, 1e-4f);
        EXPECT_NEAR(top, maxY, 1e-4f);
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

TEST_F(SkeletonKitTest, TheAtlasReadsPagesAndRegionsAndRefusesWhatDoesNotFitItsPage)
{
    std::string error;
    Atlas* atlas = Atlas::Read(kAtlas, error);
    ASSERT_NE(nullptr, atlas) << error;
    ASSERT_EQ(1u, atlas->pages.size());
    EXPECT_EQ(12, atlas->pages[0]->width);
    ASSERT_EQ(3u, atlas->regions.size());
    const AtlasRegion* blue = atlas->FindRegion("blue");
    ASSERT_NE(nullptr, blue);
    EXPECT_EQ(atlas->pages[0], blue->page);
    // The region starts at pixel 8 of a page 12 wide and reaches its right edge.
    EXPECT_FLOAT_EQ(8.0f / 12, blue->u);
    EXPECT_FLOAT_EQ(1.0f, blue->u2);
    EXPECT_EQ(4, blue->originalWidth) << "no orig line: the packed size";

    struct Case
    {
        const char* text;
        const char* error;
    };
    // Faults seen while reading a line name that line; those found from a whole region or page
    // name the region or page instead. In the fourth case x 2 plus width 4 passes the page's 4. In
    // the fifth the 1 by 4 region would fit upright, but turned it covers 4 by 1 and from x 1
    // reaches 5.
    const Case cases[] = {
        {"size: 4, 4\n", "line 1: a property before the first page"},
        {"p.png\nsize: 4\n", "line 2: page size must be two whole numbers from 1 to 16384"},
        {"p.png\nsize: 0, 4\n", "line 2: page size must be two whole numbers from 1 to 16384"},
        {"p.png\nsize: 4, 4\nr\n  xy: 2, 0\n  size: 4, 4\n", "region 'r' lies outside its page 'p.png' or is empty"},
        {"p.png\nsize: 4, 4\nr\n  rotate: true\n  xy: 1, 0\n  size: 1, 4\n",
         "region 'r' lies outside its page 'p.png' or is empty"},
        {"p.png\nsize: 4, 4\nr\n  xy: -1, 0\n", "line 4: region 'r': xy must be two whole numbers, none negative"},
        {"p.png\nsize: 4, 4\nr\n  bounds: 0, 0, x, 1\n",
         "line 4: region 'r': bounds must be four whole numbers, none negative"},
        {"p.png\nr\n  xy: 0, 0\n  size: 1, 1\n", "page 'p.png' has no size"},
    };
    for (const Case& c : cases)
    {
        // The string is shared by the cases, so a leftover message must not pass for the next one.
        error.clear();
        EXPECT_EQ(nullptr, Atlas::Read(c.text, error)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
    }
}

TEST_F(SkeletonKitTest, SkeletonDataThatDoesNotResolveIsRefusedNamingTheField)
{
    struct Case
    {
        std::string json;
        const char* error;
    };
    // Each case but the last swaps one piece of the working rig for a faulty one, so the message
    // can only come from that change. 'tip' does exist, but after the bone that names it as
    // parent. Triangle index 3 is one past the three vertices. Weighted vertices are written as a
    // count, then bone, x, y and weight for each influence, and the third one names bone 7. The
    // duplicate slot is inserted at the front, so the blame falls on the later 'arm', now at index
    // 2. The last text simply ends after its 11 bytes.
    const Case cases[] = {
        {RigWith(R"("bone": "child", "attachment": "arm")", R"("bone": "hand", "attachment": "arm")"),
         "skeleton: slots[1].bone: 'hand' is not a bone"},
        {RigWith(R"({"name": "root"},
    {"name": "child", "parent": "root", "length": 0.5})",
                 R"({"name": "root"},
    {"name": "child", "parent": "tip"}, {"name": "tip", "parent": "root"})"),
         "skeleton: bones[1].parent: 'tip' is not a bone before it"},
        {RigWith(R"("path": "green")", R"("path": "purple")"),
         "skeleton: skins[0].arm.arm.path: 'purple' is not a region of the atlas"},
        {RigWith(R"({"child": {"rotate")", R"({"hand": {"rotate")"), "skeleton: animations.turn.bones.hand: is not a bone"},
        {RigWith(R"("name": "hit"})", R"("name": "miss"})"),
         "skeleton: animations.wave.events[0].name: 'miss' is not an event"},
        {RigWith(R"({"time": 1, "value": 90})", R"({"time": -1, "value": 90})"),
         "skeleton: animations.turn.bones.child.rotate[1].time: keys must be in time order from 0"},
        {RigWith(R"("x": 0.5, "width": 0.5, "height": 0.25}}
    }},)", R"("x": "far"}}}},)"),
         "skeleton: skins[0].arm.arm.x: must be a number"},
        {RigWith(R"("body": {"body": {"path": "red", "x": -0.5, "width": 0.5, "height": 0.5}})",
                 R"("body": {"body": {"type": "mesh", "path": "red", "uvs": [0,0, 1,0, 1,1],
                    "triangles": [0, 1, 3], "vertices": [0,0, 1,0, 1,1]}})"),
         "skeleton: skins[0].body.body.triangles: must index the mesh's vertices"},
        {RigWith(R"("body": {"body": {"path": "red", "x": -0.5, "width": 0.5, "height": 0.5}})",
                 R"("body": {"body": {"type": "mesh", "path": "red", "uvs": [0,0, 1,0, 1,1],
                    "triangles": [0, 1, 2], "vertices": [1, 0, 0,0,1, 1, 0, 1,0,1, 1, 7, 1,1,1]}})"),
         "skeleton: skins[0].body.body.vertices: vertex 2 names no bone"},
        {RigWith(R"("slots": [)", R"("slots": [{"name": "arm", "bone": "root"}, )"),
         "skeleton: slots[2].name: 'arm' is used twice"},
        {"{\"bones\": [", "skeleton: (text): not JSON, at byte 11"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        const LoadedSkeleton loaded = LoadSkeleton(c.json, kAtlas, nullptr, 1, error);
        EXPECT_EQ(nullptr, loaded.data) << c.error;
        EXPECT_EQ(c.error, error);
    }
    std::string error;
    // Sound skeleton text with a broken atlas: the prefix of the message tells which of the two
    // inputs was refused.
    EXPECT_EQ(nullptr, LoadSkeleton(skeletontest::kJson, "size: 1, 1", nullptr, 1, error).data);
    EXPECT_EQ("atlas: line 1: a property before the first page", error);
}

TEST_F(SkeletonKitTest, TheSetupPosePlacesRegionsWhereTheirBonesAreAndWeightedMeshesBetweenBones)
{
    const LoadedSkeleton rig = LoadRig();
    ASSERT_NE(nullptr, rig.data);
    auto* skeleton = Tarvik::New<Skeleton>(rig.data);
    // The body's region is centred at x -0.5 on the root and is 0.5 by 0.5, hence -0.75 to -0.25
    // across and 0.25 either way in height.
    ExpectBox(Corners(skeleton, "body"), -0.75f, -0.25f, -0.25f, 0.25f);
    ExpectBox(Corners(skeleton, "arm"), 0.25f, -0.125f, 0.75f, 0.125f);

    // Bones turned and moved by hand: the arm turns about the child's joint, which moves with the root.
    skeleton->x = 1;
    skeleton->FindBone("child")->rotation = 90;
    // The quarter turn swaps the arm's extents: its reach of 0.25 to 0.75 along x becomes height,
    // and its half height of 0.125 lies either side of the joint, now at x 1.
    ExpectBox(Corners(skeleton, "arm"), 1 - 0.125f, 0.25f, 1 + 0.125f, 0.75f);
    ExpectBox(Corners(skeleton, "body"), 0.25f, -0.25f, 0.75f, 0.25f);
    // The lookup by script string, beside the plain text one used above.
    Bone* child = skeleton->FindBone(Text("child"));
    ASSERT_NE(nullptr, child);
    child->set_X(0.5f);
    skeleton->UpdateWorldTransform();
    // The skeleton's offset of 1 plus the child's new local x of 0.5.
    EXPECT_FLOAT_EQ(1.5f, child->get_WorldX());
    EXPECT_EQ(nullptr, skeleton->FindBone(Text("tail")));

    // A mesh vertex weighted half to each bone sits half way between where each bone puts it.
    const std::string json = RigWith(R"("body": {"body": {"path": "red", "x": -0.5, "width": 0.5, "height": 0.5}})",
                                     R"("body": {"body": {"type": "mesh", "path": "red", "uvs": [0,1, 1,1, 0,0],
                    "triangles": [0, 1, 2], "vertices": [1, 0, 0,0,1, 1, 0, 1,0,1, 2, 0, 0,1,0.5, 1, 0,1,0.5]}})");
    std::string error;
    const LoadedSkeleton meshRig = LoadSkeleton(json, kAtlas, nullptr, 1, error);
    ASSERT_NE(nullptr, meshRig.data) << error;
    auto* meshSkeleton = Tarvik::New<Skeleton>(meshRig.data);
    // Moves the child's joint away from the root's, as otherwise both influences would put the
    // shared vertex in the same place and the weights would not show.
    meshSkeleton->FindBone("child")->x = 2;
    meshSkeleton->UpdateWorldTransform();
    auto* builder = Tarvik::New<SkeletonMeshBuilder>();
    builder->Build(meshSkeleton, false);
    // The mesh's three vertices come first, then the arm region's four.
    ASSERT_EQ(3 + 4, builder->vertices->Count());
    EXPECT_FLOAT_EQ(1.0f, (*builder->vertices)[2].x) << "(0, 1) at the root and (2, 1) on the child, halved";
    EXPECT_FLOAT_EQ(1.0f, (*builder->vertices)[2].y);
    // Its texture coordinates lie on the red region (u 0 to 1/3), v counted from the bottom.
    EXPECT_FLOAT_EQ(1.0f / 3, (*builder->uvs)[1].x);
    // The mesh's own v counts from the top: vertex 1 with v 1 ends at the bottom as 0, and vertex
    // 2 with v 0 at the top as 1.
    EXPECT_FLOAT_EQ(0.0f, (*builder->uvs)[1].y);
    EXPECT_FLOAT_EQ(1.0f, (*builder->uvs)[2].y);
}

TEST_F(SkeletonKitTest, AttachmentsOnOtherPagesStartSubMeshesUnlessOneSubMeshIsAsked)
{
    // The green region moved onto a second page: body and arm no longer share a page.
    const std::string atlas = std::string(kAtlas) + "\nsecond.png\nsize: 4, 4\ngreen\n  xy: 0, 0\n  size: 4, 4\n";
    std::string twoPages = atlas;
    // The search text includes the first page's position, so it matches that entry and not the one
    // appended for the second page.
    twoPages.erase(twoPages.find("green\n  xy: 4, 0\n  size: 4, 4\n"), std::strlen("green\n  xy: 4, 0\n  size: 4, 4\n"));
    auto* materials = Tarvik::Array<ZorvaEngine::Material*>::New(0);
    std::string error;
    const LoadedSkeleton rig = LoadSkeleton(skeletontest::kJson, twoPages, materials, 1, error);
    ASSERT_NE(nullptr, rig.data) << error;
    ASSERT_EQ(2u, rig.atlas->pages.size());
    auto* skeleton = Tarvik::New<Skeleton>(rig.data);
    auto* builder = Tarvik::New<SkeletonMeshBuilder>();
    builder->Build(skeleton, false);
    ASSERT_EQ(2, builder->SubmeshCount());
    // One quad is two triangles, six indices.
    EXPECT_EQ(6, builder->Triangles(0)->Count());
    // The body's quad took vertices 0 to 3. Both submeshes index one shared vertex list.
    EXPECT_EQ(4, (*builder->Triangles(1))[0]) << "the arm's triangles index its own vertices";
    EXPECT_FLOAT_EQ(0.0f, (*builder->uvs)[4].x) << "the arm's region starts the second page";
    // Asked for a single submesh, the builder puts both quads together despite their pages: 12
    // indices and one material.
    builder->Build(skeleton, true);
    ASSERT_EQ(1, builder->SubmeshCount());
    EXPECT_EQ(12, builder->Triangles(0)->Count());
    EXPECT_EQ(1, builder->Materials()->Length());
}

TEST_F(SkeletonKitTest, SkinsSupplyTheirAttachmentsAndFallBackToTheDefaultSkin)
{
    const LoadedSkeleton rig = LoadRig();
    ASSERT_NE(nullptr, rig.data);
    auto* skeleton = Tarvik::New<Skeleton>(rig.data);
    EXPECT_EQ("green", Name((skeleton->FindSlot("arm")->attachment->region->name)));
    // The skin applies without a call to reset the slots.
    skeleton->SetSkin(Text("alt"));
    EXPECT_EQ("blue", Name((skeleton->FindSlot("arm")->attachment->region->name))) << "at once";
    EXPECT_EQ("red", Name((skeleton->FindSlot("body")->attachment->region->name))) << "from the default";
    skeleton->SetSkin(Text("third"));
    // Resetting the slots makes the arm show its setup attachment as found under the skin now set,
    // and not something left from the one before.
    skeleton->SetSlotsToSetupPose();
    EXPECT_EQ("green", Name((skeleton->FindSlot("arm")->attachment->region->name)));
    const auto raised = scriptingtest::RaisedBy([&] { skeleton->SetSkin(Text("fourth")); });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_NE(std::string::npos, raised.message.find("fourth"));
}

TEST_F(SkeletonKitTest, TheStateRefusesUnknownAnimationsAndAnswersNoneBeyondItsTracks)
{
    const LoadedSkeleton rig = LoadRig();
    ASSERT_NE(nullptr, rig.data);
    auto* state = Tarvik::New<AnimationState>(rig.data);
    // The name is checked before the track is touched, as the null check on track 0 below shows.
    const auto raised = scriptingtest::RaisedBy([&] { state->SetAnimation(0, Text("dance"), true); });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_NE(std::string::npos, raised.message.find("dance")) << raised.message;
    EXPECT_EQ("animationName", raised.paramName);
    EXPECT_EQ(nullptr, state->GetCurrent(0)) << "nothing set by the refused call";

    // Setting track 2 first leaves 0 and 1 as gaps. Reading a gap, a track past the end or a
    // negative index answers null, while setting a negative track raises.
    TrackEntry* entry = state->SetAnimation(2, Text("turn"), false);
    EXPECT_EQ(entry, state->GetCurrent(2));
    EXPECT_EQ(nullptr, state->GetCurrent(1));
    EXPECT_EQ(nullptr, state->GetCurrent(3));
    EXPECT_EQ(nullptr, state->GetCurrent(-1));
    EXPECT_EQ(nullptr, state->GetCurrent(100));
    EXPECT_EQ("turn", entry->get_Animation()->get_Name()->ToUtf8());
    EXPECT_EQ("ArgumentOutOfRangeException",
              scriptingtest::RaisedBy([&] { state->SetAnimation(-1, Text("turn"), false); }).className);
}

TEST_F(SkeletonKitTest, CompletionRunsOnceForAOneShotAndOncePerLoopForALoopingEntry)
{
    const LoadedSkeleton rig = LoadRig();
    ASSERT_NE(nullptr, rig.data);
    auto* state = Tarvik::New<AnimationState>(rig.data);
    // Static because the handler is made from a lambda turned into a plain function pointer, which
    // cannot capture. It outlives the test body, hence the clear.
    static std::vector<float> s_Completions;
    s_Completions.clear();
    auto* handler = TrackEntry::CompleteHandler::Create(+[](TrackEntry* e) { s_Completions.push_back(e->trackTime); });

    TrackEntry* looping = state->SetAnimation(0, Text("turn"), true);
    looping->add_Complete(handler);
    // Steps of 0.25 are exact in binary, so the passes end exactly on steps, at 1, 2 and 3 s, and
    // the half pass left over adds no completion.
    for (int frame = 0; frame < 14; ++frame)
        state->Update(0.25f); // 3.5 s of a 1 s loop
    ASSERT_EQ(3u, s_Completions.size());
    EXPECT_FLOAT_EQ(1.0f, s_Completions[0]);
    EXPECT_FLOAT_EQ(3.0f, s_Completions[2]);

    s_Completions.clear();
    TrackEntry* once = state->SetAnimation(0, Text("turn"), false);
    once->add_Complete(handler);
    // About 3 s of a 1 s animation: the track time keeps running past the end, yet the completion
    // must not repeat.
    for (int frame = 0; frame < 30; ++frame)
        state->Update(0.1f);
    EXPECT_EQ(1u, s_Completions.size()) << "a one-shot completes once";
    once->remove_Complete(handler);
    // Taking away the last handler leaves a null delegate, not an empty one.
    EXPECT_EQ(nullptr, once->Complete);
}

TEST_F(SkeletonKitTest, QueuedAnimationsFollowTheirTrackAtTheirStartCarryingTheTimePastIt)
{
    const LoadedSkeleton rig = LoadRig();
    ASSERT_NE(nullptr, rig.data);
    auto* state = Tarvik::New<AnimationState>(rig.data);
    // Reads the current entry at each call, so it follows the track as entries change.
    auto name = [&] { return std::string(state->GetCurrent(0)->get_Animation()->get_Name()->ToUtf8()); };

    // On an empty track the queued entry plays at once.
    TrackEntry* first = state->AddAnimation(0, Text("turn"), false, 0.0f);
    EXPECT_EQ(first, state->GetCurrent(0));
    // Delay 0: at the end of the one-shot, the time past its end carried over; then the entry queued last.
    TrackEntry* looping = state->AddAnimation(0, Text("wave"), true, 0.0f);
    TrackEntry* never = state->AddAnimation(0, Text("blink"), false, 0.0f);
    state->Update(0.75f);
    EXPECT_EQ("turn", name());
    // 1.25 s in all: the one-shot ended at 1 s and the remaining 0.25 s goes to the next entry.
    state->Update(0.5f);
    EXPECT_EQ(looping, state->GetCurrent(0));
    EXPECT_FLOAT_EQ(0.25f, looping->get_TrackTime());
    // 5 s is well past the loop's first pass. With nothing queued behind it, the one-shot that
    // took over stays current after its own end.
    for (int frame = 0; frame < 20; ++frame)
        state->Update(0.25f);
    EXPECT_EQ(never, state->GetCurrent(0)) << "a loop hands over after its first pass";

    // A positive delay counts from the start of the entry before it.
    state->SetAnimation(0, Text("turn"), false);
    state->AddAnimation(0, Text("wave"), false, 0.25f);
    // 0.2 s is short of the 0.25 s delay; the next step reaches 0.3 s and switches, long before
    // the first animation's own end at 1 s.
    state->Update(0.2f);
    EXPECT_EQ("turn", name());
    state->Update(0.1f);
    EXPECT_EQ("wave", name());
    EXPECT_EQ("ArgumentException",
              scriptingtest::RaisedBy([&] { state->AddAnimation(0, Text("missing"), false, 0.0f); }).className);
}

TEST_F(SkeletonKitTest, EventKeysFireOncePerPassWithTheirDataAndValuesAndEntriesReportLeavingTheirTrack)
{
    // The wave keys "hit" (int 3) at 0.5 s; a second key carries its own value.
    const std::string json = RigWith(R"([{"time": 0.5, "name": "hit"}])",
                                      R"([{"time": 0.5, "name": "hit"}, {"time": 0.75, "name": "hit", "int": 9}])");
    std::string error;
    const LoadedSkeleton rig = LoadSkeleton(json, kAtlas, nullptr, 1, error);
    ASSERT_NE(nullptr, rig.data) << error;
    auto* state = Tarvik::New<AnimationState>(rig.data);
    // Shared by both handlers below, so the order of events and ends is checked along with their
    // content.
    static std::vector<std::string> s_Seen;
    s_Seen.clear();
    state->add_Event(AnimationState::EventHandler::Create(+[](TrackEntry* entry, Event* event) {
        s_Seen.push_back(entry->get_Animation()->get_Name()->ToUtf8() + ":" + event->ToString()->ToUtf8() + ":" +
                         std::to_string(event->get_Int()));
    }));
    state->add_End(AnimationState::EndHandler::Create(+[](TrackEntry* entry) {
        s_Seen.push_back("end " + entry->get_Animation()->get_Name()->ToUtf8());
    }));
    // The address inside the loaded data, kept to compare identity at the end of the test.
    const EventData* hit = &rig.data->events[size_t(rig.data->FindEvent("hit"))];

    // Looping: each pass fires each key once, also when one step spans several passes' keys.
    TrackEntry* wave = state->SetAnimation(0, Text("wave"), true);
    state->Update(0.5f);
    EXPECT_EQ((std::vector<std::string>{"wave:hit:3"}), s_Seen) << "a key at the step's end fires";
    // From 0.5 to 1 s: only the key at 0.75 fires, and the one at 0.5, already fired at the end of
    // the last step, does not fire again.
    state->Update(0.5f);
    // A whole second pass in one step fires both keys, in time order.
    state->Update(1.0f);
    EXPECT_EQ((std::vector<std::string>{"wave:hit:3", "wave:hit:9", "wave:hit:3", "wave:hit:9"}), s_Seen);
    s_Seen.clear();

    // A one-shot fires its keys up to its end only; replacing it reports its end (and its queue's).
    state->SetAnimation(0, Text("wave"), false);
    // The looping wave reports its end from within the call that replaces it, with no update
    // needed.
    EXPECT_EQ((std::vector<std::string>{"end wave"}), s_Seen);
    // The delay of 5 s keeps the turn waiting through the 3 s step, so it is still queued when the
    // track is replaced.
    state->AddAnimation(0, Text("turn"), false, 5);
    // One step over both keys and past the end. Were the one-shot treated as a loop, each key
    // would come three times.
    state->Update(3);
    // Ends the playing wave first, then the turn that never got to play.
    state->SetAnimation(0, Text("blink"), false);
    EXPECT_EQ((std::vector<std::string>{"end wave", "wave:hit:3", "wave:hit:9", "end wave", "end turn"}), s_Seen);
    // The flag stays set on an entry long replaced, so code holding on to it can still tell.
    EXPECT_TRUE(wave->ended);

    // The fired event is the data's own event.
    static const EventData* s_Data = nullptr;
    // Added beside the first handler, which goes on filling s_Seen.
    state->add_Event(AnimationState::EventHandler::Create(+[](TrackEntry*, Event* event) { s_Data = event->get_Data(); }));
    state->SetAnimation(1, Text("wave"), false);
    state->Update(0.6f);
    // Pointer equality: a copy with the same values would not pass.
    EXPECT_EQ(hit, s_Data);
}

TEST_F(SkeletonKitTest, TheEmptyAnimationFadesTheTrackOutAndAQueuedEntryOnAnEmptyTrackWaitsItsDelay)
{
    const LoadedSkeleton rig = LoadRig();
    ASSERT_NE(nullptr, rig.data);
    auto* skeleton = Tarvik::New<Skeleton>(rig.data);
    auto* state = Tarvik::New<AnimationState>(rig.data);
    Bone* child = skeleton->FindBone("child");

    state->SetAnimation(1, Text("turn"), false);
    state->Update(1);
    state->Apply(skeleton);
    EXPECT_FLOAT_EQ(90, child->rotation);
    // Fades from the held turn to an animation without keys over 0.5 s, and the entry's track end
    // equals that time, after which the track empties.
    TrackEntry* fade = state->SetEmptyAnimation(1, 0.5f);
    EXPECT_EQ(0.5f, fade->get_TrackEnd());
    state->Update(0.25f);
    state->Apply(skeleton);
    // Half of the 0.5 s has passed, so half of the 90 degrees is left.
    EXPECT_NEAR(45, child->rotation, 1e-4f) << "half way out";
    state->Update(0.25f);
    EXPECT_EQ(nullptr, state->GetCurrent(1)) << "faded out, the track is left";
    state->Apply(skeleton);
    // The track is empty by now; Apply still has to bring back a bone that nothing keys any more.
    EXPECT_FLOAT_EQ(0, child->rotation) << "back to the setup pose";

    // Queued on an empty track with a delay: nothing plays until the delay has passed.
    TrackEntry* late = state->AddAnimation(0, Text("turn"), false, 0.5f);
    state->Update(0.25f);
    state->Apply(skeleton);
    // 0.25 s of the 0.5 s delay has gone by. The entry's own time has not started, and the child
    // keeps its setup pose.
    EXPECT_FLOAT_EQ(0, late->get_TrackTime());
    EXPECT_FLOAT_EQ(0, child->rotation);
    state->Update(0.5f);
    state->Apply(skeleton);
    EXPECT_FLOAT_EQ(0.25f, late->get_TrackTime()) << "the step's time past the delay plays";
    // 0.75 s less the 0.5 s delay leaves 0.25 s of a turn of 90 degrees per second.
    EXPECT_NEAR(22.5f, child->rotation, 1e-4f);

    // A mix duration set on a new entry before its first step crossfades from the entry it replaced.
    TrackEntry* next = state->SetAnimation(0, Text("wave"), false);
    // The replaced entry is not mixed from while the duration is 0; setting a duration afterwards
    // must still find it.
    EXPECT_EQ(nullptr, next->get_MixingFrom()) << "no mix by default";
    next->set_MixDuration(0.5f);
    EXPECT_EQ(late, next->get_MixingFrom());
}

TEST_F(SkeletonKitTest, AnimationsPoseTheSkeletonMixAndLeaveNoStalePose)
{
    const LoadedSkeleton rig = LoadRig();
    ASSERT_NE(nullptr, rig.data);
    auto* skeleton = Tarvik::New<Skeleton>(rig.data);
    auto* state = Tarvik::New<AnimationState>(rig.data);
    Bone* child = skeleton->FindBone("child");
    Bone* root = skeleton->FindBone("root");

    state->SetAnimation(0, Text("turn"), false);
    state->Update(0.5f);
    state->Apply(skeleton);
    EXPECT_FLOAT_EQ(45, child->rotation);
    // Time scale 100: the end of the one-second animation within one 1/60 s step, and held there.
    state->set_TimeScale(100);
    // 100 / 60 is about 1.67 s of animation time, past the end at 1 s, so the last key's 90
    // degrees holds.
    state->Update(1.0f / 60);
    state->Apply(skeleton);
    EXPECT_FLOAT_EQ(90, child->rotation);
    ExpectBox(Corners(skeleton, "arm"), -0.125f, 0.25f, 0.125f, 0.75f);
    // Back to normal speed, as the crossfade times below count in plain seconds.
    state->set_TimeScale(1);

    // A crossfade over 0.5 s from the held turn to the wave: the turn's last pose stays under the wave, which
    // fades in over it.
    state->SetMix(Text("turn"), Text("wave"), 0.5f);
    state->SetAnimation(0, Text("wave"), false);
    state->Update(0.25f);
    state->Apply(skeleton);
    EXPECT_FLOAT_EQ(90, child->rotation) << "the outgoing turn still keys the child";
    // The root rises from its setup y of 0, so the half-faded value is 0.0625.
    EXPECT_NEAR(0.5f * 0.125f, root->y, 1e-5f) << "the wave at 0.25 s (y 0.125), half faded in";
    // The wave is now at 0.75 s and the 0.5 s fade is over, so its y of 0.375 counts in full and
    // the turn no longer has a say.
    state->Update(0.5f);
    state->Apply(skeleton);
    EXPECT_EQ(nullptr, state->GetCurrent(0)->get_MixingFrom());
    EXPECT_FLOAT_EQ(0, child->rotation) << "no animation keys the child now: back to its setup pose";
    EXPECT_NEAR(0.375f, root->y, 1e-5f);

    // An attachment key hides the body from 0.5 s; a new animation brings the setup attachment back.
    state->SetAnimation(0, Text("blink"), false);
    // Past the key at 0.5 s that clears the slot.
    state->Update(0.6f);
    state->Apply(skeleton);
    EXPECT_EQ(nullptr, skeleton->FindSlot("body")->attachment);
    state->SetAnimation(0, Text("turn"), true);
    // No update in between: applying the new entry at time 0 is enough to undo both the hidden
    // attachment and the raised root, neither of which the turn keys.
    state->Apply(skeleton);
    EXPECT_NE(nullptr, skeleton->FindSlot("body")->attachment);
    EXPECT_FLOAT_EQ(0, root->y);
}
} // namespace

namespace
{
// Binary mode keeps the PNG's bytes as they are. A file that cannot be opened gives an empty
// string, so a missing sample shows as a failed check in the test and not as an error here.
std::string ReadSample(const char* name)
{
    std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/content/player/skeletons/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(SkeletonKitTest, TheSampleUnitHasItsAimAndEffectBonesSkinsAndAnimations)
{
    std::string error;
    const LoadedSkeleton unit = LoadSkeleton(ReadSample("unit.json"), ReadSample("unit.atlas"), nullptr, 0.01f, error);
    ASSERT_NE(nullptr, unit.data) << error;
    // Bones are found by index, negative when absent, whereas animations and skins below come back
    // as pointers.
    for (const char* bone : {"aim", "effect"})
        EXPECT_GE(unit.data->FindBone(bone), 0) << bone;
    for (const char* animation : {"base", "hit", "attention", "attack", "idle2"})
        EXPECT_NE(nullptr, unit.data->FindAnimation(animation)) << animation;
    for (const char* skin : {"unit1", "unit2", "unit3"})
        EXPECT_NE(nullptr, unit.data->FindSkin(skin)) << skin;
    // Its page is the PNG beside it, of the atlas's size.
    const std::string png = ReadSample("unit.png");
    // The width and height read below sit in bytes 16 to 23 of a PNG, so the file must be at least
    // that long before it is indexed.
    ASSERT_GT(png.size(), 24u);
    // Skips the signature's first byte, which is not a letter.
    EXPECT_EQ(0, png.compare(1, 3, "PNG"));
    // PNG numbers are four bytes, highest first. The lower two are enough for sizes below 65536:
    // bytes 18 and 19 for the width, 22 and 23 for the height.
    EXPECT_EQ(96, (uint8_t(png[18]) << 8) | uint8_t(png[19]));
    EXPECT_EQ(64, (uint8_t(png[22]) << 8) | uint8_t(png[23]));

    // The attack shows the effect slot's glow while it strikes, and hides it again.
    auto* skeleton = Tarvik::New<Skeleton>(unit.data);
    auto* state = Tarvik::New<AnimationState>(unit.data);
    Slot* glow = skeleton->FindSlot("glow");
    // Empty in the setup pose, so the glow seen later must come from the attack's keys.
    EXPECT_EQ(nullptr, glow->attachment);
    state->SetAnimation(0, Text("attack"), false);
    state->Update(0.3f);
    state->Apply(skeleton);
    ASSERT_NE(nullptr, glow->attachment);
    EXPECT_EQ("glow", Name(glow->attachment->region->name));
    // 0.5 s into the attack, by when the slot has been cleared again.
    state->Update(0.2f);
    state->Apply(skeleton);
    EXPECT_EQ(nullptr, glow->attachment);
    // The skin swaps the body's image while the attack is still on the track.
    skeleton->SetSkin(Text("unit2"));
    EXPECT_EQ("body2", Name(skeleton->FindSlot("body")->attachment->region->name));
}
} // namespace
