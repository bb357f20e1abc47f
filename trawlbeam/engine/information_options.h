// "--help" and "--version" as the first argument: answered on stdout by the
// program users start and by the window program alike, before the command
// line is parsed and before any application object exists, so they need no
// display.
#pragma once

// The exit status after answering (0, or 1 when stdout could not be
// written); -1 when the first argument is neither.
int AnswerInformationOption(int argc, char* argv[]);
