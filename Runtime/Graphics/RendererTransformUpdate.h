#pragma once
// The renderer-update pass of a component renderer type that needs nothing but its own transform: each changed
// transform's game object is walked for renderers of the class, whose UpdateTransformData(world matrix,
// transform type, frame, changed bits, the type's system bit) brings matrices and bounds up to date; the world
// bounds then go into the renderer scene.
//
//   ComponentRendererUpdate<LineRenderer>::Register(kRendererLine, 0);

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

// On the first update of a frame the previous-frame matrix becomes the old current one (the new one for a
// renderer never updated); then the world matrix and the transform type are stored.
inline void StoreRendererMatrices(TransformInfo& info, int32_t& lastUpdateFrame, const Matrix4x4f& world,
                                  uint32_t transformType, int32_t frame)
{
    if (lastUpdateFrame != frame)
    {
        info.prevWorldMatrix = lastUpdateFrame == -1 ? world : info.worldMatrix;
        lastUpdateFrame = frame;
        info.transformUpdateFrame = uint32_t(frame);
    }
    info.worldMatrix = world;
    info.transformType = transformType;
}

template <class R> struct ComponentRendererUpdate
{
    struct Data
    {
        RendererUpdateJobData base;
        RendererScene* scene;
        int32_t frame;
        // The one renderer of an immediate update; null for a batch.
        R* only;
        MemLabelId label;
    };

    static void Register(uint32_t type, uint64_t extraMask)
    {
        if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr())
            manager->RegisterRendererType(type, extraMask, &Update, &Create, &CreateForOne, &Finish,
                                          kRendererUpdateJobDataOnlyWithChanges);
    }

    static void* Create(RendererScene& scene, MemLabelId label)
    {
        Data* data = ZORVA_NEW(Data, label)();
        data->base.nodes = scene.GetNodes();
        data->base.reserved = 0;
        data->base.systemBit = 0;
        data->scene = &scene;
        const TimeManager* time = GetTimeManagerPtr();
        data->frame = time != nullptr ? time->GetFrameCount() : 0;
        data->only = nullptr;
        data->label = label;
        return data;
    }

    static void* CreateForOne(BaseRenderer& renderer, RendererScene& scene, MemLabelId label)
    {
        Data* data = static_cast<Data*>(Create(scene, label));
        data->only = static_cast<R*>(static_cast<Renderer*>(&renderer));
        if (!data->only->IsInScene())
            data->base.nodes = nullptr;
        return data;
    }

    static void UpdateOne(Data& data, R& renderer, const TransformAccess& access, uint64_t changed)
    {
        if (access.hierarchy == nullptr)
            return;
        Matrix4x4f world;
        CalculateLocalToWorldMatrix(*access.hierarchy, access.index, world);
        renderer.UpdateTransformData(world, CalculateTransformType(*access.hierarchy, access.index), data.frame,
                                     changed, data.base.systemBit);
        if (data.base.nodes != nullptr && renderer.IsInScene())
            data.scene->GetNodeBounds(renderer.GetSceneHandle()) = renderer.GetTransformInfo().worldAABB;
    }

    static void Update(void* jobData, const TransformAccess& transform, uint64_t changed)
    {
        Data& data = *static_cast<Data*>(jobData);
        if (data.only != nullptr)
        {
            UpdateOne(data, *data.only, transform, changed);
            return;
        }
        Transform* owner = transform.hierarchy->mainThreadOnlyTransformPointers[transform.index];
        GameObject* gameObject = owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            return;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component& component = gameObject->GetComponentAtIndex(i);
            if (component.Is<R>() && static_cast<R&>(component).IsInScene())
                UpdateOne(data, static_cast<R&>(component), transform, changed);
        }
    }

    static void Finish(void* jobData)
    {
        Data* data = static_cast<Data*>(jobData);
        const MemLabelId label = data->label;
        ZORVA_DELETE(data, label);
    }
};
