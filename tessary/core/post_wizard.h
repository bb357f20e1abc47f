// The post wizard's logic: its two configuration files, the form model with
// the typing rules (one-line fields, "www" expansion, site name and site root
// derived from an address in another field), Create, and the auto-entry
// sequence that collects the values from the clipboard or an input box.
//
// Nothing here touches a widget. The wizard window keeps one PostWizardForm and
// mirrors its texts; auto entry talks to the clipboard, the input box and the
// main caption through AutoEntryHost so tests answer them directly. Texts are
// in the core's CR LF model.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "error_report.h"

namespace tessary {

// One line of "Postwiz_Tags.txt": placeholder|caption|multi-line|www|auto|derive|source.
struct WizardField {
  QString placeholder;
  QString caption;
  bool multi_line = false;
  bool www_expansion = false;
  int auto_mode = 0;    // 0 skipped in auto entry, 1 clipboard, 2 input box
  int derive_mode = 0;  // 1 site name, 2 site root of the source field's address
  QString source;       // 1-based number of the source field; read when a field is typed into
};

// Field lines: empty lines and lines starting with "#" are skipped. A line with
// fewer than seven parts (error 9), a part 3 or 4 that is no boolean or a part
// 5 or 6 that is no whole number (13, or 6 beyond 16 bits) throws TessaryError.
std::vector<WizardField> ParseWizardFields(const QStringList& lines);

// Template lines: every line not starting with "#" (empty ones included),
// joined with CR LF, no break after the last kept line.
QString BuildWizardTemplate(const QStringList& lines);

struct WizardFiles {
  std::vector<WizardField> fields;
  QString page_template;
};

// Reads both files, the fields first. Throws TessaryError (53 for a missing
// file, the errors of ParseWizardFields).
WizardFiles LoadWizardFiles(const QString& tags_path, const QString& template_path);

// The site name of an address for a field whose current text is `current`:
// nullopt when the address does not start with "http://".
std::optional<QString> DeriveSiteName(const QString& address, const QString& current);
// The site root (scheme and host) of an address: nullopt as above; empty when
// no "/" follows the host.
std::optional<QString> DeriveSiteRoot(const QString& address);

class PostWizardForm {
 public:
  PostWizardForm() = default;
  PostWizardForm(std::vector<WizardField> fields, QString page_template);

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const WizardField& Field(int i) const { return fields_[static_cast<size_t>(i)]; }
  const QString& Text(int i) const { return texts_[static_cast<size_t>(i)]; }
  const QString& Template() const { return template_; }

  // Field i's text became `text` (typed, pasted or put in by auto entry): runs
  // the typing rules, which may change this field and derive others (each
  // derived field runs the rules in turn). A field whose text does not change
  // runs nothing, as a text box reports no change then. Faults raised by the
  // rules (a source that is not a number) are appended to `faults`, one per
  // field whose rules stopped.
  void SetText(int i, const QString& text, std::vector<ErrorInfo>* faults);

  // The template with every field's placeholder replaced, field by field in
  // order, by its text.
  QString Create() const;

 private:
  void SetTextAt(int i, const QString& text, int depth, std::vector<ErrorInfo>* faults);
  void ApplyTypingRules(int i, int depth, std::vector<ErrorInfo>* faults);

  std::vector<WizardField> fields_;
  std::vector<QString> texts_;
  QString template_;
};

// What auto entry needs from the program around it.
class AutoEntryHost {
 public:
  virtual ~AutoEntryHost() = default;
  virtual void SetCaption(const QString& caption) = 0;
  virtual void LetPendingEventsRun() {}
  virtual QString ClipboardText() = 0;
  virtual void ClearClipboard() = 0;
  // The input box: the answer, empty on Cancel.
  virtual QString AskInput(const QString& prompt, const QString& title) = 0;
};

// The auto-entry sequence: one field per tick of the 250 ms timer.
class AutoEntry {
 public:
  enum class Step {
    Waiting,   // the current field waits for a copy
    Advanced,  // one field was filled or skipped; more follow
    Finished,  // every field was handled: the caller ends auto entry and runs Create
  };

  Step Tick(PostWizardForm& form, AutoEntryHost& host, std::vector<ErrorInfo>* field_faults);

  int CurrentField() const { return current_; }
  int SkippedCount() const { return skipped_; }

 private:
  void Advance(bool skipped);

  int current_ = 0;
  int skipped_ = 0;
};

}  // namespace tessary
