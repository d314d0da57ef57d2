#pragma once
// Small questions the engine asks the platform through plain functions: device and bundle facts, the player
// settings the shell reads, the system language, the network's reachability and the sleep switch.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// Whether the screen may dim and lock while idle: the inverse of the application's idle-timer switch.
bool IsScreenSleepAllowed();
void SetScreenSleepAllowed(bool allowed);

int GetProcessorCountStub();
const char* GetDeviceModel();
const char* GetDeviceUniqueIdentifier();
const char* GetDeviceName();
const char* GetSystemVersion();
core::string GetDocumentsPath();
core::string GetCachesPath();
// The device model text begins with "iPhone"; computed once.
bool IsIPhoneModel();
// The vibration: system sound 4095.
void PlayVibration();

bool GetUseOSAutorotation();
int GetAccelerometerFrequency();
int GetAppInBackgroundBehavior();
bool GetDeferSystemGestureTop();
bool GetDeferSystemGestureLeft();
bool GetDeferSystemGestureBottom();
bool GetDeferSystemGestureRight();
bool GetHideHomeButton();

// The engine's number of the user's preferred language (42 for none or one not known); computed once.
int GetSystemLanguage();
// 0 not reachable, 1 through the carrier's network, 2 through a local network.
int GetInternetReachability();
// The file system's flag change on iOS: marks the path as left out of backups or clears the mark when the
// backup bits (0 and 3) ask for it; true when nothing was asked or the mark changed.
bool SetFileBackupExclusion(const char* path, uint32_t mask, uint32_t flags);
