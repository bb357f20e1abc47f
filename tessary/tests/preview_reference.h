// The preview renderer's passes as first written (see the .cpp): the slow,
// obviously faithful reference the renderer's tests compare with.
#pragma once

#include <QString>

namespace tessary::testing {

// Throws TessaryError exactly where the renderer does.
QString ReferenceConvertPostMarkup(const QString& post);

}  // namespace tessary::testing
