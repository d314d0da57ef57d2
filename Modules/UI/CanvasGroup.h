#pragma once
// A behaviour that fades and gates a subtree of UI elements: its alpha multiplies into the inherited alpha
// of every canvas renderer below it (and the visibility test of every canvas below it) unless a lower
// group ignores its parents. It keeps its values valid and tells its subtree of every change by the
// message "OnCanvasGroupChanged".

#include "Runtime/GameCode/Behaviour.h"

class MessageIdentifier;
class Transform;

namespace UI
{
extern MessageIdentifier kCanvasGroupChanged;
extern MessageIdentifier kCanvasHierarchyChanged;

class CanvasGroup : public Behaviour
{
    ZORVA_DECLARE_OBJECT(CanvasGroup, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    CanvasGroup(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool interactable)
    {
        m_Interactable = interactable;
        NotifyChanged();
    }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool blocks);
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore)
    {
        m_IgnoreParentGroups = ignore;
        NotifyChanged();
    }

    void NotifyChanged();

protected:
    void AddToManager() override { NotifyChanged(); }
    void RemoveFromManager() override { NotifyChanged(); }

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the enabled groups' alphas from `start` up to and including `stop` (or the top), ending
// early at a group that ignores its parents (the factor then not applied); times the factor otherwise.
float GetCanvasGroupAlpha(Transform* start, Transform* stop, float factor);

// Sends the message to the game object of `transform` and then, depth first, to every descendant.
void SendMessageToHierarchy(Transform& transform, const MessageIdentifier& message);
} // namespace UI
