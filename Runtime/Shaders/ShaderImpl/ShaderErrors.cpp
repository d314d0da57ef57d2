/*
 * Collects shader build problems in an ordered set whose comparison both sorts the reports and
 * decides which records count as duplicates.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderErrors.h"

#include <cstdio>

bool ShaderErrors::Record::operator<(const Record& other) const
{
    // File and runtime take no part, so a record that differs from a stored one only there is
    // dropped on insertion.
    if (warning != other.warning)
        return warning < other.warning;
    if (platform != other.platform)
        return platform < other.platform;
    if (number != other.number)
        return number < other.number;
    if (line != other.line)
        return line < other.line;
    return message < other.message;
}

void ShaderErrors::AddError(const core::string& message, const core::string& file, const core::string& platform,
                            int32_t line, int32_t number, bool warning, bool runtime)
{
    Record record;
    record.message = message;
    record.file = file;
    record.platform = platform;
    record.line = line;
    record.number = number;
    record.warning = warning ? 1 : 0;
    record.runtime = runtime ? 1 : 0;
    m_Records.insert(record);
}

void ShaderErrors::AddChannelBindingError(int32_t source, int32_t target)
{
    // Two int32 values of at most 11 characters give 52 characters, which fits.
    char text[64];
    std::snprintf(text, sizeof(text), "Invalid channel binding (%d to %d)", source, target);
    AddError(core::string(text), core::string(), core::string(), -1, 0, false, false);
}
