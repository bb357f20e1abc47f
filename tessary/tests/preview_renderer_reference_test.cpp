// The renderer against its first, in-place form (preview_reference.cpp):
// the same page, or the same error, for posts of random tag soup, and big
// posts that the in-place form could not finish.
#include <gtest/gtest.h>

#include <QString>

#include <random>

#include "error_report.h"
#include "preview_reference.h"
#include "preview_renderer.h"

namespace tessary {
namespace {

struct Outcome {
  QString page;
  int error = 0;
  bool operator==(const Outcome&) const = default;
};

template <typename Render>
Outcome OutcomeOf(Render render) {
  Outcome outcome;
  try {
    outcome.page = render();
  } catch (const TessaryError& e) {
    outcome.error = e.number();
  }
  return outcome;
}

// Pieces that make the passes meet: nested and unclosed tags, tags inside
// values and addresses, bare brackets, lone line-break halves, upper case.
const char* const kPieces[] = {
    "[b]",      "[/b]",   "[i]",        "[/i]",     "[u]",      "[/u]",    "[B]",       "[/U]",
    "[url]",    "[url=",  "[url=x]",    "[/url]",   "[urlx]",   "[URL]",   "[email]",   "[email=",
    "[/email]", "[img]",  "[/img]",     "[quote]",  "[/quote]", "[code]",  "[/code]",   "[list]",
    "[/list]",  "[*]",    "[font=",     "[font=A]", "[/font]",  "[color=", "[color=r]", "[/color]",
    "[size=3]", "[size=", "[size=-20]", "[/size]",  "]",        "[",       "[/",        "=",
    "\r\n",     "\r",     "\n",         "a",        " ",        "x",       "[post]",
};

QString Soup(std::mt19937& rng, int pieces) {
  QString post;
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  for (int i = 0; i < pieces; ++i) post += QString::fromLatin1(kPieces[pick(rng)]);
  return post;
}

TEST(TessaryPreviewRenderer, GivesTheInPlacePageForRandomTagSoup) {
  std::mt19937 rng(29);
  int compared = 0;
  for (int round = 0; round < 20000; ++round) {
    const QString post = Soup(rng, 1 + round % 40);
    const Outcome expected = OutcomeOf([&] { return testing::ReferenceConvertPostMarkup(post); });
    const Outcome got = OutcomeOf([&] { return ConvertPostMarkup(post); });
    ASSERT_EQ(got, expected) << "post: " << post.toStdString() << "\nexpected: " << expected.page.toStdString()
                             << "\ngot: " << got.page.toStdString();
    ++compared;
  }
  EXPECT_EQ(compared, 20000);
}

TEST(TessaryPreviewRenderer, ListsAndSpansOfTheButtonsMatchTheInPlacePage) {
  // Well-formed posts as the buttons write them, nested a few levels.
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    QString post;
    std::uniform_int_distribution<int> kind(0, 7);
    for (int i = 0; i < 12; ++i) {
      switch (kind(rng)) {
        case 0: post = "[b]" + post + "[/b]"; break;
        case 1: post = "[url=http://a.example]" + post + "[/url]"; break;
        case 2: post = "[list]\r\n[*]" + post + "\r\n[*]two\r\n[/list]"; break;
        case 3: post = "[quote]" + post + "[/quote]"; break;
        case 4: post = "[color=red]" + post + "[/color]"; break;
        case 5: post = "[size=7]" + post + "[/size]"; break;
        case 6: post += "\r\n[img]pic.png[/img]"; break;
        default: post += "[url]http://b.example[/url] text"; break;
      }
    }
    ASSERT_EQ(OutcomeOf([&] { return ConvertPostMarkup(post); }),
              OutcomeOf([&] { return testing::ReferenceConvertPostMarkup(post); }))
        << post.toStdString();
  }
}

TEST(TessaryPreviewRenderer, DeeplyNestedQuotesRender) {
  // 100,000 nested quotes (1.5 MB): one block per pair, outermost first.
  const int depth = 100000;
  const QString post = QStringLiteral("[quote]").repeated(depth) + u'x' + QStringLiteral("[/quote]").repeated(depth);
  const QString page = ConvertPostMarkup(post);
  EXPECT_EQ(page.count(QStringLiteral("<!--QuoteBegin-->")), depth);
  EXPECT_EQ(page.count(QStringLiteral("<!--QuoteEnd-->")), depth);
  EXPECT_FALSE(page.contains(u'['));
}

TEST(TessaryPreviewRenderer, NestedBareLinksStopAtTheSizeCap) {
  // Each bare link copies its text, nested ones copy the copies: the page
  // doubles with every level. It ends with Out of memory, not with the
  // memory.
  const int depth = 60;
  const QString post = QStringLiteral("[url]").repeated(depth) + u'x' + QStringLiteral("[/url]").repeated(depth);
  EXPECT_EQ(OutcomeOf([&] { return ConvertPostMarkup(post); }).error, kErrOutOfMemory);
}

TEST(TessaryPreviewRenderer, MegabytesOfRandomTagsEnd) {
  std::mt19937 rng(12);
  QString post;
  while (post.size() < 4'000'000) post += Soup(rng, 1000);
  const Outcome outcome = OutcomeOf([&] { return ConvertPostMarkup(post); });
  EXPECT_TRUE(outcome.error == kErrOutOfMemory || outcome.error == kErrInvalidCall ||
              outcome.error == kErrTypeMismatch || !outcome.page.isEmpty());
}

TEST(TessaryPreviewRenderer, ACancelledRenderingStops) {
  std::atomic_bool cancel{true};
  EXPECT_THROW(ConvertPostMarkup(QStringLiteral("[b]x[/b]"), &cancel), PreviewCancelled);
}

}  // namespace
}  // namespace tessary
