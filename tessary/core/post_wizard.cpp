#include "post_wizard.h"

#include <cmath>

#include "text_file.h"

namespace tessary {

namespace {

ErrorInfo TypeMismatch() { return {kErrTypeMismatch, ErrorDescription(kErrTypeMismatch)}; }

// A boolean part as the runtime converts it: "True"/"False" in any letter case,
// or a number (non-zero is true).
bool ReadBoolean(const QString& part) {
  const QString t = part.trimmed();
  if (t.compare(u"true", Qt::CaseInsensitive) == 0) return true;
  if (t.compare(u"false", Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const double number = t.toDouble(&ok);
  if (!ok) throw TessaryError(kErrTypeMismatch);
  return number != 0.0;
}

// A whole 16-bit number: optional blanks and sign, digits, nothing else.
int ReadWholeNumber(const QString& part) {
  const QString t = part.trimmed();
  qsizetype i = (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) ? 1 : 0;
  if (i == t.size()) throw TessaryError(kErrTypeMismatch);
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') throw TessaryError(kErrTypeMismatch);
  }
  bool ok = false;
  const long long v = t.toLongLong(&ok);
  if (!ok || v < -32768 || v > 32767) throw TessaryError(kErrOverflow);
  return static_cast<int>(v);
}

// The source part is a number; a fraction is rounded as the runtime does.
bool ReadSource(const QString& part, long long* value) {
  bool ok = false;
  const double number = part.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number) || std::fabs(number) > 1e15) return false;
  *value = std::llround(number);
  return true;
}

QString CaseRule(const QString& name) {
  if (name.size() <= 3) return name.toUpper();
  return name.left(1).toUpper() + name.mid(1);
}

// Position (1-based) of the first character after "http://www" or "http://";
// 0 when the address has neither.
int HostStart(const QString& address) {
  if (address.startsWith(u"http://www")) return 11;
  if (address.startsWith(u"http://")) return 8;
  return 0;
}

// Derived fields feed further fields; a chain can be no longer than the field
// list, so deeper recursion means a loop of fields feeding each other.
constexpr int kMaxDeriveDepth = 64;

}  // namespace

std::vector<WizardField> ParseWizardFields(const QStringList& lines) {
  std::vector<WizardField> fields;
  for (const QString& line : lines) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList parts = line.split(u'|');
    if (parts.size() < 7) throw TessaryError(kErrSubscript);
    WizardField field;
    field.placeholder = parts[0];
    field.caption = parts[1];
    field.multi_line = ReadBoolean(parts[2]);
    field.www_expansion = ReadBoolean(parts[3]);
    field.auto_mode = ReadWholeNumber(parts[4]);
    field.derive_mode = ReadWholeNumber(parts[5]);
    field.source = parts[6];
    fields.push_back(field);
  }
  return fields;
}

QString BuildWizardTemplate(const QStringList& lines) {
  QStringList kept;
  for (const QString& line : lines) {
    if (!line.startsWith(u'#')) kept.append(line);
  }
  return kept.join(QStringLiteral("\r\n"));
}

WizardFiles LoadWizardFiles(const QString& tags_path, const QString& template_path) {
  WizardFiles files;
  files.fields = ParseWizardFields(ReadTextLines(tags_path, kConfigFileCap));
  files.page_template = BuildWizardTemplate(ReadTextLines(template_path, kTemplateFileCap));
  return files;
}

std::optional<QString> DeriveSiteName(const QString& address, const QString& current) {
  const int s = HostStart(address);
  if (s == 0) return std::nullopt;
  std::vector<int> dots;  // 1-based positions
  for (int k = s - 1; k < address.size(); ++k) {
    if (address[k] == u'.') dots.push_back(k + 1);
  }
  QString name = current;
  if (dots.size() == 1 || (dots.size() > 1 && s == 8)) {
    name = address.mid(s - 1, dots[0] - s);
  } else if (dots.size() > 1) {
    name = address.mid(dots[0], dots[1] - dots[0] - 1);
  }
  return CaseRule(name);
}

std::optional<QString> DeriveSiteRoot(const QString& address) {
  const int s = HostStart(address);
  if (s == 0) return std::nullopt;
  const qsizetype slash = address.indexOf(u'/', s - 1);
  return slash < 0 ? QString() : address.left(slash);
}

PostWizardForm::PostWizardForm(std::vector<WizardField> fields, QString page_template)
    : fields_(std::move(fields)), texts_(fields_.size()), template_(std::move(page_template)) {}

