#include "host/platform/process.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace host_platform {

namespace {

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

// The desktop hands the program its streams. While TZ is unset, the C library looks at the
// zone file again (a stat) at every local time conversion, and the application converts every
// date it reads: naming the system's own file in TZ makes it read once. A zone changed while
// the program runs then applies at its next start.
void prepareProcess() {
  if (!std::getenv("TZ") && access("/etc/localtime", R_OK) == 0) setenv("TZ", ":/etc/localtime", 0);
}
void finishProcess() {}

std::vector<std::string> commandLineArgumentsUtf8(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i] ? argv[i] : "";
    arguments.push_back(isUtf8(argument) ? std::move(argument) : std::string());
  }
  return arguments;
}

}  // namespace host_platform
