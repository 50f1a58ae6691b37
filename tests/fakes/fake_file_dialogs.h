#pragma once

#include <QtCore/QStringList>

#include <deque>

#include "shared/files/file_exchange.h"

// Dialogs that answer what the test queued (a path, or nothing for a cancel) and remember
// what they were asked.
class FakeFileDialogs final : public FileDialogs {
 public:
  std::deque<std::optional<QString>> answers;
  QStringList suggestedNames;
  QList<QStringList> extensionLists;

  QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName) override {
    suggestedNames << suggestedName;
    co_return next();
  }
  QCoro::Task<std::optional<QString>> askOpenPath(QStringList extensions) override {
    extensionLists << extensions;
    co_return next();
  }

 private:
  std::optional<QString> next() {
    if (answers.empty()) return std::nullopt;
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};
