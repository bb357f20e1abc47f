#include "layout/layout_spec.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

// The number that starts at text[pos], read the way atof reads it: the
// longest leading decimal, 0 when there is none. The C locale is used so a
// French desktop does not turn "0.5" into 0.
float LeadingNumber(const QString& text, qsizetype pos) {
  qsizetype end = pos;
  if (end < text.size() && text[end] == QLatin1Char('-')) ++end;
  bool point = false;
  while (end < text.size() && (text[end].isDigit() || (!point && text[end] == QLatin1Char('.')))) {
    if (text[end] == QLatin1Char('.')) point = true;
    ++end;
  }
  bool ok = false;
  const float value = QLocale::c().toFloat(text.mid(pos, end - pos), &ok);
  return ok ? value : 0.0f;
}

// The factor of an adjustment: the number inside brackets that directly
// follow the letters at text[pos], else 1.
float Factor(const QString& token, qsizetype pos) {
  if (pos < token.size() && token[pos] == QLatin1Char('[')) return LeadingNumber(token, pos + 1);
  return 1.0f;
}

}  // namespace

bool ParseLayoutSpec(const QString& text, LayoutSpec& spec) {
  using namespace layout;
  LayoutSpec parsed;
  const QStringList tokens = text.left(kMaxSpecLength).split(QLatin1Char('+'));
  for (const QString& token : tokens) {
    qsizetype pos = 0;
    if (pos < token.size() && token[pos] == QLatin1Char('M')) {
      parsed.flags |= kParseMarker;
      ++pos;
    }
    const QChar letter = pos < token.size() ? token[pos] : QChar();
    if (letter == QLatin1Char('C')) {
      const QChar axis = pos + 1 < token.size() ? token[pos + 1] : QChar();
      if (axis == QLatin1Char('X')) {
        parsed.flags |= kGrowWidth;
        parsed.widthFactor = Factor(token, pos + 2);
      } else if (axis == QLatin1Char('Y')) {
        parsed.flags |= kGrowHeight;
        parsed.heightFactor = Factor(token, pos + 2);
      } else {
        return false;
      }
    } else if (letter == QLatin1Char('X')) {
      parsed.flags |= kMoveRight;
      parsed.xFactor = Factor(token, pos + 1);
    } else if (letter == QLatin1Char('Y')) {
      parsed.flags |= kMoveDown;
      parsed.yFactor = Factor(token, pos + 1);
    } else if (letter == QLatin1Char('x')) {
      parsed.flags |= kCentreH;
    } else if (letter == QLatin1Char('y')) {
      parsed.flags |= kCentreV;
    }
    // "M" makes every adjustment named so far proportional as well, not only
    // this token's, which is how rules like "X+MY" have always read.
    if (parsed.flags & kParseMarker) {
      parsed.flags |= std::uint16_t((parsed.flags & 0x000F) << 8);
      parsed.flags &= std::uint16_t(~kParseMarker);
    }
  }
  // Proportional placement replaces centring; centring replaces growing and
  // moving along the same axis.
  if (parsed.flags & (kPropWidth | kPropLeft)) parsed.flags &= std::uint16_t(~kCentreH);
  if (parsed.flags & (kPropHeight | kPropTop)) parsed.flags &= std::uint16_t(~kCentreV);
  if (parsed.flags & kCentreH) parsed.flags &= std::uint16_t(~(kGrowWidth | kMoveRight));
  if (parsed.flags & kCentreV) parsed.flags &= std::uint16_t(~(kGrowHeight | kMoveDown));
  spec = parsed;
  return true;
}

