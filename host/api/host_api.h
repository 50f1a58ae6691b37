#pragma once

// What the program TALVORIN hands to the application library `app` when it starts it.
// Both sides are built together; the library checks kVersion before using anything.
// The application reaches the host only through the method channels given here.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QQmlEngine;
class QQuickWindow;

namespace host_api {

inline constexpr int kVersion = 2;
// The exported entries of `app`: AppPrepareEntry (called first, before the main window exists)
// and AppMain.
inline constexpr char kAppPrepareSymbol[] = "talvorinAppPrepare";
inline constexpr char kAppMainSymbol[] = "talvorinAppMain";
inline constexpr char kKioskChannel[] = "talvorin/kiosk";

// The answer to one method call on a channel.
struct MethodReply {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  QVariant result;
  QString errorCode;
  QString errorMessage;

  static MethodReply success(QVariant value) { return {Kind::success, std::move(value), {}, {}}; }
  static MethodReply notImplemented() { return {}; }
  static MethodReply error(QString code, QString message) {
    return {Kind::error, {}, std::move(code), std::move(message)};
  }
};

// A named channel of method calls from the application to the host.
class MethodChannel {
 public:
  virtual ~MethodChannel() = default;
  virtual QString name() const = 0;
  virtual MethodReply invokeMethod(const QString& method, const QVariant& arguments) = 0;
};

// What the host hands the application before the main window exists. The application starts
// there what needs no window (its faces, its views, its database), so that the window, made
// after, draws its first frame sooner.
struct AppPrepare {
  int apiVersion = kVersion;
  // The UI engine, made by the host while the library loaded. The application owns it from
  // here on (it goes with the application's views).
  QQmlEngine* engine = nullptr;
};

struct AppStart {
  int apiVersion = kVersion;
  // The main window, still hidden: the host shows it once the application has put its
  // first content in it.
  QQuickWindow* window = nullptr;
  // The command line without the program path.
  QStringList arguments;
  // "talvorin/kiosk"
  MethodChannel* kioskChannel = nullptr;
};

// 0 when the application has taken the engine; otherwise the engine stays the host's.
using AppPrepareEntry = int (*)(const AppPrepare& prepare);
// 0 when the application has started; it then runs inside the host's event loop. Without a
// preparation before, the application makes its own engine.
using AppMain = int (*)(const AppStart& start);

}  // namespace host_api
