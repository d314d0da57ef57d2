#pragma once
// The revision of the sources this build was made from (the commit's short name, or what ZORVA_REVISION said
// at build time), or "" when the build could not tell.

const char* BuildRevision();
