#pragma once
// What the sound layer hands the kit as a sound's or channel's user data, so that a callback can find its
// owner: a tag (the CRC-32 of the owner type's name), the owner and that name. A callback that finds another
// tag treats the record as having no owner.

#include "Runtime/Utilities/CRC32.h"

#include <cstdint>
#include <cstring>

struct SoundUserDataGeneric
{
    uint32_t m_Tag = 0;
    void* m_Owner = nullptr;
    const char* m_TypeName = "";

    static uint32_t TagOf(const char* typeName) { return Crc32Compute(typeName, std::strlen(typeName)); }

    void Set(void* owner, const char* typeName)
    {
        m_Tag = TagOf(typeName);
        m_Owner = owner;
        m_TypeName = typeName;
    }
    // The owner when the record carries the tag of `typeName`, else null.
    template <class T> static T* OwnerOf(const void* record, const char* typeName)
    {
        if (record == nullptr)
            return nullptr;
        const SoundUserDataGeneric* data = static_cast<const SoundUserDataGeneric*>(record);
        return data->m_Tag == TagOf(typeName) ? static_cast<T*>(data->m_Owner) : nullptr;
    }
};

// Reports a sound-layer operation called off the main thread; true when on it.
bool CheckSoundMainThread(const char* function);
#define ZORVA_SOUND_MAIN_THREAD() CheckSoundMainThread(__PRETTY_FUNCTION__)
