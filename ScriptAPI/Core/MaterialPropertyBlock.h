#pragma once
// ZorvaEngine.MaterialPropertyBlock: property values for renderers, held in a native property sheet that the
// block owns one reference to from construction until its dispose step (or, when the script forgets it, its
// finaliser). After that every property call raises System.ArgumentNullException ("_zorva_self").

#include "ScriptAPI/Core/Color.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class MaterialPropertyBlock final : public Tarvik::Object
{
    TARVIK_CLASS(MaterialPropertyBlock, Tarvik::Object)

public:
    MaterialPropertyBlock();
    void Finalize() override;

    void SetFloat(int32_t nameID, float value);
    void SetFloat(Tarvik::String* name, float value);
    // Stored as a colour: converted to linear in linear colour space.
    void SetColor(int32_t nameID, Color value);
    void SetColor(Tarvik::String* name, Color value);
    // Keeps the sheet's storage for the next fill.
    void Clear();
    // Releases the sheet once; later calls do nothing.
    void Dispose();

    // The native sheet; null once released.
    void* m_Ptr = nullptr;
};
} // namespace ZorvaEngine
