// Fuzzes sorting groups the way a loaded scene brings them: the input is a list of steps that build a
// hierarchy of game objects, each with a sprite renderer or a sorting group. A group's stored fields (layer ID,
// layer value, order) come from the input bytes through the fast reader over the group's stored form; it is
// awoken as after a load. Then the frame's update sorts, the cameras' records are copied, objects are
// reparented, groups disabled and renderers reordered, the update runs again and everything is destroyed.
//
// Steps: byte % 5: 0 a sprite renderer under the current object, with the next byte as its order; 1 a group
// under the current object, its 8 stored field bytes next; 2 go to the parent; 3 move the current object under
// the object the next byte picks; 4 switch the group or renderer the next byte picks off or on.

#include "Runtime/2D/Sorting/SortingGroup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Reads the group's stored form with its last 8 bytes (the three fields and their alignment) from the input.
void ReadStoredFields(SortingGroup& group, const uint8_t* fields)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(group, bytes);
    if (bytes.size() < 8)
        return;
    std::memcpy(bytes.data() + bytes.size() - 8, fields, 8);
    MemoryCacheReader cache(bytes);
    ReadObjectFast(group, cache, 0, bytes.size());
    group.AwakeFromLoad(kDidLoadFromDisk);
}

// A group step with the stored form's last 8 bytes of a group of that order, as the engine writes it.
std::string GroupStep(int16_t order)
{
    GameObject& go = CreateGameObject("Group", "Transform", "SortingGroup", static_cast<const char*>(nullptr));
    SortingGroup& group = *go.QueryComponent<SortingGroup>();
    group.SetSortingOrder(order);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(group, bytes);
    DestroyObjectHighLevel(&go);
    std::string step(1, char(1));
    if (bytes.size() >= 8)
        step.append(reinterpret_cast<const char*>(bytes.data() + bytes.size() - 8), 8);
    return step;
}

std::string SpriteStep(int order)
{
    return {0, char(order)};
}

// The showcase's board as its scene lines build it: the panel behind (order -1), six pieces, and the marker, a
// group of order 1 whose ring and dot (orders -5 and -4) draw over the pieces; then the marker is switched off and
// on and moved under the panel. And the game's board, each piece a group of its own holding its sprite and
// badge, one group inside another.
void WriteSeeds(const std::string& folder)
{
    std::string board = SpriteStep(-1);
    for (int piece = 0; piece < 6; ++piece)
        board += SpriteStep(0);
    board += GroupStep(1) + SpriteStep(-5) + SpriteStep(-4) + char(2);
    // Objects: root 0, panel 1, pieces 2-7, marker 8 (switched off and on again), then a group moved under the panel.
    board += std::string{4, 8} + std::string{4, 8};
    board += GroupStep(2) + std::string{3, 1} + SpriteStep(3) + char(2);
    fuzzcorpus::WriteSeed(folder, "showcase-board", board);
    std::string pieces;
    for (int piece = 0; piece < 4; ++piece)
        pieces += GroupStep(int16_t(piece)) + SpriteStep(0) + SpriteStep(1) + char(2);
    pieces += GroupStep(10) + GroupStep(-3) + SpriteStep(0) + char(2) + char(2) + std::string{4, 1};
    fuzzcorpus::WriteSeed(folder, "nested-piece-groups", pieces);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<GameObject*> objects;
    GameObject& root = CreateGameObject("Root", "Transform", static_cast<const char*>(nullptr));
    objects.push_back(&root);
    GameObject* current = &root;
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size && objects.size() < 200)
    {
        const uint8_t step = next() % 5;
        if (step == 0)
        {
            GameObject& go = CreateGameObject("Sprite", "Transform", "SpriteRenderer", static_cast<const char*>(nullptr));
            go.GetTransformPtr()->SetParent(current->GetTransformPtr());
            go.QueryComponent<SpriteRenderer>()->SetSortingOrder(int16_t(int8_t(next())));
            objects.push_back(&go);
        }
        else if (step == 1)
        {
            GameObject& go = CreateGameObject("Group", "Transform", "SortingGroup", static_cast<const char*>(nullptr));
            go.GetTransformPtr()->SetParent(current->GetTransformPtr());
            uint8_t fields[8] = {};
            for (uint8_t& byte : fields)
                byte = next();
            ReadStoredFields(*go.QueryComponent<SortingGroup>(), fields);
            objects.push_back(&go);
            current = &go;
        }
        else if (step == 2)
        {
            Transform* parent = current->GetTransformPtr()->GetParent();
            current = parent != nullptr ? parent->GetGameObjectPtr() : &root;
        }
        else if (step == 3 && current != &root)
        {
            GameObject* target = objects[next() % objects.size()];
            // Never under itself or its own children.
            bool below = false;
            for (Transform* t = target->GetTransformPtr(); t != nullptr; t = t->GetParent())
                below = below || t == current->GetTransformPtr();
            if (!below)
                current->GetTransformPtr()->SetParent(target->GetTransformPtr());
        }
        else if (step == 4)
        {
            GameObject* target = objects[next() % objects.size()];
            if (SortingGroup* group = target->QueryComponent<SortingGroup>())
                group->SetEnabled(!group->GetEnabled());
            else if (SpriteRenderer* renderer = target->QueryComponent<SpriteRenderer>())
                renderer->SetSortingOrder(int16_t(renderer->GetSortingOrder() + 1));
        }
        if (at % 7 == 0)
            GetSortingGroupManagerPtr()->Update();
    }
    SortingGroupManager& manager = *GetSortingGroupManagerPtr();
    manager.Update();
    dynamic_array<SortingGroupRecord> records(kMemTempAlloc);
    manager.CopySortingGroupData(records);
    if (records.size() != manager.GetGroupCount())
        __builtin_trap();
    DestroyObjectHighLevel(&root);
    if (manager.GetGroupCount() != 0)
        __builtin_trap();
    manager.Update();
    return 0;
}
