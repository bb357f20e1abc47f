// The criteria-file reader fed with the fuzzer's bytes as a file body.
// Criteria files come from anywhere (mail, downloads), so any bytes must be
// read or refused cleanly; criteria written back must read again to the same
// criteria. (The first write may differ from what a second read gives when
// a text begins with U+FEFF, which the UTF-8 reading drops; so stability is
// checked from the second read on.)
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "criteria/criteria_file.h"
#include "criteria/search_criteria.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  SearchCriteria criteria;
  if (!DeserializeCriteria(body, criteria)) return 0;
  SearchCriteria again;
  if (!DeserializeCriteria(SerializeCriteria(criteria), again)) std::abort();
  const QByteArray written = SerializeCriteria(again);
  SearchCriteria third;
  if (!DeserializeCriteria(written, third) || SerializeCriteria(third) != written) std::abort();
  return 0;
}
