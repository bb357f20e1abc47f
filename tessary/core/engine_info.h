// The core's version text, taken from the build's version header so the
// about box and the command line report the same number.
#pragma once

const char* TessaryVersion();
