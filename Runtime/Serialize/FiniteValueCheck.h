#pragma once
// Refuses the stored numbers of an object that are not finite: a value read as infinity or not-a-number takes
// its default instead, and the object posts one warning naming itself and every field it refused. A record
// (a joint's limits, springs, drives, motors) is walked through its own transfer function, so its fields are
// named as the file stores them ("m_Limits.max") and a record type needs nothing more to be checked.
//
//   FiniteValueCheck check(*this);
//   check.EachValue(m_Limits, JointLimits(), "m_Limits");          // each refused value takes its default
//   check.WholeRecord(m_TargetRotation, Quaternionf::identity(), "m_TargetRotation");
//   // the warning is posted when check goes out of scope

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

class Object;

namespace finitecheck
{
// Visits every float of a record with its dotted path; other scalars are passed over.
template <class Visit> class FloatWalk : public TransferBase
{
public:
    explicit FloatWalk(Visit& visit) : m_Visit(visit) {}

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        const size_t mark = Push(name);
        if constexpr (std::is_same_v<T, float>)
            m_Visit(data, m_Path);
        else if constexpr (!std::is_arithmetic_v<T> && !std::is_enum_v<T>)
            SerializeTraits<T>::Transfer(data, *this);
        Pop(mark);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags flags = kNoTransferFlags)
    {
        Transfer(data, name, flags);
    }
    template <class T> void TransferBasicData(T&) {}
    void Align() {}

private:
    size_t Push(const char* name)
    {
        const size_t mark = m_Length;
        const size_t length = name != nullptr ? std::strlen(name) : 0;
        const size_t dot = m_Length > 0 ? 1 : 0;
        // A path too long for the buffer keeps its head: the field is still refused, its name cut short.
        if (m_Length + dot + length < sizeof(m_Path))
        {
            if (dot != 0)
                m_Path[m_Length++] = '.';
            std::memcpy(m_Path + m_Length, name, length);
            m_Length += length;
            m_Path[m_Length] = 0;
        }
        return mark;
    }
    void Pop(size_t mark)
    {
        m_Length = mark;
        m_Path[m_Length] = 0;
    }

    Visit& m_Visit;
    char m_Path[128] = {};
    size_t m_Length = 0;
};

template <class T, class Visit> void WalkFloats(T& record, const char* name, Visit&& visit)
{
    FloatWalk<std::remove_reference_t<Visit>> walk(visit);
    walk.Transfer(record, name);
}
} // namespace finitecheck

class FiniteValueCheck
{
public:
    explicit FiniteValueCheck(const Object& owner) : m_Owner(owner) {}
    FiniteValueCheck(const FiniteValueCheck&) = delete;
    FiniteValueCheck& operator=(const FiniteValueCheck&) = delete;
    // Posts the warning when anything was refused.
    ~FiniteValueCheck();

    // Each value of the record that is not finite takes the fallback's value in its place.
    template <class T> void EachValue(T& record, const T& fallback, const char* name)
    {
        float defaults[kMaxValues];
        CollectValues(fallback, name, defaults);
        size_t index = 0;
        finitecheck::WalkFloats(record, name,
                                [&](float& value, const char* path)
                                {
                                    if (!std::isfinite(value))
                                    {
                                        Refuse(path, value, defaults[index]);
                                        value = defaults[index];
                                    }
                                    ++index;
                                });
    }
    // Any value of the record not finite: the whole record takes the fallback, for values that only mean
    // something together (a rotation's four).
    template <class T> void WholeRecord(T& record, const T& fallback, const char* name)
    {
        float defaults[kMaxValues];
        CollectValues(fallback, name, defaults);
        size_t index = 0;
        bool refused = false;
        finitecheck::WalkFloats(record, name,
                                [&](float& value, const char* path)
                                {
                                    if (!std::isfinite(value))
                                    {
                                        Refuse(path, value, defaults[index]);
                                        refused = true;
                                    }
                                    ++index;
                                });
        if (refused)
            record = fallback;
    }

    int GetRefusedCount() const { return m_Refused; }

private:
    // No record of the joints or of the 2D joints holds more floats than this.
    static constexpr size_t kMaxValues = 16;

    template <class T> static void CollectValues(const T& fallback, const char* name, float (&values)[kMaxValues])
    {
        static_assert(sizeof(T) <= kMaxValues * sizeof(float), "the record holds more floats than are kept");
        T copy = fallback;
        size_t index = 0;
        finitecheck::WalkFloats(copy, name, [&](float& value, const char*) { values[index++] = value; });
    }
    void Refuse(const char* path, float value, float fallback);

    const Object& m_Owner;
    core::string m_Fields;
    int m_Refused = 0;
};
