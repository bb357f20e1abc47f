/*
 * Returns the version text that scalora_version.h defines, fixed at compile time.
 */
#include "engine_info.h"

#include "scalora_version.h"

const char* ScaloraVersion() { return SCALORA_VERSION; }
