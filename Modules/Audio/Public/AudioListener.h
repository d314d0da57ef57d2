#pragma once
// The ear of the scene (persistent type 81): while enabled it hands its game object's position, velocity and
// orientation to the kit's 3D listener through the audio manager, every frame or every fixed step as its
// velocity mode says. Only the behaviour base is stored.

#include "Modules/Audio/Public/AudioBehaviour.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class AudioListener : public AudioBehaviour
{
    ZORVA_DECLARE_OBJECT(AudioListener, AudioBehaviour)
public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override {}
    void Update() override;
    void FixedUpdate() override;

    // Reads the transform and sets the kit's listener from it.
    void UpdateAttributes();
    // Moves the DSPs of the filters on the listener's game object into the effects group that ignores volume.
    void ApplyFilters();

    const Vector3f& GetPosition() const { return m_PreviousPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetListenerMatrix() const { return m_ListenerMatrix; }
    AudioVelocityUpdateMode GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
    void OnDidAddComponent(Component* component);

private:
    Vector3f m_PreviousPosition;
    Vector3f m_Velocity;
    AudioVelocityUpdateMode m_VelocityUpdateMode = kAudioVelocityUndecided;
    Matrix4x4f m_ListenerMatrix;
    IntrusiveListNode<AudioListener> m_Node;
};
