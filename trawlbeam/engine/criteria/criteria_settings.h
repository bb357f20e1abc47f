// The criteria's part in the stored settings and the start-up command line:
// the criteria a new search starts from, the option flags it remembers, and
// how a criteria file is opened into a search window.
#pragma once

#include <QString>

#include "criteria/search_criteria.h"

// The start-up command line as a new or opened search takes it: the parsed
// record (null: none), which its owner keeps alive, and whether the search
// is the start-up window's (which takes every value given; later windows
// take them only with -pa or -o).
struct CommandLineUse {
  const CSearchCommandLineInfo* commandLine = nullptr;
  bool applicationStarting = false;
};

// The criteria of a new search: the look-in list is [DefaultFolder()], the
// eight option flags are read from the settings when RememberOptions is on,
// then the command line is applied.
SearchCriteria CriteriaFromSettings(const CommandLineUse& commandLine = {});

// Writes the eight option flags of criteria as 0 or 1 when RememberOptions
// is on, in one write of the store.
void SaveCriteriaOptions(const SearchCriteria& criteria);

// Reads a criteria file over criteria as a search window opens it: after a
// successful read the command line is applied once more when -po was given.
bool OpenCriteriaFile(const QString& path, SearchCriteria& criteria, const CommandLineUse& commandLine,
                      QString* errorText = nullptr);
