#pragma once
// Anything attached to a game object. A component knows its game object (null while detached); its
// name is the game object's name.

#include <cstdint>

#include "Runtime/BaseClasses/EditorExtension.h"

class GameObject;
class MessageIdentifier;
struct MessageData;

class Component : public EditorExtension
{
    ZORVA_DECLARE_OBJECT(Component, EditorExtension)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Component(MemLabelId label, ObjectCreationMode mode);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Sets the game object and nothing else (cloning and load repair).
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

    // A component whose game object does not list it is added back.
    void CheckConsistency() override;

    // The game object's name, or the class name while detached.
    const char* GetName() const override;
    void SetName(const char* name) override;

    // The messages of the supported-messages mask that this component handles, one bit per message ID.
    virtual uint32_t GetSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(uint32_t mask) { (void)mask; }
    virtual void WillDestroyGameObject() {}
    // The game object stops being active in the hierarchy; operation is chosen by the caller.
    virtual void Deactivate(int operation) { (void)operation; }
    virtual bool HasEnabledFlag() const { return false; }
    virtual bool GetEnabled() const { return true; }
    // Logs a warning: only components with an enabled flag can be switched.
    virtual void SetEnabled(bool enabled);

    // Forwards to the game object; nothing while detached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

protected:
    GameObject* m_GameObject;
};
