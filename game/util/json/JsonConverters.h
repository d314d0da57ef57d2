#pragma once
// Pairs of functions that turn the engine's value types into JSON tree objects and back, and EncodeMembers,
// which converts any script object member by member, picking the converter of each member by its declared
// type's short name ("Encode" + "Vector3"). Encoders leave out zero components; decoders read a missing
// member as 0 and do not check kinds. A curve's wrap modes are written and read as the wrap mode's name.

#include "game/util/json/JsonNode.h"

#include "ScriptAPI/Core/AnimationCurve.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/LayerMask.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectOffset.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"

#include "Tarvik/Dictionary.h"

namespace Game
{
class JsonConverters final : public Tarvik::Object
{
    TARVIK_CLASS(JsonConverters, Tarvik::Object)

public:
    static JsonNode* EncodeVector2(ZorvaEngine::Vector2 value);
    static ZorvaEngine::Vector2 DecodeVector2(JsonNode* node);
    static JsonNode* EncodeVector3(ZorvaEngine::Vector3 value);
    static ZorvaEngine::Vector3 DecodeVector3(JsonNode* node);
    static JsonNode* EncodeVector4(ZorvaEngine::Vector4 value);
    static ZorvaEngine::Vector4 DecodeVector4(JsonNode* node);
    // w first.
    static JsonNode* EncodeQuaternion(ZorvaEngine::Quaternion value);
    static ZorvaEngine::Quaternion DecodeQuaternion(JsonNode* node);
    static JsonNode* EncodeColor(ZorvaEngine::Color value);
    // A missing channel, alpha included, is 0; a later member of a name wins.
    static ZorvaEngine::Color DecodeColor(JsonNode* node);
    // Members m<row><column>, rows outer.
    static JsonNode* EncodeMatrix4x4(ZorvaEngine::Matrix4x4 value);
    static ZorvaEngine::Matrix4x4 DecodeMatrix4x4(JsonNode* node);
    // Always writes "value", also for an empty mask.
    static JsonNode* EncodeLayerMask(ZorvaEngine::LayerMask value);
    static ZorvaEngine::LayerMask DecodeLayerMask(JsonNode* node);
    // x, y, height, width.
    static JsonNode* EncodeRect(ZorvaEngine::Rect value);
    static ZorvaEngine::Rect DecodeRect(JsonNode* node);
    // bottom, left, right, top; an absent offset gives a Null node.
    static JsonNode* EncodeRectOffset(ZorvaEngine::RectOffset* value);
    static ZorvaEngine::RectOffset* DecodeRectOffset(JsonNode* node);
    static JsonNode* EncodeKeyframe(ZorvaEngine::Keyframe value);
    static ZorvaEngine::Keyframe DecodeKeyframe(JsonNode* node);
    // preWrapMode, postWrapMode (the names), then keys when there are any.
    static JsonNode* EncodeAnimationCurve(ZorvaEngine::AnimationCurve* value);
    // A wrap-mode member that names no wrap mode leaves the curve's own.
    static ZorvaEngine::AnimationCurve* DecodeAnimationCurve(JsonNode* node);

    // One member per convertible public instance field, then property, of the object; a Null node for an
    // object already being converted by the same top-level call (a cycle) or for an absent object. The set
    // of converted objects is emptied when the top-level call returns.
    static JsonNode* EncodeMembers(Tarvik::Object* value);

    // The objects the running EncodeMembers call has converted, by the objects' equality.
    static Tarvik::Dictionary<Tarvik::Object*, bool>* s_convertedObjects;
    static int32_t s_encodeDepth;
};
} // namespace Game
