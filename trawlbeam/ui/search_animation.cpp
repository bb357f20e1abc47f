/*
 * Cuts a horizontal strip into equal frames once, then a timer shows them in a loop; Open must
 * succeed before Play has any effect, and Stop keeps the frames for the next run.
 */
#include "search_animation.h"

#include <QImage>

namespace {

constexpr int kFrameWidth = 48;
constexpr int kFrameInterval = 90;  // milliseconds

}  // namespace

CSearchAnimation::CSearchAnimation(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  timer_.setInterval(kFrameInterval);
  connect(&timer_, &QTimer::timeout, this, [this] { ShowFrame((frame_ + 1) % FrameCount()); });
}

bool CSearchAnimation::Open() {
  if (!frames_.empty()) return true;
  QImage strip;
  if (!strip.load(QStringLiteral(":/trawlbeam/search_animation.png"), "PNG")) return false;
  // A remainder narrower than a frame is dropped: 100 pixels give two frames.
  for (int x = 0; x + kFrameWidth <= strip.width(); x += kFrameWidth) {
    frames_.push_back(QPixmap::fromImage(strip.copy(x, 0, kFrameWidth, strip.height())));
  }
  return !frames_.empty();
}

void CSearchAnimation::Play() {
  if (frames_.empty()) return;
  ShowFrame(0);
  timer_.start();
}

void CSearchAnimation::Stop() {
  timer_.stop();
  clear();
}

void CSearchAnimation::ShowFrame(int index) {
  frame_ = index;
  setPixmap(frames_[size_t(index)]);
}
