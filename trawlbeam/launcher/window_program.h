// The window program, a separate executable beside the program users start,
// so that a start with -o loads Qt Core and the search engine only and never
// the window libraries.
#pragma once

// Replaces this process with the window program found in the folder of this
// executable (links resolved), or else in the installation's folder for it
// (<libexecdir>/trawlbeam, found relative to this executable's folder), with
// the same arguments, argv[0] included:
// the process id, the standard streams and the exit status become the window
// program's. Returns only when it could not be started, after saying why on
// stderr; the return value is then the exit status (127 when it is missing,
// 126 when it cannot be run).
int RunWindowProgram(char* argv[]);