LayoutRect LayOutRect(const LayoutRect& initial, const LayoutSpec& spec, LayoutSize client, LayoutSize initialClient) {
  using namespace layout;
  const int W = client.width, H = client.height;
  const int W0 = initialClient.width, H0 = initialClient.height;
  const int l = initial.left, t = initial.top;
  const int w0 = initial.Width(), h0 = initial.Height();

  int left = l, top = t, width = w0, height = h0;
  // Proportional terms need a recorded size; a window never measured keeps
  // its template rectangle instead of dividing by zero.
  if ((spec.flags & kPropLeft) && W0 != 0) left = int(qint64(W) * l / W0);
  if ((spec.flags & kPropWidth) && W0 != 0) width = int(qint64(w0) * W / W0);
  if ((spec.flags & kPropTop) && H0 != 0) top = int(qint64(H) * t / H0);
  if ((spec.flags & kPropHeight) && H0 != 0) height = int(qint64(h0) * H / H0);

  const int dW = W - W0, dH = H - H0;
  if (spec.flags & kCentreH) left += dW / 2;
  if (spec.flags & kCentreV) top += dH / 2;
  // Conversions to int truncate towards zero, as the products must.
  if (spec.flags & kGrowWidth) width += int(float(dW) * spec.widthFactor);
  if (spec.flags & kGrowHeight) height += int(float(dH) * spec.heightFactor);
  if (spec.flags & kMoveRight) left += int(float(dW) * spec.xFactor);
  if (spec.flags & kMoveDown) top += int(float(dH) * spec.yFactor);

  left = std::max(left, l);
  top = std::max(top, t);
  width = std::max(width, w0);
  height = std::max(height, h0);
  return {left, top, left + width, top + height};
}

bool LayoutRegistry::Register(Key key, const QString& spec, const LayoutRect& current, bool fromTag) {
  LayoutSpec parsed;
  if (!ParseLayoutSpec(spec, parsed)) return false;
  Register(key, parsed, current, fromTag);
  return true;
}

void LayoutRegistry::Register(Key key, const LayoutSpec& spec, const LayoutRect& current, bool fromTag) {
  for (Registration& registration : registrations_) {
    if (registration.key == key) {
      registration.spec = spec;
      return;
    }
  }
  registrations_.push_back({key, current, spec, fromTag});
}

void LayoutRegistry::Unregister(Key key) {
  std::erase_if(registrations_, [key](const Registration& r) { return r.key == key; });
}

void LayoutRegistry::ClearTagRegistrations() {
  std::erase_if(registrations_, [](const Registration& r) { return r.fromTag; });
}

void LayoutRegistry::SetInitialRect(Key key, const LayoutRect& rect) {
  for (Registration& registration : registrations_) {
    if (registration.key == key) registration.initial = rect;
  }
}

const LayoutRegistry::Registration* LayoutRegistry::Find(Key key) const {
  for (const Registration& registration : registrations_) {
    if (registration.key == key) return &registration;
  }
  return nullptr;
}

void LayoutRegistry::SetInitialClient(LayoutSize size) {
  initialClient_ = size;
  lastClient_ = size;
}

bool LayoutRegistry::AcceptSize(LayoutSize client, bool minimised) {
  if (minimised || client.width == 0 || client.height == 0) return false;
  if (kind_ == LayoutWindowKind::Dialog) {
    lastClient_ = client;
    return true;
  }
  if (initialClient_.width == 0) return false;
  // Below the template size every control sits at its template place, so a
  // window only needs laying out while it, or its last layout, is larger.
  const bool beyond = client.width > initialClient_.width || client.height > initialClient_.height ||
                      lastClient_.width > initialClient_.width || lastClient_.height > initialClient_.height;
  if (!beyond) return false;
  lastClient_ = {std::max(client.width, initialClient_.width), std::max(client.height, initialClient_.height)};
  return true;
}

std::vector<std::pair<LayoutRegistry::Key, LayoutRect>> LayoutRegistry::Compute(LayoutSize client) const {
  std::vector<std::pair<Key, LayoutRect>> placed;
  placed.reserve(registrations_.size());
  for (const Registration& registration : registrations_) {
    placed.emplace_back(registration.key, LayOutRect(registration.initial, registration.spec, client, initialClient_));
  }
  return placed;
}

LayoutSize LayoutRegistry::MinimumClientSize() const {
  if (kind_ == LayoutWindowKind::Form) return {};
  return initialClient_;
}
