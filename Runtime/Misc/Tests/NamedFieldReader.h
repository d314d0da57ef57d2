#pragma once
// A transfer pass over named values, standing in for the serialized readers: each field the transfer
// function presents is looked up by name (or by a legacy name that the class accepts) and read when
// stored; fields not stored keep their values. It records the names in the order presented, so tests
// can check the stored order. With reading off it only records (the writing passes' order).

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

struct StoredValue
{
    double number = 0.0;
    std::string text;
    std::vector<double> list;
    std::vector<std::string> strings;

    StoredValue() = default;
    StoredValue(double value) : number(value) {}
    StoredValue(const char* value) : text(value) {}
    StoredValue(std::vector<double> values) : list(std::move(values)) {}
    StoredValue(std::vector<std::string> values) : strings(std::move(values)) {}
};

class NamedFieldReader
{
public:
    std::map<std::string, StoredValue> stored;
    // Stored (old) name to current name.
    std::map<std::string, std::string> legacyNames;
    int storedVersion = 1000;
    bool reading = true;
    std::vector<std::string> presented;

    bool IsReading() const { return reading; }
    void SetVersion(int) {}
    bool IsVersionAtMost(int version) const { return storedVersion <= version; }
    void Align() {}

    template <class T> void Transfer(T& data, const char* name)
    {
        presented.push_back(name);
        const StoredValue* value = reading ? Find(name) : nullptr;
        if constexpr (std::is_arithmetic_v<T>)
        {
            if (value != nullptr)
                data = static_cast<T>(value->number);
        }
        else if constexpr (std::is_same_v<T, core::string>)
        {
            if (value != nullptr)
                data = value->text.c_str();
        }
        else if constexpr (std::is_same_v<T, dynamic_array<int32_t>>)
        {
            if (value != nullptr)
            {
                data.clear();
                for (double element : value->list)
                    data.push_back(static_cast<int32_t>(element));
            }
        }
        else if constexpr (std::is_same_v<T, dynamic_array<core::string>>)
        {
            if (value != nullptr)
            {
                data.clear();
                for (const std::string& element : value->strings)
                    data.push_back(core::string(element.c_str()));
            }
        }
        else if constexpr (std::is_same_v<T, ColorRGBAf>)
        {
            if (value != nullptr && value->list.size() == 4)
                data = ColorRGBAf(static_cast<float>(value->list[0]), static_cast<float>(value->list[1]),
                                  static_cast<float>(value->list[2]), static_cast<float>(value->list[3]));
        }
        else if constexpr (requires(T & t, NamedFieldReader & r) { t.Transfer(r); })
            data.Transfer(*this);
    }

    template <class T> void TransferWithTypeString(T& data, const char* name, const char*) { Transfer(data, name); }

private:
    const StoredValue* Find(const char* name) const
    {
        std::map<std::string, StoredValue>::const_iterator found = stored.find(name);
        if (found != stored.end())
            return &found->second;
        for (const auto& legacy : legacyNames)
            if (legacy.second == name)
            {
                found = stored.find(legacy.first);
                if (found != stored.end())
                    return &found->second;
            }
        return nullptr;
    }
};
