#pragma once
// A text-changed subscriber that raises for the first texts it hears of, as a failing script listener would: the
// component's rebuild then ends in its exception. It leaves the channel with its scope.

#include "packages/text/core/RGX_EventHub.h"

#include "Tarvik/Exception.h"

namespace texttest
{
class RaisingTextListener
{
public:
    explicit RaisingTextListener(int raises) : m_Raises(raises)
    {
        m_Handler = Zorva::Text::RGX_EventHub::ObjectCallback::FromLambda(
            [this](Tarvik::Object*)
            {
                if (m_Raises-- > 0)
                    Tarvik::Throw<Tarvik::InvalidOperationException>("text listener failed");
            });
        Zorva::Text::RGX_EventHub::TextChanged()->Add(m_Handler);
    }
    ~RaisingTextListener() { Zorva::Text::RGX_EventHub::TextChanged()->Remove(m_Handler); }
    RaisingTextListener(const RaisingTextListener&) = delete;
    RaisingTextListener& operator=(const RaisingTextListener&) = delete;

private:
    int m_Raises;
    Zorva::Text::RGX_EventHub::ObjectCallback* m_Handler = nullptr;
};
} // namespace texttest
