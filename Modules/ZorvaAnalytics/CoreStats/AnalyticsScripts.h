#pragma once
// Whether scripts can hear the analytics services: the script runtime is up and the analytics module's
// script classes are loaded. Until then the services call nothing, and log nothing about missing classes.

bool AnalyticsScriptsPresent();
