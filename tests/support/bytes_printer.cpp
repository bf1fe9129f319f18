/*
 * Gives GoogleTest a readable, quoted form of Bytes for failure messages.
 */
#include <ostream>

#include "text/text.h"

namespace varnock {

void PrintTo(const Bytes& bytes, std::ostream* out) { *out << '"' << bytes.view() << '"'; }

}  // namespace varnock
