#include "walk/walk_lister.h"

#include <algorithm>

#include "criteria/name_preparation.h"
#include "criteria/ole_date.h"

bool WalkRules::PassesSize(std::uint64_t size) const {
  if (sizeRange.minEnabled && size < sizeRange.minBytes) return false;
  if (sizeRange.maxEnabled && size > sizeRange.maxBytes) return false;
  return true;
}

bool WalkRules::PassesDate(FileTime lastWrite) const {
  const double date = OleDateToLinear(OleDateFromDateTime(FileTimeToLocalDateTime(lastWrite), true));
  if (dateRange.afterEnabled && date < OleDateToLinear(dateRange.afterDate)) return false;
  if (dateRange.beforeEnabled && date > OleDateToLinear(dateRange.beforeDate)) return false;
  return true;
}

ListOutcome ListFolderEntries(const std::string& folder, const dev_t* parentDevice, FolderOpener* opener,
                              const FolderHandle* parent, RegexMatcher& nameMatcher, const WalkRules& rules,
                              WalkVisitor& visitor, dev_t& device) {
  FolderReader reader;
  if (!reader.Open(folder, opener, parent)) return ListOutcome::kNotListed;
  device = reader.Device();
  if (parentDevice && device != *parentDevice &&
      std::find(rules.pseudoDevices.begin(), rules.pseudoDevices.end(), device) != rules.pseudoDevices.end()) {
    return ListOutcome::kNotListed;
  }
  if (rules.keepFolders) {
    if (std::shared_ptr<FolderHandle> shared = reader.Share(visitor.FoldersToHold())) {
      visitor.FolderShared(std::move(shared));
    }
  }

  const bool foldersAreResults = !rules.sizeActive && !rules.containing;
  FolderEntry entry;
  while (reader.Next(entry)) {
    if (entry.unresolvedLink) {
      // A link is never walked, so one whose name fails the test is nothing
      // whatever it points to; the others are looked up.
      if ((rules.nameActive && !NameMatches(nameMatcher, entry.name, rules.exclude)) || !reader.Resolve(entry)) {
        if (visitor.Stop()) break;
        continue;
      }
    }
    if (entry.isDirectory) {
      if (rules.recurse && entry.walkable) {
        std::string sub;
        sub.reserve(folder.size() + entry.name.size() + 1);
        sub.append(folder);
        sub.append(entry.name);
        sub.push_back('/');
        if (rules.notEntered.empty() || rules.notEntered.count(sub) == 0) visitor.Subfolder(std::move(sub));
      }
      if (foldersAreResults && (!rules.nameActive || NameMatches(nameMatcher, entry.name, rules.exclude)) &&
          reader.Stat(entry) && (!rules.dateActive || rules.PassesDate(entry.lastWrite))) {
        visitor.Found(entry);
      }
    } else if (rules.skipFile &&
               // Layered file systems may list other inode numbers than
               // stat gives, hence the name as a second hint.
               (entry.inode == rules.skipInode || entry.name == rules.skipName) &&
               reader.IsFile(entry, rules.skipDevice, rules.skipInode)) {
      // The output file: not a result.
    } else if (rules.containing && entry.special) {
      // Devices, FIFOs and sockets hold no contents to search, and opening
      // one can block or act on the device.
    } else if (!rules.nameActive || NameMatches(nameMatcher, entry.name, rules.exclude)) {
      if ((rules.lateInfo && !entry.hasInfo) ||
          (reader.Stat(entry) && (!rules.sizeActive || rules.PassesSize(entry.size)) &&
           (!rules.dateActive || rules.PassesDate(entry.lastWrite)))) {
        visitor.Found(entry);
      }
    }
    if (visitor.Stop()) break;
  }
  return reader.Close() ? ListOutcome::kListed : ListOutcome::kCloseFailed;
}
