/*
 * Sets the shared default values of UIVertex and registers it, UICharInfo and UILineInfo field by
 * field. InitializeClass is handed to the registration as the static constructor, and until it has
 * run the three static values hold only their empty initial state.
 */
#include "ScriptAPI/TextRendering/UIVertex.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
Color32 UIVertex::defaultColor{};
Vector4 UIVertex::defaultTangent{};
UIVertex UIVertex::plainVertex{};

// defaultColor and defaultTangent must be assigned before the plain vertex is built, because it
// copies both; in the other order it would keep their empty initial values.
void UIVertex::InitializeClass()
{
    defaultColor = Color32(255, 255, 255, 255);
    defaultTangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
    UIVertex plain{};
    plain.position = Vector3(0.0f, 0.0f, 0.0f);
    plain.normal = Vector3(0.0f, 0.0f, -1.0f);
    plain.tangent = defaultTangent;
    plain.color = defaultColor;
    plain.uv0 = plain.uv1 = plain.uv2 = plain.uv3 = Vector2(0.0f, 0.0f);
    // The static is written in one assignment, once the local copy has all its fields set.
    plainVertex = plain;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::UIVertex, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine", "UIVertex")
{
    using ZorvaEngine::UIVertex;
    r.Field("position", &UIVertex::position);
    r.Field("normal", &UIVertex::normal);
    r.Field("tangent", &UIVertex::tangent);
    r.Field("color", &UIVertex::color);
    r.Field("uv0", &UIVertex::uv0);
    r.Field("uv1", &UIVertex::uv1);
    r.Field("uv2", &UIVertex::uv2);
    r.Field("uv3", &UIVertex::uv3);
    r.StaticField("defaultColor", &UIVertex::defaultColor);
    r.StaticField("defaultTangent", &UIVertex::defaultTangent);
    r.StaticField("plainVertex", &UIVertex::plainVertex);
    r.StaticConstructor(&UIVertex::InitializeClass);
}

TARVIK_REGISTER(ZorvaEngine::UICharInfo, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine", "UICharInfo")
{
    using ZorvaEngine::UICharInfo;
    r.Field("cursorPos", &UICharInfo::cursorPos);
    r.Field("charWidth", &UICharInfo::charWidth);
}

TARVIK_REGISTER(ZorvaEngine::UILineInfo, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine", "UILineInfo")
{
    using ZorvaEngine::UILineInfo;
    r.Field("startCharIdx", &UILineInfo::startCharIdx);
    r.Field("height", &UILineInfo::height);
    r.Field("topY", &UILineInfo::topY);
    r.Field("leading", &UILineInfo::leading);
}
