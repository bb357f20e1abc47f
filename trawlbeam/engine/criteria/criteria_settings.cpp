#include "criteria/criteria_settings.h"

#include <atomic>

#include "cli/command_line_info.h"
#include "criteria/criteria_file.h"
#include "store/settings_store.h"

namespace {

std::atomic<const CSearchCommandLineInfo*> g_command_line{nullptr};
std::atomic<bool> g_starting{false};

void ApplyRegisteredCommandLine(SearchCriteria& criteria) {
  if (const CSearchCommandLineInfo* commandLine = ApplicationCommandLine()) {
    criteria.ApplyCommandLine(*commandLine, ApplicationStarting());
  }
}

}  // namespace

void SetApplicationCommandLine(const CSearchCommandLineInfo* commandLine) { g_command_line.store(commandLine); }
const CSearchCommandLineInfo* ApplicationCommandLine() { return g_command_line.load(); }
void SetApplicationStarting(bool starting) { g_starting.store(starting); }
bool ApplicationStarting() { return g_starting.load(); }

SearchCriteria CriteriaFromSettings() {
  SearchCriteria c;
  c.LookInList = {NormaliseLookInFolder(DefaultFolder())};
  const settings::Store store;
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
  ApplyRegisteredCommandLine(c);
  return c;
}

void SaveCriteriaOptions(const SearchCriteria& c) {
  settings::Store store;
  if (!store.Read(settings::kRememberOptions)) return;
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

bool OpenCriteriaFile(const QString& path, SearchCriteria& criteria, QString* errorText) {
  if (!LoadCriteriaFile(path, criteria, errorText)) return false;
  if (const CSearchCommandLineInfo* commandLine = ApplicationCommandLine();
      commandLine && commandLine->override_loaded) {
    criteria.ApplyCommandLine(*commandLine, ApplicationStarting());
  }
  return true;
}
