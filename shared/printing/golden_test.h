#pragma once

// Golden files of the printing tests, kept in testdata/ beside them. Byte jobs are stored as
// readable text (ASCII as it stands, other bytes as \xHH, a line break after each \n), so that
// a change shows in a review. `cmake --build <build> --target printing_goldens` writes them
// anew (TALVORIN_UPDATE_GOLDENS=1).

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <gtest/gtest.h>

inline QString goldenPath(const QString& name) {
  return QDir(QStringLiteral(TALVORIN_PRINTING_TESTDATA)).filePath(name);
}

inline bool updatingGoldens() { return qEnvironmentVariableIntValue("TALVORIN_UPDATE_GOLDENS") == 1; }

// The bytes as the golden files hold them.
inline QByteArray goldenDump(const QByteArray& bytes) {
  QByteArray out;
  int run = 0;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n\n";
      run = 0;
      continue;
    }
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += "\\x" + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
    }
    if (++run == 64) {
      out += '\n';
      run = 0;
    }
  }
  return out;
}

// Compares the text with the golden file (or writes it when updating).
inline ::testing::AssertionResult matchesGolden(const QString& name, const QByteArray& actual) {
  QFile file(goldenPath(name));
  if (updatingGoldens()) {
    if (!file.open(QIODevice::WriteOnly) || file.write(actual) != actual.size()) {
      return ::testing::AssertionFailure() << "cannot write " << file.fileName().toStdString();
    }
    return ::testing::AssertionSuccess();
  }
  if (!file.open(QIODevice::ReadOnly)) {
    return ::testing::AssertionFailure() << file.fileName().toStdString()
                                         << " is missing: build the target printing_goldens";
  }
  const QByteArray expected = file.readAll();
  if (expected == actual) return ::testing::AssertionSuccess();
  qsizetype at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << name.toStdString() << " differs from byte " << at << ": expected \""
                                       << expected.mid(at, 80).toStdString() << "\", got \""
                                       << actual.mid(at, 80).toStdString() << "\"";
}

inline ::testing::AssertionResult matchesGoldenBytes(const QString& name, const QByteArray& job) {
  return matchesGolden(name, goldenDump(job));
}
