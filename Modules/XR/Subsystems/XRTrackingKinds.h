#pragma once
// The prototypes of the tracking kinds, registered after the kinds before them: planes (seventh), raycasts,
// reference points and sessions (tenth, last).

class XRSubsystemManager;

void RegisterXRTrackingPrototypes(XRSubsystemManager& manager);
