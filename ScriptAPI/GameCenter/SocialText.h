#pragma once
// The text forms of the social result objects: values in their invariant text (booleans as "True" and "False",
// numbers in the general format, dates as "MM/dd/yyyy HH:mm:ss", a null string as nothing) joined by one
// separator or after labels.

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Format.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace ZorvaEngine::SocialPlatforms
{
constexpr const char* kSocialTextSeparator = " - ";

class SocialText
{
public:
    SocialText& Separator() { return Label(kSocialTextSeparator); }
    SocialText& Label(const char* label)
    {
        m_Text += label;
        return *this;
    }
    SocialText& Add(const Tarvik::String* value)
    {
        if (value != nullptr)
            m_Text += value->ToUtf8();
        return *this;
    }
    SocialText& Add(bool value)
    {
        m_Text += value ? "True" : "False";
        return *this;
    }
    SocialText& Add(int64_t value)
    {
        Tarvik::AppendGeneral(Tarvik::InvariantNumberFormat(), value, m_Text);
        return *this;
    }
    SocialText& Add(int32_t value) { return Add(int64_t(value)); }
    SocialText& Add(uint32_t value) { return Add(int64_t(value)); }
    SocialText& Add(double value)
    {
        Tarvik::AppendGeneral(Tarvik::InvariantNumberFormat(), value, m_Text);
        return *this;
    }
    SocialText& Add(const Tarvik::DateTime& value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", int(value.Month()), int(value.Day()),
                      int(value.Year()), int(value.Hour()), int(value.Minute()), int(value.Second()));
        m_Text += text;
        return *this;
    }
    Tarvik::String* Make() const { return Tarvik::String::New(m_Text); }

private:
    std::string m_Text;
};
} // namespace ZorvaEngine::SocialPlatforms