void PostWizardForm::SetText(int i, const QString& text, std::vector<ErrorInfo>* faults) {
  SetTextAt(i, text, 0, faults);
}

void PostWizardForm::SetTextAt(int i, const QString& text, int depth, std::vector<ErrorInfo>* faults) {
  if (i < 0 || i >= FieldCount() || texts_[static_cast<size_t>(i)] == text) return;
  texts_[static_cast<size_t>(i)] = text;
  ApplyTypingRules(i, depth, faults);
}

void PostWizardForm::ApplyTypingRules(int i, int depth, std::vector<ErrorInfo>* faults) {
  if (depth > kMaxDeriveDepth) return;
  const WizardField& field = fields_[static_cast<size_t>(i)];
  QString& text = texts_[static_cast<size_t>(i)];
  if (!field.multi_line) {
    text.remove(u'\r');
    text.remove(u'\n');
  }
  if (field.www_expansion && text == u"www") text = QStringLiteral("http://www");

  for (int j = 0; j < FieldCount(); ++j) {
    long long source = 0;
    if (!ReadSource(fields_[static_cast<size_t>(j)].source, &source)) {
      if (faults) faults->push_back(TypeMismatch());
      return;
    }
    if (source - 1 != i) continue;
    const QString address = texts_[static_cast<size_t>(i)];
    std::optional<QString> derived;
    switch (fields_[static_cast<size_t>(j)].derive_mode) {
      case 1: derived = DeriveSiteName(address, texts_[static_cast<size_t>(j)]); break;
      case 2: derived = DeriveSiteRoot(address); break;
      default:
        if (HostStart(address) == 0) return;
        continue;
    }
    if (!derived) return;  // not an address: nothing more is derived
    SetTextAt(j, *derived, depth + 1, faults);
  }
}

QString PostWizardForm::Create() const {
  QString post = template_;
  for (int i = 0; i < FieldCount(); ++i) {
    const QString& placeholder = fields_[static_cast<size_t>(i)].placeholder;
    if (!placeholder.isEmpty()) post.replace(placeholder, texts_[static_cast<size_t>(i)]);
  }
  return post;
}

AutoEntry::Step AutoEntry::Tick(PostWizardForm& form, AutoEntryHost& host, std::vector<ErrorInfo>* field_faults) {
  if (current_ < form.FieldCount()) {
    const WizardField& field = form.Field(current_);
    // Steps are counted over the fields that auto entry asks for: k is the
    // place of this field among them, n their number.
    int n = 0;
    int k = 0;
    for (int i = 0; i < form.FieldCount(); ++i) {
      const int mode = form.Field(i).auto_mode;
      if (mode != 1 && mode != 2) continue;
      ++n;
      if (i <= current_) ++k;
    }
    const QString caption = QStringLiteral("%1 (%2/%3)").arg(field.caption).arg(k).arg(n);
    if (field.auto_mode == 1) {
      host.SetCaption(caption + QStringLiteral(" [Awaiting copy]"));
      host.LetPendingEventsRun();
      QString copied = host.ClipboardText();
      // Only spaces are trimmed, as the original runtime's Trim does.
      qsizetype first = 0;
      qsizetype last = copied.size();
      while (first < last && copied[first] == u' ') ++first;
      while (last > first && copied[last - 1] == u' ') --last;
      copied = copied.mid(first, last - first);
      if (copied.isEmpty()) return Step::Waiting;
      form.SetText(current_, copied, field_faults);
      host.ClearClipboard();
      Advance(false);
    } else if (field.auto_mode == 2) {
      host.SetCaption(caption + QStringLiteral(" [Awaiting input]"));
      const QString answer = host.AskInput(field.caption + QStringLiteral(":"), QStringLiteral("Input Required"));
      if (!answer.isEmpty()) form.SetText(current_, answer, field_faults);
      host.ClearClipboard();
      Advance(false);
    } else {
      // Mode 0, and any mode auto entry cannot serve, is skipped without
      // waiting: an unknown mode would otherwise keep the wizard waiting for ever.
      Advance(true);
    }
  }
  if (current_ < form.FieldCount()) return Step::Advanced;
  current_ = 0;
  skipped_ = 0;
  return Step::Finished;
}

void AutoEntry::Advance(bool skipped) {
  ++current_;
  if (skipped) ++skipped_;
}

}  // namespace tessary
