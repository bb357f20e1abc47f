/*
 * Creates one high-resolution printer on first use and returns that same object on every call.
 */
#include "app/application_printer.h"

#include <QPrinter>

QPrinter& ApplicationPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}
