#pragma once

// The welcome page's one piece of logic: a device left running as a customer display goes
// back to it by itself.

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <memory>

class AppDatabase;
class Router;

class WelcomePageState : public QObject {
  Q_OBJECT
 public:
  WelcomePageState(std::shared_ptr<AppDatabase> database, Router* router, QObject* parent = nullptr);
  ~WelcomePageState() override;

  // After the first frame: "display.on" at "1" replaces the page with the customer display.
  Q_INVOKABLE void shown();
  QCoro::Task<void> resumeDisplay();

 private:
  std::shared_ptr<AppDatabase> database_;
  Router* router_;
};
