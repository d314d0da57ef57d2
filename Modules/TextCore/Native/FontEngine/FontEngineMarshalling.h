#pragma once
// How the glyph engine's records cross to and from scripts. Arrays of glyph rectangles, glyph records, pair
// records and glyph indices are handed to the engine as temporary arrays that borrow the script array's
// memory; what the engine wrote into a moved (grown) array is copied back into the script array. The script
// element classes live in "ZorvaEngine.TextCoreModule.dll"; without them nothing can be marshalled and the
// call raises "Cannot unmarshal. No scripting class type for element!".

#include "Modules/TextCore/Native/FontEngine/FontEngine.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace TextCore
{
extern const char* const kTextCoreModuleFileName;

// The script class of one record (namespace, name); raises the unmarshal exception when it is missing.
ScriptingClassPtr GetMarshallingElementClass(const char* nameSpace, const char* name);

template <class T> struct MarshalledElement;
template <> struct MarshalledElement<GlyphRect>
{
    static constexpr const char* kNamespace = "ZorvaEngine.TextCore";
    static constexpr const char* kName = "GlyphRect";
};
template <> struct MarshalledElement<GlyphMarshallingStruct>
{
    static constexpr const char* kNamespace = "ZorvaEngine.TextCore.LowLevel";
    static constexpr const char* kName = "GlyphMarshallingStruct";
};
template <> struct MarshalledElement<GlyphPairAdjustmentRecord>
{
    static constexpr const char* kNamespace = "ZorvaEngine.TextCore.LowLevel";
    static constexpr const char* kName = "GlyphPairAdjustmentRecord";
};

// Element count and first element of a script array (0 and null for a null array).
int32_t ScriptArrayLength(ScriptingArrayPtr array);
void* ScriptArrayData(ScriptingArrayPtr array);

// A script array seen as a native array of T for the length of one call.
template <class T> class MarshalledArray
{
public:
    explicit MarshalledArray(ScriptingArrayPtr array) : m_Array(array), m_Native(kMemTempAlloc)
    {
        CheckElementClass();
        m_Script = static_cast<T*>(ScriptArrayData(array));
        m_Length = ScriptArrayLength(array);
        if (m_Script != nullptr)
            m_Native.assign_external(m_Script, m_Script + m_Length);
    }
    MarshalledArray(const MarshalledArray&) = delete;
    MarshalledArray& operator=(const MarshalledArray&) = delete;

    dynamic_array<T>& Native() { return m_Native; }
    // Copies back what the engine wrote when the native array no longer is the script's memory.
    void CopyBack()
    {
        if (m_Script == nullptr || m_Native.data() == m_Script)
            return;
        const size_t count = m_Native.size() < size_t(m_Length) ? m_Native.size() : size_t(m_Length);
        if (count != 0)
            std::memcpy(m_Script, m_Native.data(), count * sizeof(T));
    }

private:
    void CheckElementClass()
    {
        if constexpr (!std::is_same_v<T, uint32_t>)
            GetMarshallingElementClass(MarshalledElement<T>::kNamespace, MarshalledElement<T>::kName);
    }

    ScriptingArrayPtr m_Array;
    T* m_Script = nullptr;
    int32_t m_Length = 0;
    dynamic_array<T> m_Native;
};

// The script face-information record: the two names as script strings, then the seventeen 4-byte values.
struct ScriptFaceInfo
{
    ScriptingStringPtr familyName = nullptr;
    ScriptingStringPtr styleName = nullptr;
    int32_t pointSize = 0;
    float values[16] = {};
};
void MarshalFaceInfo(const FaceInfo& info, ScriptFaceInfo& out);
} // namespace TextCore
