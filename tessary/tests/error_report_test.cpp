/*
 * Checks how error numbers and exceptions become readable reports, and how the program words its
 * version, caption and links. An exception pointer becomes an ErrorInfo, BuildErrorReport turns
 * that into title, text and log line, and ReportError appends the log line to ErrorLog.txt in the
 * folder it is given. The builder takes the time as an argument, so its result can be checked
 * without a running clock. The tests that reach the disk use a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app_info.h"
#include "error_report.h"
#include "tessary_version.h"

namespace tessary {
namespace {

TEST(TessaryErrorReport, NumbersCarryTheRuntimeDescriptions) {
  EXPECT_EQ(ErrorDescription(13), QStringLiteral("Type mismatch"));
  EXPECT_EQ(ErrorDescription(53), QStringLiteral("File not found"));
  EXPECT_EQ(ErrorDescription(75), QStringLiteral("Path/File access error"));
  EXPECT_EQ(ErrorDescription(31999), QStringLiteral("Application-defined or object-defined error"));
  const ErrorInfo e = ErrorFromException(std::make_exception_ptr(TessaryError(kErrTypeMismatch)));
  EXPECT_EQ(e.number, 13);
  EXPECT_EQ(e.description, QStringLiteral("Type mismatch"));
  EXPECT_EQ(ErrorFromException(std::make_exception_ptr(std::bad_alloc())).number, 7);
  // A null exception pointer means that nothing was thrown, and number 0 stands for that.
  EXPECT_EQ(ErrorFromException(nullptr).number, 0);
}

TEST(TessaryErrorReport, BuildsTitleTextAndLogLine) {
  const QDateTime when(QDate(2024, 3, 5), QTime(14, 7));
  const auto report = BuildErrorReport(QStringLiteral("Main.Load"), {13, QStringLiteral("Type mismatch")},
                                       QStringLiteral("tessary"), when);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->title, QStringLiteral("tessary Error 13 in Main.Load"));
  EXPECT_EQ(report->text,
            QStringLiteral("The following error has occured:\n[ Type mismatch ]\nPlease report errors to ") +
                kSupportEmail + QStringLiteral("\n"));
  EXPECT_TRUE(report->log_line.endsWith(QStringLiteral(" Error 13 in Main.Load - Type mismatch")));
  // The date part depends on the machine's locale, so the expected start is made with the same
  // call instead of a fixed text.
  EXPECT_TRUE(report->log_line.startsWith(QLocale::system().toString(when, QLocale::ShortFormat)));

  const auto unknown = BuildErrorReport({}, {53, QStringLiteral("File not found")}, QStringLiteral("t"), when);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->title, QStringLiteral("t Error 53 in Unknown"));
}

TEST(TessaryErrorReport, NoErrorAndErrorTwentyDoNothing) {
  QTemporaryDir dir;
  EXPECT_FALSE(ReportError(QStringLiteral("Main.Load"), {}, dir.path(), QStringLiteral("t")));
  // Error 20 is dropped even though it comes with a description, so the number decides. The log
  // file must not even be created.
  EXPECT_FALSE(ReportError(QStringLiteral("Main.Load"), {20, ErrorDescription(20)}, dir.path(), QStringLiteral("t")));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ErrorLog.txt"))));
}

TEST(TessaryErrorReport, AppendsOneLinePerReport) {
  QTemporaryDir dir;
  ReportError(QStringLiteral("Main.cmdCopy"), {61, ErrorDescription(61)}, dir.path(), QStringLiteral("t"));
  ReportError(QStringLiteral("Main.Preview"), {13, ErrorDescription(13)}, dir.path(), QStringLiteral("t"));
  QFile log(dir.filePath(QStringLiteral("ErrorLog.txt")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The log is opened without Text mode, so a stray carriage return would stay in the line and
  // fail the endsWith checks. SkipEmptyParts drops the empty piece after the last break.
  const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Error 61 in Main.cmdCopy - Disk full")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" Error 13 in Main.Preview - Type mismatch")));
}

TEST(TessaryAppInfo, VersionTextAndCaption) {
  EXPECT_EQ(VersionText(0, 9), QStringLiteral("0.9 Beta"));
  // A two-digit second number is split into its digits: 23 gives "2.3", while 9 stays one part.
  EXPECT_EQ(VersionText(1, 23), QStringLiteral("1.2.3 Beta"));
  // The build's version header and the numbers here say the same.
  EXPECT_EQ(VersionText(), QStringLiteral(TESSARY_VERSION " Beta"));
  // An empty name gives the bare program caption; otherwise the name leads and the program moves
  // into brackets.
  EXPECT_EQ(AppCaption({}), QStringLiteral("Hollowbrook Tessary 0.9 Beta"));
  EXPECT_EQ(AppCaption(QStringLiteral("Acme")), QStringLiteral("Acme  [Hollowbrook Tessary 0.9 Beta]"));
  EXPECT_EQ(VersionCheckUrl(QStringLiteral("https://maker/vercheck.php")),
            QStringLiteral("https://maker/vercheck.php?app=Tessary&ver=0.9"));
  EXPECT_EQ(AboutSupportMailUrl(QStringLiteral("help@maker")),
            QStringLiteral("mailto:help@maker?subject=Tessary%20v0.9%20(Build%2060)"));
}

}  // namespace
}  // namespace tessary
