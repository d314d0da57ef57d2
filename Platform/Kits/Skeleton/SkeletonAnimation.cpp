#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "Runtime/Export/Time/TimeBindings.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace Zorva::Kits::Skeletons
{
namespace
{
Tarvik::InternalCall<Time_get_deltaTime_Function> s_DeltaTime("ZorvaEngine.Time::get_deltaTime()");

bool HasText(Tarvik::String* text)
{
    return text != nullptr && text->Length() > 0;
}
} // namespace

void SkeletonAnimation::Initialize(bool overwrite)
{
    if (m_Skeleton != nullptr && !overwrite)
        return;
    m_Skeleton = nullptr;
    m_State = nullptr;
    SkeletonData* data = skeletonDataAsset != nullptr ? skeletonDataAsset->GetSkeletonData(false) : nullptr;
    if (data == nullptr)
        return;
    m_Skeleton = Tarvik::New<Skeleton>(data);
    if (HasText(initialSkinName))
        m_Skeleton->SetSkin(initialSkinName);
    m_Skeleton->SetSlotsToSetupPose();
    m_State = Tarvik::New<AnimationState>(data);
    if (HasText(AnimationName))
        m_State->SetAnimation(0, AnimationName, loop);
    if (m_Builder == nullptr)
        m_Builder = Tarvik::New<SkeletonMeshBuilder>();
    AdvanceAndApply(0);
    BuildMesh();
    if (m_OnRebuild != nullptr)
        m_OnRebuild->Invoke(this);
}

void SkeletonAnimation::Awake()
{
    Initialize(false);
}

void SkeletonAnimation::Update()
{
    if (freeze || m_Skeleton == nullptr)
        return;
    AdvanceAndApply(s_DeltaTime());
}

void SkeletonAnimation::LateUpdate()
{
    if (freeze || m_Skeleton == nullptr)
        return;
    BuildMesh();
}

void SkeletonAnimation::AdvanceAndApply(float deltaTime)
{
    if (m_Skeleton == nullptr)
        return;
    m_State->Update(deltaTime * timeScale);
    m_State->Apply(m_Skeleton);
    if (m_UpdateComplete != nullptr)
        m_UpdateComplete->Invoke(this);
}

void SkeletonAnimation::add_UpdateComplete(UpdateHandler* handler)
{
    m_UpdateComplete = Tarvik::Cast<UpdateHandler>(Tarvik::DelegateBase::Combine(m_UpdateComplete, handler));
}

void SkeletonAnimation::remove_UpdateComplete(UpdateHandler* handler)
{
    m_UpdateComplete = Tarvik::Cast<UpdateHandler>(Tarvik::DelegateBase::Remove(m_UpdateComplete, handler));
}

void SkeletonAnimation::add_OnRebuild(UpdateHandler* handler)
{
    m_OnRebuild = Tarvik::Cast<UpdateHandler>(Tarvik::DelegateBase::Combine(m_OnRebuild, handler));
}

void SkeletonAnimation::remove_OnRebuild(UpdateHandler* handler)
{
    m_OnRebuild = Tarvik::Cast<UpdateHandler>(Tarvik::DelegateBase::Remove(m_OnRebuild, handler));
}

void SkeletonAnimation::BuildMesh()
{
    if (m_Skeleton == nullptr)
        return;
    m_Skeleton->UpdateWorldTransform();
    m_Builder->Build(m_Skeleton, singleSubmesh, pmaVertexColors);
    if (m_Mesh == nullptr)
    {
        m_Mesh = Tarvik::New<ZorvaEngine::Mesh>();
        m_Mesh->set_name(Tarvik::String::New("Skeleton Mesh"));
        m_Mesh->MarkDynamic();
    }
    m_Builder->WriteTo(m_Mesh);
    m_Mesh->RecalculateBounds();
    ZorvaEngine::GameObject* go = get_gameObject();
    auto* filter = go->GetComponent<ZorvaEngine::MeshFilter>();
    if (filter == nullptr)
        filter = go->AddComponent<ZorvaEngine::MeshFilter>();
    if (filter->get_sharedMesh() != m_Mesh)
        filter->set_sharedMesh(m_Mesh);
    if (auto* renderer = go->GetComponent<ZorvaEngine::MeshRenderer>())
        renderer->set_sharedMaterials(m_Builder->Materials());
}

void SkeletonAnimation::OnDestroy()
{
    // The mesh is the component's alone: it goes with it, not at the end of the frame.
    if (m_Mesh != nullptr)
        ZorvaEngine::Object::DestroyImmediate(m_Mesh, false);
    m_Mesh = nullptr;
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::SkeletonAnimation, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "SkeletonAnimation")
{
    using Zorva::Kits::Skeletons::SkeletonAnimation;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonDataAsset", &SkeletonAnimation::skeletonDataAsset).Attribute<SerializeField>();
    r.Field("initialSkinName", &SkeletonAnimation::initialSkinName).Attribute<SerializeField>();
    r.Field("AnimationName", &SkeletonAnimation::AnimationName).Attribute<SerializeField>();
    r.Field("loop", &SkeletonAnimation::loop).Attribute<SerializeField>();
    r.Field("timeScale", &SkeletonAnimation::timeScale).Attribute<SerializeField>();
    r.Field("freeze", &SkeletonAnimation::freeze).Attribute<SerializeField>();
    r.Field("singleSubmesh", &SkeletonAnimation::singleSubmesh).Attribute<SerializeField>();
    r.Field("pmaVertexColors", &SkeletonAnimation::pmaVertexColors).Attribute<SerializeField>();
    r.Method("Initialize", &SkeletonAnimation::Initialize);
    r.Method("Awake", &SkeletonAnimation::Awake);
    r.Method("Update", &SkeletonAnimation::Update);
    r.Method("LateUpdate", &SkeletonAnimation::LateUpdate);
    r.Method("OnDestroy", &SkeletonAnimation::OnDestroy);
    r.Method("get_Skeleton", &SkeletonAnimation::get_Skeleton);
    r.Method("get_AnimationState", &SkeletonAnimation::get_AnimationState);
    r.Method("add_UpdateComplete", &SkeletonAnimation::add_UpdateComplete);
    r.Method("remove_UpdateComplete", &SkeletonAnimation::remove_UpdateComplete);
    r.Method("add_OnRebuild", &SkeletonAnimation::add_OnRebuild);
    r.Method("remove_OnRebuild", &SkeletonAnimation::remove_OnRebuild);
}
