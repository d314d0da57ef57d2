#pragma once
// The engine's feature-usage flags: which optional features the running game has used.

struct FeatureUsageFlags
{
    bool keyboardUsed = false; // a touch-screen keyboard was created
};

FeatureUsageFlags& GetFeatureUsageFlags();
