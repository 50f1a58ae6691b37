/*
 * Turns the calling thread's stack into numbered text lines and keeps such a text in each
 * TracedError from its construction. backtrace collects the return addresses, backtrace_symbols
 * describes them, and demangleFrame rewrites the C++ name inside each description. A frame that
 * cannot be rewritten keeps its raw text.
 */
#include "core/diagnostics/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace {

// "lib.so(_ZN3FooC1Ev+0x1c) [0x7f..]" -> "lib.so(Foo::Foo()+0x1c) [0x7f..]"
QString demangleFrame(const char* frame) {
  std::string text(frame);
  const auto open = text.find('(');
  const auto plus = text.find('+', open == std::string::npos ? 0 : open);
  // The last test catches "lib.so(+0x1c)", where no name stands between the parenthesis and the
  // offset.
  if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return QString::fromLocal8Bit(frame);
  const std::string mangled = text.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                        &std::free);
  if (status != 0 || !demangled) return QString::fromLocal8Bit(frame);
  return QString::fromLocal8Bit(text.substr(0, open + 1).c_str()) + QString::fromLocal8Bit(demangled.get()) +
         QString::fromLocal8Bit(text.substr(plus).c_str());
}

}  // namespace

QString captureStackTrace(int skip) {
  constexpr int kMaxFrames = 64;
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  // backtrace_symbols puts the pointers and their strings in one malloc block, so freeing the
  // array once releases everything.
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  QString out;
  // Entry 0 is this function itself. With a skip of 1 the loop starts at entry 2, which is printed
  // as #0.
  for (int i = 1 + skip; i < count; ++i) {
    if (!out.isEmpty()) out.append(QLatin1Char('\n'));
    out.append(QStringLiteral("#%1 ").arg(i - 1 - skip));
    out.append(symbols ? demangleFrame(symbols.get()[i]) : QStringLiteral("?"));
  }
  return out;
}

TracedError::TracedError(const std::string& what) : std::runtime_error(what), stack_(captureStackTrace(1)) {}

TracedError::TracedError(const QString& what) : std::runtime_error(what.toStdString()), stack_(captureStackTrace(1)) {}

TracedError::TracedError(const char* what) : std::runtime_error(what), stack_(captureStackTrace(1)) {}
