#pragma once

// The crash log "talvorin_log.txt" in the application-support folder: the application's
// only log file. It records each start, every uncaught error with its stack and the notes
// other parts write. Writes are synchronous, serialised between threads, and any failure
// to write is swallowed. Secrets (tokens, passwords, authorization headers) are blanked
// out of every entry before it reaches the file.

#include <QtCore/QString>

#include <exception>

inline constexpr qint64 kCrashLogMaxBytes = 524288;

// The application-support folder: named after the company and product names.
QString applicationSupportFolder();

// Opens the log in the application-support folder (or the folder given), deleting it first
// when it is larger than kCrashLogMaxBytes, writes the start entry and installs the two
// error hooks (Qt's message handler, chained, and the handler of uncaught exceptions).
// When the folder or the file cannot be made, runs on silently without a log or hooks.
void startCrashLog();
void startCrashLog(const QString& folder);

// Closes the log and removes the hooks (tests, and the end of the process).
void stopCrashLog();

// The open log's path, or empty when there is none.
QString crashLogPath();

// "<local time> <text>"
void logNote(const QString& text);

// "Error: <text>" and the stack on the following lines.
void logError(const QString& text, const QString& stack);

// An error nobody caught: a TracedError brings the stack of its throw, anything else the
// stack of the caller.
void logUncaught(std::exception_ptr error);

// The text with credentials blanked out: "Bearer …" tokens, authorization headers,
// and token, password and PIN values in JSON or key=value form or in the "field: Value(…)"
// text form of a change set.
QString redactSecrets(const QString& text);
