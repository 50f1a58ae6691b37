#pragma once

#include <QtCore/QString>

#include <stdexcept>
#include <string>

// The calling thread's stack as text, one frame per line, without the innermost `skip`
// frames (this function itself is never shown).
QString captureStackTrace(int skip = 0);

// Base of the system's own exceptions: remembers where it was thrown, so that the crash
// log can show the stack of an error that was caught far from its cause.
class TracedError : public std::runtime_error {
 public:
  explicit TracedError(const std::string& what);
  explicit TracedError(const QString& what);
  explicit TracedError(const char* what);
  const QString& stackTrace() const { return stack_; }

 private:
  QString stack_;
};

// An exception with a code enumeration (SaleException with SaleErrorCode, and so on).
template <class Code>
class CodedException : public TracedError {
 public:
  CodedException(Code code, const std::string& what) : TracedError(what), code_(code) {}
  Code code() const { return code_; }

 private:
  Code code_;
};
