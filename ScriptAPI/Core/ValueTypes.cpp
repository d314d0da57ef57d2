#include "ScriptAPI/Core/ValueTypes.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

using namespace ZorvaEngine;

TARVIK_REGISTER(Vector2, kCoreModuleImage, "ZorvaEngine", "Vector2")
{
    r.Field("x", &Vector2::x);
    r.Field("y", &Vector2::y);
}
TARVIK_REGISTER(Vector3, kCoreModuleImage, "ZorvaEngine", "Vector3")
{
    r.Field("x", &Vector3::x);
    r.Field("y", &Vector3::y);
    r.Field("z", &Vector3::z);
}
TARVIK_REGISTER(Vector4, kCoreModuleImage, "ZorvaEngine", "Vector4")
{
    r.Field("x", &Vector4::x);
    r.Field("y", &Vector4::y);
    r.Field("z", &Vector4::z);
    r.Field("w", &Vector4::w);
}
TARVIK_REGISTER(Vector2Int, kCoreModuleImage, "ZorvaEngine", "Vector2Int")
{
    r.Field("m_X", &Vector2Int::m_X);
    r.Field("m_Y", &Vector2Int::m_Y);
}
TARVIK_REGISTER(Vector3Int, kCoreModuleImage, "ZorvaEngine", "Vector3Int")
{
    r.Field("m_X", &Vector3Int::m_X);
    r.Field("m_Y", &Vector3Int::m_Y);
    r.Field("m_Z", &Vector3Int::m_Z);
}
TARVIK_REGISTER(Quaternion, kCoreModuleImage, "ZorvaEngine", "Quaternion")
{
    r.Field("x", &Quaternion::x);
    r.Field("y", &Quaternion::y);
    r.Field("z", &Quaternion::z);
    r.Field("w", &Quaternion::w);
}
TARVIK_REGISTER(Matrix4x4, kCoreModuleImage, "ZorvaEngine", "Matrix4x4")
{
    r.Field("m00", &Matrix4x4::m00);
    r.Field("m10", &Matrix4x4::m10);
    r.Field("m20", &Matrix4x4::m20);
    r.Field("m30", &Matrix4x4::m30);
    r.Field("m01", &Matrix4x4::m01);
    r.Field("m11", &Matrix4x4::m11);
    r.Field("m21", &Matrix4x4::m21);
    r.Field("m31", &Matrix4x4::m31);
    r.Field("m02", &Matrix4x4::m02);
    r.Field("m12", &Matrix4x4::m12);
    r.Field("m22", &Matrix4x4::m22);
    r.Field("m32", &Matrix4x4::m32);
    r.Field("m03", &Matrix4x4::m03);
    r.Field("m13", &Matrix4x4::m13);
    r.Field("m23", &Matrix4x4::m23);
    r.Field("m33", &Matrix4x4::m33);
}
TARVIK_REGISTER(Color, kCoreModuleImage, "ZorvaEngine", "Color")
{
    r.Field("r", &Color::r);
    r.Field("g", &Color::g);
    r.Field("b", &Color::b);
    r.Field("a", &Color::a);
}
TARVIK_REGISTER(Color32, kCoreModuleImage, "ZorvaEngine", "Color32")
{
    r.Field("r", &Color32::r);
    r.Field("g", &Color32::g);
    r.Field("b", &Color32::b);
    r.Field("a", &Color32::a);
}
TARVIK_REGISTER(Rect, kCoreModuleImage, "ZorvaEngine", "Rect")
{
    r.Field("m_XMin", &Rect::m_XMin);
    r.Field("m_YMin", &Rect::m_YMin);
    r.Field("m_Width", &Rect::m_Width);
    r.Field("m_Height", &Rect::m_Height);
}
TARVIK_REGISTER(RectInt, kCoreModuleImage, "ZorvaEngine", "RectInt")
{
    r.Field("m_XMin", &RectInt::m_XMin);
    r.Field("m_YMin", &RectInt::m_YMin);
    r.Field("m_Width", &RectInt::m_Width);
    r.Field("m_Height", &RectInt::m_Height);
}
TARVIK_REGISTER(Bounds, kCoreModuleImage, "ZorvaEngine", "Bounds")
{
    r.Field("m_Center", &Bounds::m_Center);
    r.Field("m_Extents", &Bounds::m_Extents);
}
TARVIK_REGISTER(BoundsInt, kCoreModuleImage, "ZorvaEngine", "BoundsInt")
{
    r.Field("m_Position", &BoundsInt::m_Position);
    r.Field("m_Size", &BoundsInt::m_Size);
}
TARVIK_REGISTER(LayerMask, kCoreModuleImage, "ZorvaEngine", "LayerMask")
{
    r.Field("m_Mask", &LayerMask::m_Mask);
}
TARVIK_REGISTER(PropertyName, kCoreModuleImage, "ZorvaEngine", "PropertyName")
{
    r.Field("id", &PropertyName::id);
}
TARVIK_REGISTER(Rendering::SphericalHarmonicsL2, kCoreModuleImage, "ZorvaEngine.Rendering", "SphericalHarmonicsL2")
{
    r.Field("shr0", &Rendering::SphericalHarmonicsL2::shr0);
    r.Field("shr1", &Rendering::SphericalHarmonicsL2::shr1);
    r.Field("shr2", &Rendering::SphericalHarmonicsL2::shr2);
    r.Field("shr3", &Rendering::SphericalHarmonicsL2::shr3);
    r.Field("shr4", &Rendering::SphericalHarmonicsL2::shr4);
    r.Field("shr5", &Rendering::SphericalHarmonicsL2::shr5);
    r.Field("shr6", &Rendering::SphericalHarmonicsL2::shr6);
    r.Field("shr7", &Rendering::SphericalHarmonicsL2::shr7);
    r.Field("shr8", &Rendering::SphericalHarmonicsL2::shr8);
    r.Field("shg0", &Rendering::SphericalHarmonicsL2::shg0);
    r.Field("shg1", &Rendering::SphericalHarmonicsL2::shg1);
    r.Field("shg2", &Rendering::SphericalHarmonicsL2::shg2);
    r.Field("shg3", &Rendering::SphericalHarmonicsL2::shg3);
    r.Field("shg4", &Rendering::SphericalHarmonicsL2::shg4);
    r.Field("shg5", &Rendering::SphericalHarmonicsL2::shg5);
    r.Field("shg6", &Rendering::SphericalHarmonicsL2::shg6);
    r.Field("shg7", &Rendering::SphericalHarmonicsL2::shg7);
    r.Field("shg8", &Rendering::SphericalHarmonicsL2::shg8);
    r.Field("shb0", &Rendering::SphericalHarmonicsL2::shb0);
    r.Field("shb1", &Rendering::SphericalHarmonicsL2::shb1);
    r.Field("shb2", &Rendering::SphericalHarmonicsL2::shb2);
    r.Field("shb3", &Rendering::SphericalHarmonicsL2::shb3);
    r.Field("shb4", &Rendering::SphericalHarmonicsL2::shb4);
    r.Field("shb5", &Rendering::SphericalHarmonicsL2::shb5);
    r.Field("shb6", &Rendering::SphericalHarmonicsL2::shb6);
    r.Field("shb7", &Rendering::SphericalHarmonicsL2::shb7);
    r.Field("shb8", &Rendering::SphericalHarmonicsL2::shb8);
}
