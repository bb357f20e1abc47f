// The small animation the criteria form plays while a search runs: a
// magnifying glass circling over a folder. The frames ship inside the
// program as the Qt resource :/trawlbeam/search_animation.png
// (ui/resources/search_animation.png: twelve 48 by 40 frames side by side).
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <vector>

class CSearchAnimation : public QLabel {
  Q_OBJECT

 public:
  explicit CSearchAnimation(QWidget* parent = nullptr);

  // Loads the frames; false when the picture cannot be read.
  bool Open();
  // Plays the frames repeatedly from the first to the last.
  void Play();
  void Stop();
  bool IsPlaying() const { return timer_.isActive(); }
  int FrameCount() const { return int(frames_.size()); }

 private:
  void ShowFrame(int index);

  std::vector<QPixmap> frames_;
  QTimer timer_;
  int frame_ = 0;
};
