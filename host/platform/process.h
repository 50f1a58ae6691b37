#pragma once

// The process around the host's main window: what the system needs before Qt starts and
// after it stops, and the command line for the application.

#include <string>
#include <vector>

namespace host_platform {

// Before anything else (console, COM apartment on Windows; the time zone read once on Linux).
void prepareProcess();
// After the event loop has ended.
void finishProcess();

// The program's arguments without the program path, each as UTF-8. An argument that is
// not valid text becomes an empty text and keeps its place. Read before Qt takes out the
// options it consumes, so the application sees the command line as it was given.
std::vector<std::string> commandLineArgumentsUtf8(int argc, char** argv);

}  // namespace host_platform
