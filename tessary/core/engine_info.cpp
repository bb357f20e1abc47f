/*
 * Keeps the version header out of engine_info.h, so callers need only the function.
 */
#include "engine_info.h"

#include "tessary_version.h"

const char* TessaryVersion() { return TESSARY_VERSION; }
