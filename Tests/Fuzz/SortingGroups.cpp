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
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstdint>
#include <cstring>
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
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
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
