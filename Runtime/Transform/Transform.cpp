#include "Runtime/Transform/Transform.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"

ZORVA_IMPLEMENT_OBJECT(Transform, 4, kTypeNoFlags)

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Father(nullptr), m_Children(label)
{
}

Transform::~Transform()
{
    // A destroyed transform leaves its father's child list; its children become roots.
    if (m_Father != nullptr)
    {
        dynamic_array<Transform*>& siblings = m_Father->m_Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    for (Transform* child : m_Children)
        child->m_Father = nullptr;
}

Transform* Transform::GetChild(int index) const
{
    return index >= 0 && index < GetChildrenCount() ? m_Children[index] : nullptr;
}

bool Transform::SetParent(Transform* newParent, SetParentOption option)
{
    (void)option;
    for (Transform* ancestor = newParent; ancestor != nullptr; ancestor = ancestor->m_Father)
        if (ancestor == this)
            return false;
    if (newParent == m_Father)
        return true;

    if (m_Father != nullptr)
    {
        dynamic_array<Transform*>& siblings = m_Father->m_Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    m_Father = newParent;
    if (newParent != nullptr)
        newParent->m_Children.push_back(this);

    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->ReevaluateActivation();
    return true;
}
