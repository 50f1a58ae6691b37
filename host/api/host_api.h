#pragma once

// What the program TALVORIN hands to the application library `app` when it starts it.
// Both sides are built together; the library checks kVersion before using anything.
// The application reaches the host only through the method channels given here.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QQuickWindow;

namespace host_api {

inline constexpr int kVersion = 1;
// The exported entry of `app`, of type AppMain.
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

// 0 when the application has started; it then runs inside the host's event loop.
using AppMain = int (*)(const AppStart& start);

}  // namespace host_api
