#pragma once
// Problems found while a shader is built, kept once each in a fixed order so that reports list them the
// same way every time.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <set>

class ShaderErrors
{
public:
    struct Record
    {
        core::string message;
        core::string file;
        core::string platform;
        int32_t line = 0;
        int32_t number = 0;
        uint8_t warning = 0;
        uint8_t runtime = 0;

        // By the warning flag, the platform, the number, the line, then the message.
        bool operator<(const Record& other) const;
    };

    // An equal record already present adds nothing.
    void AddError(const core::string& message, const core::string& file, const core::string& platform, int32_t line,
                  int32_t number, bool warning, bool runtime);
    // "Invalid channel binding (%d to %d)".
    void AddChannelBindingError(int32_t source, int32_t target);

    bool IsEmpty() const { return m_Records.empty(); }
    size_t Count() const { return m_Records.size(); }
    const std::set<Record>& GetRecords() const { return m_Records; }
    void Clear() { m_Records.clear(); }

private:
    std::set<Record> m_Records;
};
