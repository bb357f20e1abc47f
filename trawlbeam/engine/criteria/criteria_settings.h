// The criteria's part in the stored settings and the start-up command line:
// the criteria a new search starts from, the option flags it remembers, and
// how a criteria file is opened into a search window.
#pragma once

#include <QString>

#include "criteria/search_criteria.h"

// The criteria of a new search: the look-in list is [DefaultFolder()], the
// eight option flags are read from the settings when RememberOptions is on,
// then the application's command line (registered below) is applied.
SearchCriteria CriteriaFromSettings();

// Writes the eight option flags of criteria as 0 or 1 when RememberOptions
// is on, in one write of the store.
void SaveCriteriaOptions(const SearchCriteria& criteria);

// Reads a criteria file over criteria as a search window opens it: after a
// successful read the command line is applied once more when -po was given.
bool OpenCriteriaFile(const QString& path, SearchCriteria& criteria, QString* errorText = nullptr);

// The application's parsed command line, registered once by the application
// object (null unregisters); the record must outlive its registration.
void SetApplicationCommandLine(const CSearchCommandLineInfo* commandLine);
const CSearchCommandLineInfo* ApplicationCommandLine();
// True only while the start-up search window is being created.
void SetApplicationStarting(bool starting);
bool ApplicationStarting();
