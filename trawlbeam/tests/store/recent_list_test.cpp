/*
 * Checks the input history lists: how adding, loading, reloading and clearing behave, and what
 * ends up in the settings store. A section holds its entries as values named 1, 2, 3 and so on,
 * newest first. The tests look at both sides, the list in memory and the store file opened
 * directly through the fixture, so a mistake in the list's own loading cannot hide one in its
 * saving. Where a test plants values itself, the writer sits in an inner block, because it must be
 * destroyed and its data flushed before the list loads.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <utility>
#include <vector>

#include "walk/local_drives.h"
#include "report/message_sink.h"
#include "store/recent_list.h"
#include "settings_sandbox.h"
#include "store/settings_store.h"
#include "message_sinks.h"

namespace {

// A store format whose reads work and whose writes are refused, to see how
// the lists behave when the settings cannot be changed (a read-only home,
// a full disk). Lines are "group/key<TAB>value".
bool ReadTabbed(QIODevice& device, QSettings::SettingsMap& map) {
  // The text after the final newline is an empty piece with no tab, so indexOf gives -1 and it is
  // skipped. Requiring a position above 0 also skips a line whose key would be empty.
  for (const QByteArray& line : device.readAll().split('\n')) {
    const qsizetype tab = line.indexOf('\t');
    if (tab > 0) map.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
  }
  return true;
}
// Returning false makes QSettings record an error when it syncs, which is how the code under test
// can notice that a change did not reach the disk.
bool RefuseWrite(QIODevice&, const QSettings::SettingsMap&) { return false; }

// Adds two views for comparing a list with its store: the saved values as "number=text" strings,
// and the entries in memory as a QStringList.
class RecentListTest : public SettingsSandboxTest {
 protected:
  QStringList StoredValues(const char* section) {
    QSettings store = Store();
    store.beginGroup(QString::fromLatin1(section));
    QStringList values;
    // Looks past the twenty entries a list may hold, so a surplus value such as 21 would show up.
    // Missing numbers are skipped, not treated as the end, and since the key is part of the text,
    // a gap stays visible as "1=a" followed by "3=c".
    for (int i = 1; i <= 25; ++i) {
      const QString key = QString::number(i);
      if (store.contains(key)) values.append(key + QLatin1Char('=') + store.value(key).toString());
    }
    return values;
  }

  static QStringList Items(const RecentList& list) { return QStringList(list.Items().begin(), list.Items().end()); }
};

TEST_F(RecentListTest, AddKeepsOneEntryPerTextIgnoringCaseNewestFirst) {
  struct Case {
    std::vector<QString> added;
    QStringList expected;
  };
  // Entries are added from left to right and expected newest first. The accented pair shows that
  // case is ignored beyond ASCII too, and the last case that empty text is not added.
  const Case cases[] = {
      {{"/tmp/a/", "/tmp/b/"}, {"/tmp/b/", "/tmp/a/"}},
      {{"/tmp/a/", "/tmp/b/", "/tmp/a/"}, {"/tmp/a/", "/tmp/b/"}},
      // Another spelling replaces the old entry with the new text.
      {{"/tmp/Docs/", "/tmp/x/", "/TMP/docs/"}, {"/TMP/docs/", "/tmp/x/"}},
      {{"Éléphant", "éLÉPHANT"}, {"éLÉPHANT"}},
      {{"", "*.txt", ""}, {"*.txt"}},
  };
  for (const Case& c : cases) {
    RecentList list;
    list.Load(QStringLiteral("RecentFolders"));
    for (const QString& text : c.added) list.Add(text);
    EXPECT_EQ(Items(list), c.expected);
    QStringList stored;
    for (int i = 0; i < c.expected.size(); ++i) stored.append(QString::number(i + 1) + "=" + c.expected[i]);
    // The list is still alive here, so its values must have been written by Add itself and not by
    // a destructor.
    EXPECT_EQ(StoredValues("RecentFolders"), stored);
    RecentList reread;
    reread.Load(QStringLiteral("RecentFolders"));
    EXPECT_EQ(Items(reread), c.expected);
    // All cases share one sandbox folder; without this the next case would load the entries of the
    // one before.
    QFile::remove(StorePath());
  }
}

TEST_F(RecentListTest, TheTwentyFirstEntryDropsTheOldest) {
  RecentList list;
  list.Load(QStringLiteral("RecentFileName"));
  // name1 to name21 go in. With room for twenty, name1 falls out, leaving name21 in front and
  // name2 at the back, saved as values 1 and 20.
  for (int i = 1; i <= 21; ++i) list.Add(QStringLiteral("name%1").arg(i));
  ASSERT_EQ(list.Items().size(), 20u);
  EXPECT_EQ(list.Items().front(), "name21");
  EXPECT_EQ(list.Items().back(), "name2");
  const QStringList stored = StoredValues("RecentFileName");
  ASSERT_EQ(stored.size(), 20);
  EXPECT_EQ(stored.first(), "1=name21");
  EXPECT_EQ(stored.last(), "20=name2");
}

TEST_F(RecentListTest, FixedItemsAreOfferedFirstButNeverStored) {
  RecentList list(QStringLiteral("RecentFolders"), {QStringLiteral("Local hard drives (/,/home)"), "/", "/home/"});
  // Each of these three texts matches a fixed item, "/HOME/" differing from "/home/" in case
  // alone, so none may enter the history or the store.
  list.Add(QStringLiteral("Local hard drives (/,/home)"));
  list.Add(QStringLiteral("/HOME/"));
  list.Add(QStringLiteral("/"));
  EXPECT_TRUE(list.Items().empty());
  EXPECT_FALSE(Store().contains("RecentFolders/1"));
  list.Add(QStringLiteral("/srv/"));
  // Passing true puts the fixed items ahead of the history; passing false gives the history alone.
  EXPECT_EQ(list.Entries(true), QStringList({"Local hard drives (/,/home)", "/", "/home/", "/srv/"}));
  EXPECT_EQ(list.Entries(false), QStringList({"/srv/"}));
}

TEST_F(RecentListTest, LoadStopsAtAGapAnOversizedValueOrTwentyValues) {
  struct Case {
    std::vector<std::pair<int, QString>> stored;
    int expectedCount;
  };
  const QString fits(1024, QLatin1Char('x'));
  const QString too_long(1025, QLatin1Char('x'));
  // At 513 characters this would pass a limit counted in characters, so it shows that the 1,024
  // limit counts UTF-8 bytes.
  const QString accented_too_long = QString(513, QChar(0xE9));  // 1,026 bytes in UTF-8
  std::vector<std::pair<int, QString>> twenty_five;
  for (int i = 1; i <= 25; ++i) twenty_five.emplace_back(i, QStringLiteral("v%1").arg(i));
  // Loading ends at the first number it cannot use. With 1, 2 and 4 stored the missing 3 leaves
  // two entries; with 2 alone nothing is loaded; with an oversized value 2, the good value 3 is
  // not reached and one entry remains.
  const Case cases[] = {
      {{{1, "a"}, {2, "b"}, {4, "d"}}, 2},  {{{2, "b"}}, 0},
      {{{1, "a"}, {2, fits}, {3, "c"}}, 3}, {{{1, "a"}, {2, too_long}, {3, "c"}}, 1},
      {{{1, accented_too_long}}, 0},        {twenty_five, 20},
  };
  for (const Case& c : cases) {
    QFile::remove(StorePath());
    {
      QSettings store = Store();
      for (const auto& [index, text] : c.stored) store.setValue(QStringLiteral("RecentContains/%1").arg(index), text);
    }
    RecentList list;
    list.Load(QStringLiteral("RecentContains"));
    EXPECT_EQ(static_cast<int>(list.Items().size()), c.expectedCount);
  }
}

TEST_F(RecentListTest, AddingToAListNeverLoadedKeepsTheStoredHistory) {
  {
    QSettings store = Store();
    store.setValue("RecentContains/1", "older");
    store.setValue("RecentContains/2", "oldest");
  }
  // This constructor is given a section but Load is not called. Add has to bring in the stored
  // entries first, or writing "newest" as value 1 would lose "older" and "oldest" instead of
  // moving them to 2 and 3.
  RecentList list(QStringLiteral("RecentContains"), {});
  list.Add(QStringLiteral("newest"));
  EXPECT_EQ(StoredValues("RecentContains"), QStringList({"1=newest", "2=older", "3=oldest"}));
}

TEST_F(RecentListTest, TheFoldersHistoryOffersTheLocalDrivesFirst) {
  const QStringList fixed = RecentFolders().FixedItems();
  // One item stands for all local drives together, and at least one single drive must follow it.
  ASSERT_GE(fixed.size(), 2);
  EXPECT_EQ(fixed.first(), LocalDrivesItem());
  EXPECT_EQ(fixed.mid(1), ListLocalDrives(true));
  EXPECT_EQ(RecentFolders().Section(), "RecentFolders");
  EXPECT_EQ(RecentFileNames().Section(), "RecentFileName");
  EXPECT_EQ(RecentContains().Section(), "RecentContains");
  EXPECT_TRUE(RecentFileNames().FixedItems().isEmpty());
}

TEST_F(RecentListTest, ReloadRereadsTheRememberedSection) {
  RecentList list;
  list.Load(QStringLiteral("RecentContains"));
  // The first load finds nothing, so "needle" below can come from the reload alone, which is given
  // no section name and must use the one passed to Load.
  EXPECT_TRUE(list.Items().empty());
  {
    QSettings store = Store();
    store.setValue("RecentContains/1", "needle");
  }
  list.Reload();
  EXPECT_EQ(Items(list), QStringList({"needle"}));
  EXPECT_EQ(list.Section(), "RecentContains");
}

TEST_F(RecentListTest, ClearHistoryDeletesTheChosenSectionsAndSaysCleared) {
  RecentList folders(QStringLiteral("RecentFolders"), {QStringLiteral("/")});
  RecentList names(QStringLiteral("RecentFileName"), {});
  RecentList contents(QStringLiteral("RecentContains"), {});
  folders.Add("/srv/");
  folders.Add("/opt/");
  names.Add("*.h");
  contents.Add("TODO");
  KindSink sink;
  { RecentList::ClearHistory({"RecentFolders", "RecentFileName", "NoSuchSection"}, sink); }
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].first, "Cleared.");
  EXPECT_EQ(sink.messages[0].second, MessageKind::Information);
  folders.Reload();
  names.Reload();
  contents.Reload();
  EXPECT_EQ(folders.Entries(true), QStringList({"/"}));
  EXPECT_TRUE(names.Items().empty());
  EXPECT_EQ(Items(contents), QStringList({"TODO"})) << "a section not chosen keeps its values";

  // Choosing no section still ends with the same closing message.
  sink.messages.clear();
  { RecentList::ClearHistory({}, sink); }
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].first, "Cleared.");
}

TEST_F(RecentListTest, ARefusedDeletionIsReportedAndTheListStaysUsable) {
  const QSettings::Format refusing = QSettings::registerFormat("tabbed", ReadTabbed, RefuseWrite);
  ASSERT_NE(refusing, QSettings::InvalidFormat);
  // PointSettingsAt covers the native and INI formats, so the new format needs its own path.
  // QSettings takes the file extension from the registered name, which gives Trawlbeam.tabbed
  // below.
  QSettings::setPath(refusing, QSettings::UserScope, dir_.path());
  const QString path = dir_.path() + "/Marrowgate/Trawlbeam.tabbed";
  ASSERT_TRUE(QDir().mkpath(dir_.path() + "/Marrowgate"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RecentFolders/1\t/srv/\nRecentFolders/2\t/opt/\nRecentFileName/1\t*.c\n");
  }
  // Switched after the file is complete; the fixture's TearDown puts the native format back for
  // later tests.
  settings::SetSettingsFormat(refusing);

  KindSink sink;
  { RecentList::ClearHistory({"RecentFolders", "RecentFileName"}, sink); }
  // RecentFolders holds two values but yields one error, for value 1, and value 2 is not reported.
  // The next section is still tried, and "Cleared." comes last even after failures, making three
  // messages.
  ASSERT_EQ(sink.messages.size(), 3u);
  EXPECT_EQ(sink.messages[0].first, "Problem deleting value 1 in key RecentFolders");
  EXPECT_EQ(sink.messages[0].second, MessageKind::Error);
  EXPECT_EQ(sink.messages[1].first, "Problem deleting value 1 in key RecentFileName");
  EXPECT_EQ(sink.messages[2].first, "Cleared.");

  // A write the store refuses still updates the list in memory.
  RecentList list;
  list.Load(QStringLiteral("RecentFolders"));
  list.Add(QStringLiteral("/new/"));
  EXPECT_EQ(list.Items().front(), "/new/");
}

}  // namespace
