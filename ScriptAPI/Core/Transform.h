#pragma once
// ZorvaEngine.Transform: where a game object is, and its place in the hierarchy. The engine keeps every
// value; this side adds what the engine leaves to scripts: Euler angles, direction vectors, translation and
// rotation in either space, rotation about a point, lookup by name and enumeration of the children.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/ValueTypes.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

class Transform : public Component
{
    TARVIK_CLASS(Transform, Component)

public:
    class Enumerator;

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    // Degrees.
    Vector3 get_eulerAngles();
    void set_eulerAngles(Vector3 value);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    Vector3 get_right();
    Vector3 get_up();
    Vector3 get_forward();
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();

    Transform* get_parent();
    // A rect transform warns on every assignment: SetParent says whether the world pose stays.
    void set_parent(Transform* value);
    Transform* get_parentInternal();
    void set_parentInternal(Transform* value);
    Transform* GetParent();
    void SetParent(Transform* parent);
    void SetParent(Transform* parent, bool worldPositionStays);

    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);

    void Translate(Vector3 translation, Space relativeTo);
    void Translate(Vector3 translation);
    void Translate(float x, float y, float z);
    // Degrees, about the local axes (Self) or the world axes.
    void Rotate(Vector3 eulers, Space relativeTo);
    void Rotate(Vector3 eulers);
    void Rotate(float xAngle, float yAngle, float zAngle);
    // Radians.
    void RotateAroundInternal(Vector3 axis, float angle);
    // Degrees, about a world axis through a world point.
    void RotateAround(Vector3 point, Vector3 axis, float angle);

    Vector3 TransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);

    Transform* get_root();
    Transform* GetRoot();
    int32_t get_childCount();
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int32_t index);
    int32_t GetSiblingIndex();
    static Transform* FindRelativeTransformWithPath(Transform* transform, Tarvik::String* path, bool activeOnly);
    // "" is this transform, ".." its parent, "a/b" a child's child; null when nothing matches.
    Transform* Find(Tarvik::String* n);
    bool IsChildOf(Transform* parent);
    bool get_hasChanged();
    void set_hasChanged(bool value);
    Enumerator* GetEnumerator();
    Transform* GetChild(int32_t index);
};

// Walks the children by index: it sees the child list as it is at each step.
class Transform::Enumerator final : public Tarvik::Object, public Tarvik::IEnumerator
{
    TARVIK_CLASS(Enumerator, Tarvik::Object)

public:
    Enumerator() = default;
    explicit Enumerator(Transform* outerTransform) : outer(outerTransform) {}

    Tarvik::Object* get_Current() override;
    bool MoveNext() override;
    void Reset() override { currentIndex = -1; }

    Transform* outer = nullptr;
    int32_t currentIndex = -1;
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::Space)
