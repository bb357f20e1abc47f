/*
 * Turns a caught exception into a number and description, and those into the texts of a report.
 * ErrorFromException produces the ErrorInfo that ReportError takes; ReportError supplies the
 * current time, lets BuildErrorReport compose the texts and appends the log line. The table of
 * descriptions serves as the fallback wherever an error brings no text of its own.
 */
#include "error_report.h"

#include <QFile>
#include <QLocale>

#include <new>

#include "app_info.h"
#include "program_folder.h"

namespace tessary {
namespace {

struct ErrorEntry {
  int number;
  const char* description;
};

// The runtime's texts for the errors this program can meet.
constexpr ErrorEntry kErrorTable[] = {
    {3, "Return without GoSub"},
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "This array is fixed or temporarily locked"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {20, "Resume without error"},
    {28, "Out of stack space"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable or With block variable not set"},
    {94, "Invalid use of Null"},
    {380, "Invalid property value"},
};

}  // namespace

// The table is searched from the top, so its entries need no particular order.
QString ErrorDescription(int number) {
  for (const ErrorEntry& entry : kErrorTable)
    if (entry.number == number) return QString::fromLatin1(entry.description);
  return QStringLiteral("Application-defined or object-defined error");
}

// The base class gets the same text as UTF-8, so code that catches std::exception reads a useful
// what(), while description() keeps the QString.
TessaryError::TessaryError(int number, const QString& description)
    : std::runtime_error((description.isEmpty() ? ErrorDescription(number) : description).toStdString()),
      number_(number),
      description_(description.isEmpty() ? ErrorDescription(number) : description) {}

ErrorInfo ErrorFromException(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is undefined, so it is answered here. The empty result has
  // number 0, which BuildErrorReport treats as no error.
  if (!error) return {};
  try {
    // Rethrowing brings back the exception's type for the handlers below. Their order matters:
    // TessaryError derives from std::runtime_error, so behind the std::exception handler it would
    // lose its number and be reported as 51.
    std::rethrow_exception(error);
  } catch (const TessaryError& e) {
    return {e.number(), e.description()};
  } catch (const std::bad_alloc&) {
    return {kErrOutOfMemory, ErrorDescription(kErrOutOfMemory)};
  } catch (const std::exception& e) {
    // The message is read in the local 8-bit encoding; an empty one is replaced by the table's
    // "Internal error".
    const QString what = QString::fromLocal8Bit(e.what());
    return {kErrInternal, what.isEmpty() ? ErrorDescription(kErrInternal) : what};
  } catch (...) {
    return {kErrInternal, ErrorDescription(kErrInternal)};
  }
}

std::optional<ErrorReport> BuildErrorReport(const QString& label, const ErrorInfo& error, const QString& program_name,
                                            const QDateTime& now) {
  if (error.number == 0 || error.number == kErrResumeWithoutError) return std::nullopt;
  const QString where = label.isEmpty() ? QStringLiteral("Unknown") : label;
  const QString number = QString::number(error.number);
  ErrorReport report;
  report.title = program_name + QStringLiteral(" Error ") + number + QStringLiteral(" in ") + where;
  report.text = QStringLiteral("The following error has occured:\n[ ") + error.description +
                QStringLiteral(" ]\nPlease report errors to ") + kSupportEmail + u'\n';
  report.log_line = QLocale::system().toString(now, QLocale::ShortFormat) + QStringLiteral(" Error ") + number +
                    QStringLiteral(" in ") + where + QStringLiteral(" - ") + error.description;
  return report;
}

std::optional<ErrorReport> ReportError(const QString& label, const ErrorInfo& error, const QString& program_folder,
                                       const QString& program_name) {
  auto report = BuildErrorReport(label, error, program_name, QDateTime::currentDateTime());
  // Without a report the log is not touched either.
  if (!report) return report;
  QFile log(ProgramPath(program_folder, kErrorLogFile));
  // Append mode keeps the earlier lines. The line break is added here because log_line comes
  // without one.
  if (log.open(QIODevice::WriteOnly | QIODevice::Append)) log.write((report->log_line + u'\n').toUtf8());
  return report;
}

}  // namespace tessary
