#pragma once

#include <string>
#include <vector>

namespace host_platform {

// UTF-8 for a wide text; empty for null, for empty and for ill-formed UTF-16.
std::string WideToUtf8(const wchar_t* text);
// The process command line split by the system's rules, without the program path.
std::vector<std::string> CommandLineArgumentsUtf8();
// A console of its own for a program started under a debugger, with the standard streams
// on it.
void AttachDebugConsole();

}  // namespace host_platform
