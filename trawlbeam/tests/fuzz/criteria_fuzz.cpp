// The criteria-file reader fed with the fuzzer's bytes as a file body.
// Criteria files come from anywhere (mail, downloads), so any bytes must be
// read or refused cleanly; a body that is read must write back and read
// again to the same criteria.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "search_criteria.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  SearchCriteria criteria;
  if (!criteria.Deserialize(body)) return 0;
  const QByteArray written = criteria.Serialize();
  SearchCriteria again;
  if (!again.Deserialize(written) || again.Serialize() != written) std::abort();
  return 0;
}
