// The resizable-dialog layout engine without any widget: the layout
// layout rule of one control, its parser, the arithmetic that moves and
// stretches a control when its window changes size, and the per-window
// registry with the rules that decide when a window lays itself out.
//
// Windows are built from dialog templates of fixed size; each registered
// control remembers the rectangle it had at the template size and is laid
// out again from that rectangle, never from its last position, so growing
// and shrinking a window any number of times cannot make controls drift.
// The Qt side (layout_geometry.h) only feeds sizes in and moves widgets.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace layout {

// Flag bits of a layout rule.
inline constexpr std::uint16_t kGrowWidth = 0x0001;    // "CX"
inline constexpr std::uint16_t kGrowHeight = 0x0002;   // "CY"
inline constexpr std::uint16_t kMoveRight = 0x0004;    // "X"
inline constexpr std::uint16_t kMoveDown = 0x0008;     // "Y"
inline constexpr std::uint16_t kCentreH = 0x0010;      // "x"
inline constexpr std::uint16_t kCentreV = 0x0020;      // "y"
inline constexpr std::uint16_t kPropWidth = 0x0100;    // "M" before "CX"
inline constexpr std::uint16_t kPropHeight = 0x0200;   // "M" before "CY"
inline constexpr std::uint16_t kPropLeft = 0x0400;     // "M" before "X"
inline constexpr std::uint16_t kPropTop = 0x0800;      // "M" before "Y"
inline constexpr std::uint16_t kParseMarker = 0x8000;  // only while parsing

// Longest layout rule text read; the rest is ignored.
inline constexpr int kMaxSpecLength = 255;

}  // namespace layout

struct LayoutSpec {
  std::uint16_t flags = 0;
  float xFactor = 1.0f;       // share of the width change added to the left edge
  float yFactor = 1.0f;       // share of the height change added to the top edge
  float widthFactor = 1.0f;   // share of the width change added to the width
  float heightFactor = 1.0f;  // share of the height change added to the height

  bool operator==(const LayoutSpec&) const = default;
};

// A rectangle in the window's client coordinates, right and bottom exclusive.
struct LayoutRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const LayoutRect&) const = default;
};

struct LayoutSize {
  int width = 0;
  int height = 0;
  bool operator==(const LayoutSize&) const = default;
};

// Parses a layout rule such as "CX+CY", "X", "CX[0.5]" or "MX+Y". Tokens
// are separated by "+"; unknown tokens are ignored. Returns false (spec
// untouched) when a token starts with "C" not followed by "X" or "Y".
bool ParseLayoutSpec(const QString& text, LayoutSpec& spec);

// Where a control whose rectangle at the template size was initial goes
// when the window's client area changes from initialClient to client.
// Never smaller nor further left or up than the initial rectangle.
LayoutRect LayOutRect(const LayoutRect& initial, const LayoutSpec& spec, LayoutSize client, LayoutSize initialClient);

// How a window reacts to a size change.
enum class LayoutWindowKind {
  Form,   // a form view: lays out only beyond its initial size, no minimum size
  Sheet,  // a property sheet: as a form, but has a minimum size
  Page,   // a property page: as a sheet, hidden when not the active page
  Dialog  // any other dialog: always lays out
};

// The registrations of one window and its remembered client sizes. Keys
// identify controls (the Qt side uses the widget's address).
class LayoutRegistry {
 public:
  using Key = std::uintptr_t;

  struct Registration {
    Key key = 0;
    LayoutRect initial;
    LayoutSpec spec;
    bool fromTag = false;  // made by a tag scan, dropped by the next scan
  };

  explicit LayoutRegistry(LayoutWindowKind kind = LayoutWindowKind::Dialog) : kind_(kind) {}

  LayoutWindowKind Kind() const { return kind_; }

  // Registers a control with its current rectangle; a key registered again
  // only gets its layout rule replaced. Returns false for a malformed
  // layout rule (nothing registered).
  bool Register(Key key, const QString& spec, const LayoutRect& current, bool fromTag = false);
  void Register(Key key, const LayoutSpec& spec, const LayoutRect& current, bool fromTag = false);
  void Unregister(Key key);
  void Clear() { registrations_.clear(); }
  void ClearTagRegistrations();
  // Takes rect as the initial rectangle of an already registered control.
  void SetInitialRect(Key key, const LayoutRect& rect);

  const std::vector<Registration>& Registrations() const { return registrations_; }
  const Registration* Find(Key key) const;

  // Records the client size as both the initial and the last size.
  void SetInitialClient(LayoutSize size);
  LayoutSize InitialClient() const { return initialClient_; }
  LayoutSize LastClient() const { return lastClient_; }

  // Decides whether a size change lays the controls out and updates the
  // last client size accordingly. A minimised window or an empty size never
  // lays out.
  bool AcceptSize(LayoutSize client, bool minimised = false);

  // Every registered control's rectangle for the given client size, in
  // registration order.
  std::vector<std::pair<Key, LayoutRect>> Compute(LayoutSize client) const;

  // The smallest client size the user may give the window; 0 in a dimension
  // means unlimited. A form has none.
  LayoutSize MinimumClientSize() const;

 private:
  LayoutWindowKind kind_;
  std::vector<Registration> registrations_;
  LayoutSize initialClient_;
  LayoutSize lastClient_;
};
