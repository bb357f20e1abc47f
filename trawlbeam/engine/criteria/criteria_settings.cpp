/*
 * Builds search criteria from three layers and stores their options again. Defaults come first,
 * then remembered settings, then the command line, so each later layer is applied over the earlier
 * ones. Criteria files follow their own path, where the command line is applied only on request.
 */
#include "criteria/criteria_settings.h"

#include "cli/command_line_info.h"
#include "criteria/criteria_file.h"
#include "store/settings_store.h"

SearchCriteria CriteriaFromSettings(const CommandLineUse& commandLine) {
  SearchCriteria c;
  c.LookInList = {NormaliseLookInFolder(DefaultFolder())};
  const settings::Store store;
  // When options are not remembered, the stored values are ignored and the defaults of a new
  // SearchCriteria stand.
  if (store.Read(settings::kRememberOptions)) {
    c.MatchFilenameCase = store.Read(settings::kMatchFilenameCase, c.MatchFilenameCase);
    c.MatchContentsCase = store.Read(settings::kMatchContentsCase, c.MatchContentsCase);
    c.AutoConvertToDos = store.Read(settings::kAutoConvertToDos, c.AutoConvertToDos);
    c.TreatContentsAsRegExp = store.Read(settings::kTreatContentsAsRegExp, c.TreatContentsAsRegExp);
    c.ExcludeFilename = store.Read(settings::kExcludeFilename, c.ExcludeFilename);
    c.OnePhaseSearch = store.Read(settings::kOnePhaseSearch, c.OnePhaseSearch);
    c.EOLUnix = store.Read(settings::kEOLUnix, c.EOLUnix);
    c.EOLMac = store.Read(settings::kEOLMac, c.EOLMac);
  }
  if (commandLine.commandLine) c.ApplyCommandLine(*commandLine.commandLine, commandLine.applicationStarting);
  return c;
}

void SaveCriteriaOptions(const SearchCriteria& c) {
  settings::Store store;
  if (!store.Read(settings::kRememberOptions)) return;
  // These keys mirror the ones CriteriaFromSettings reads; an option added to only one side would
  // not survive a restart.
  store.Write(settings::kMatchFilenameCase, c.MatchFilenameCase);
  store.Write(settings::kMatchContentsCase, c.MatchContentsCase);
  store.Write(settings::kAutoConvertToDos, c.AutoConvertToDos);
  store.Write(settings::kTreatContentsAsRegExp, c.TreatContentsAsRegExp);
  store.Write(settings::kExcludeFilename, c.ExcludeFilename);
  store.Write(settings::kOnePhaseSearch, c.OnePhaseSearch);
  store.Write(settings::kEOLUnix, c.EOLUnix);
  store.Write(settings::kEOLMac, c.EOLMac);
  store.Sync();
}

bool OpenCriteriaFile(const QString& path, SearchCriteria& criteria, const CommandLineUse& commandLine,
                      QString* errorText) {
  // A failed load leaves criteria unchanged and skips the command line too.
  if (!LoadCriteriaFile(path, criteria, errorText)) return false;
  // Without -po, or after "-pon", the values loaded from the file stand.
  if (commandLine.commandLine && commandLine.commandLine->override_loaded) {
    criteria.ApplyCommandLine(*commandLine.commandLine, commandLine.applicationStarting);
  }
  return true;
}
