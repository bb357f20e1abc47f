/*
 * Returns the TRAWLBEAM_VERSION macro as a C string through one function.
 */
#include "engine_info.h"

#include "trawlbeam_version.h"

const char* TrawlbeamVersion() { return TRAWLBEAM_VERSION; }
