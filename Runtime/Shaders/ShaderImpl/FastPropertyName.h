#pragma once
// Shader properties, built-in parameters and texture environments are addressed by a 32-bit id instead of
// their text. A name is looked up once, when its FastPropertyName is initialised; afterwards comparing
// properties is comparing integers. Ids never change meaning while the engine runs. Any thread may
// initialise and read names after start-up; names initialised during static start-up get their id when the
// table is created.

#include <cstdint>

struct FastPropertyName
{
    // Top two bits of a built-in id: the table the low 30 bits index.
    static constexpr uint32_t kBuiltinVectorTag = 0x40000000u;
    static constexpr uint32_t kBuiltinMatrixTag = 0x80000000u;
    static constexpr uint32_t kBuiltinTexEnvTag = 0xC0000000u;
    static constexpr uint32_t kTagMask = 0xC0000000u;

    // -1: no name ("<noninit>").
    int32_t index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    void Init(const char* name);
    // The text of the id; "<noninit>" for -1 and for ids the table does not hold.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && ((uint32_t)index & kTagMask) != 0; }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
};

int32_t GetPropertyID(const char* name);
// Low 28 bits of the CRC-32 of the text; animation bindings address material properties by it.
uint32_t ComputePropertyNameHash(const char* text);
// The id of a stored name with that hash (the last in name order when several share it), or -1.
int32_t FindPropertyByNameHash(uint32_t hash);
