// The error report every event handler uses on its way out. A handler runs
// its body under a trap; whatever goes wrong is turned into a run-time error
// (a number and a description in the manner of the original runtime, for
// example 13 "Type mismatch" or 53 "File not found"), shown in a box titled
// with the handler's label and appended as one line to "ErrorLog.txt".
// The core builds the texts and writes the log; showing the box is the
// window's job (it goes through the prompt interface).
#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tessary {

// Run-time error numbers used by this program.
enum ErrorNumber : int {
  kErrInvalidCall = 5,
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrSubscript = 9,
  kErrTypeMismatch = 13,
  kErrResumeWithoutError = 20,
  kErrInternal = 51,
  kErrBadFileName = 52,
  kErrFileNotFound = 53,
  kErrInputPastEnd = 62,
  kErrDiskFull = 61,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
  kErrInvalidPropertyValue = 380,
};

// The runtime's description of an error number; "Application-defined or
// object-defined error" for numbers it does not know.
QString ErrorDescription(int number);

// A run-time error raised by the program's own code.
class TessaryError : public std::runtime_error {
 public:
  explicit TessaryError(int number, const QString& description = {});
  int number() const { return number_; }
  const QString& description() const { return description_; }

 private:
  int number_;
  QString description_;
};

// The pending error of a handler: number 0 means none.
struct ErrorInfo {
  int number = 0;
  QString description;
};

// Turns an exception into the pending error (a TessaryError keeps its number;
// bad_alloc is 7; anything else is 51 "Internal error" with its message).
ErrorInfo ErrorFromException(const std::exception_ptr& error);

// What the report shows and logs.
struct ErrorReport {
  QString title;     // "tessary Error 13 in Main.Load"
  QString text;      // "The following error has occured:" ...
  QString log_line;  // "<date time> Error 13 in Main.Load - Type mismatch"
};

// Builds the report for the pending error; nothing when there is none or the
// number is 20. An empty label reads "Unknown".
std::optional<ErrorReport> BuildErrorReport(const QString& label, const ErrorInfo& error, const QString& program_name,
                                            const QDateTime& now);

// Builds the report and appends its line to "ErrorLog.txt" of the program
// folder. Returns the report so the caller can show the box. A log that
// cannot be written does not hide the box.
std::optional<ErrorReport> ReportError(const QString& label, const ErrorInfo& error, const QString& program_folder,
                                       const QString& program_name);

}  // namespace tessary
