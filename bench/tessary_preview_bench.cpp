// bench-links: tessary_core Qt6::Core
// Tessary's preview renderer on big posts, beside its first, in-place form
// (tessary/tests/preview_reference.cpp), which searches again from its
// position after every replacement. Posts of nested quotes and of nested
// bare links with text between them, doubling in size: the renderer's time
// should double with them (linear), the in-place form's grows fourfold. The
// table gives wall time per post and the ratio (below 1 is faster). Then the
// renderer alone on 100,000 nested quotes (1.5 MB) and 12.7 MB of random
// tags (which ends at the page cap).
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <random>

#include "../tessary/tests/preview_reference.cpp"
#include "error_report.h"
#include "preview_renderer.h"

namespace {

double Milliseconds(const std::function<void()>& run) {
  QElapsedTimer timer;
  timer.start();
  try {
    run();
  } catch (const tessary::TessaryError&) {
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QString NestedQuotes(int depth) {
  return QStringLiteral("[quote]a ").repeated(depth) + u'x' + QStringLiteral("[/quote]\r\n").repeated(depth);
}

QString NestedSpans(int depth) {
  return QStringLiteral("[color=red]a ").repeated(depth) + u'x' + QStringLiteral("[/color] b").repeated(depth);
}

}  // namespace

int main() {
  std::printf("%-16s %8s %12s %12s %8s\n", "post", "depth", "renderer ms", "in-place ms", "ratio");
  for (const auto& [name, make] :
       {std::pair{"nested quotes", &NestedQuotes}, std::pair{"nested colours", &NestedSpans}}) {
    for (int depth = 2500; depth <= 20000; depth *= 2) {
      const QString post = make(depth);
      const double fast = Milliseconds([&] { tessary::ConvertPostMarkup(post); });
      const double slow = Milliseconds([&] { tessary::testing::ReferenceConvertPostMarkup(post); });
      std::printf("%-16s %8d %12.1f %12.1f %8.3f\n", name, depth, fast, slow, fast / slow);
    }
  }
  const double quotes = Milliseconds([] { tessary::ConvertPostMarkup(NestedQuotes(100000)); });
  std::printf("100,000 nested quotes: %.0f ms\n", quotes);
  static const char* const kTags[] = {"[b]",    "[/b]",    "[url]", "[/url]", "[url=x]", "[quote]",   "[/quote]",
                                      "[code]", "[/code]", "[img]", "[/img]", "[*]",     "[color=r]", "[/color]",
                                      "[list]", "[/list]", "word ", "\r\n",   "]"};
  std::mt19937 rng(1);
  QString soup;
  while (soup.size() < 12'700'000) soup += QString::fromLatin1(kTags[rng() % std::size(kTags)]);
  int error = 0;
  const double random_ms = Milliseconds([&] {
    try {
      tessary::ConvertPostMarkup(soup);
    } catch (const tessary::TessaryError& e) {
      error = e.number();
      throw;
    }
  });
  std::printf("12.7 MB of random tags: %.0f ms (error %d)\n", random_ms, error);
  return 0;
}
