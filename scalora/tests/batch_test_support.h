// Helpers of the batch and command-line tests: the application object the
// worker's events need, and real image files written and read through the
// engine.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>

#include "image_tool.h"

namespace batch_test {

// The batch worker hands its events to the thread that owns the batch; that
// needs an application object. Created once for the whole test program.
inline void EnsureCoreApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "scalora_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// A width x height RGB gradient saved in `format`.
inline void WriteImage(const QString& path, int width, int height, int format) {
  auto image = std::make_unique<TImageBuffer>(width, height, TPixelFormat{});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image->SetPixel(
          x, y,
          TPixel16{static_cast<uint16_t>(x * 65535 / width), static_cast<uint16_t>(y * 65535 / height), 32768, 65535});
    }
  }
  TImageTool tool;
  tool.SetImage(std::move(image));
  tool.OutputFormat = format;
  tool.SaveToFile(path);
}

struct LoadedImage {
  int width = 0;
  int height = 0;
  int format = imgNone;
};

inline LoadedImage LoadImage(const QString& path) {
  TImageTool tool;
  tool.LoadFromFile(path);
  return LoadedImage{tool.Image()->Width(), tool.Image()->Height(), tool.SourceFormat};
}

}  // namespace batch_test
