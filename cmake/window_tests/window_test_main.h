// A program's window tests (its tests/gui/*.cpp) are built as one test
// program, so Qt's headers are parsed once per group of files rather than
// once per file. Each file ends with WINDOW_TEST_MAIN(Class) where a QtTest
// program of its own would have QTEST_MAIN(Class), and
//   <program>_window_tests <file name without .cpp> [QtTest options...]
// runs that file's class exactly as its own program would have: a fresh
// process, a QApplication made for it, the same options.
#pragma once

#include <QApplication>
#include <QTest>

namespace window_tests {

using Runner = int (*)(int argc, char* argv[]);

// Files the class under the name of its source file; defined beside main().
bool Register(const char* sourceFile, Runner run);

}  // namespace window_tests

#define WINDOW_TEST_MAIN(TestObject)                                     \
  static int RunWindowTest_##TestObject(int argc, char* argv[]) {        \
    QTest::Internal::callInitMain<TestObject>();                         \
    QApplication app(argc, argv);                                        \
    app.setAttribute(Qt::AA_Use96Dpi, true);                             \
    TestObject tc;                                                       \
    QTEST_SET_MAIN_SOURCE_PATH                                           \
    return QTest::qExec(&tc, argc, argv);                                \
  }                                                                      \
  [[maybe_unused]] static const bool windowTestRegistered_##TestObject = \
      window_tests::Register(__FILE__, &RunWindowTest_##TestObject);
