#pragma once
// Where the flexbox layout kit's nodes live: under the "Yoga" label, from the UI module's start on. The hooks
// stay past the module's clean-up, so that a node the scripts still hold goes back where it came from.

namespace UI
{
void InstallLayoutMemoryHooks();
}
