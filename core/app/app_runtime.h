#pragma once

#include <QtCore/QObject>
#include <QtCore/QUrl>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// The QML engine and the root view, for the life of the main window.
class AppRuntime : public QObject {
  Q_OBJECT
 public:
  explicit AppRuntime(QQuickWindow* window);
  ~AppRuntime() override;

  // Puts the root view into the window; false (with the reason in error) when it fails.
  bool load(const QUrl& rootView, QString* error);

  QQmlEngine* engine() const { return engine_; }
  QQuickItem* root() const { return root_; }

 private:
  QQuickWindow* window_;
  QQmlEngine* engine_;
  QQuickItem* root_ = nullptr;
};

// Sets up Qt Quick the way every TALVORIN view expects it (style, import paths).
void prepareQuick();
void prepareEngine(QQmlEngine& engine);
