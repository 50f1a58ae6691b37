/*
 * Checks the kiosk channel in two stages: first the pure decision on name and argument, then the
 * effect and the reply of real calls. Both tests walk a table of cases, and the second puts a
 * recording callback and a fake store where the window and the system would be.
 */
#include "host/kiosk_channel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An invalid QVariant has no type name, and appending a null pointer to a std::string is
// undefined, so it is named "nothing" here.
std::string describe(const char* method, const QVariant& argument) {
  return std::string(method) + " with " + (argument.isValid() ? argument.metaType().name() : "nothing");
}

using Kind = host_api::MethodReply::Kind;

TEST(KioskChannelTest, DecidesByExactMethodNameAndArgumentType) {
  struct Case {
    const char* method;
    QVariant argument;
    KioskCall call;
  };
  const KioskCall notImplemented{};
  // Near misses matter as much as hits: other letter case, a trailing space, and values such as 1
  // or "true" that would convert to a bool. The null Bool variant has the right type, so it is
  // accepted as false.
  const Case cases[] = {
      {"set", true, {KioskMethod::set, true}},
      {"set", false, {KioskMethod::set, false}},
      {"set", QVariant(QMetaType(QMetaType::Bool)), {KioskMethod::set, false}},
      {"set", {}, notImplemented},
      {"set", QStringLiteral("true"), notImplemented},
      {"set", 1, notImplemented},
      {"set", QVariantList{true}, notImplemented},
      {"autostart", true, {KioskMethod::autostart, true}},
      {"autostart", false, {KioskMethod::autostart, false}},
      {"autostart", {}, notImplemented},
      {"autostart", 0, notImplemented},
      {"autostart", QStringLiteral("false"), notImplemented},
      {"isAutostart", {}, {KioskMethod::isAutostart, false}},
      {"isAutostart", true, {KioskMethod::isAutostart, false}},
      {"isAutostart", QStringLiteral("x"), {KioskMethod::isAutostart, false}},
      {"Set", true, notImplemented},
      {"set ", true, notImplemented},
      {"isautostart", {}, notImplemented},
      {"AUTOSTART", true, notImplemented},
      {"", true, notImplemented},
      {"kiosk", true, notImplemented},
  };
  for (const Case& c : cases) {
    const KioskCall call = decideKioskCall(QString::fromLatin1(c.method), c.argument);
    EXPECT_EQ(call, c.call) << describe(c.method, c.argument);
  }
}

// Records each value written, even when the write is set to fail. A write does not change enabled,
// so the test sets what the query answers on its own.
class FakeAutostart : public host_platform::AutostartStore {
 public:
  bool write(bool enable) override {
    writes.push_back(enable);
    return writeSucceeds;
  }
  bool isEnabled() const override { return enabled; }

  bool writeSucceeds = true;
  bool enabled = false;
  std::vector<bool> writes;
};

TEST(KioskChannelTest, CarriesOutEachCallAndAnswersWithABoolOrNotImplemented) {
  struct Case {
    const char* method;
    QVariant argument;
    bool storeAnswers;  // what the store's write or query answers
    // For a not-implemented reply the result column is a placeholder and is not compared.
    Kind kind;
    bool result;
    std::vector<bool> kioskCalls;
    std::vector<bool> writes;
  };
  const Case cases[] = {
      {"set", true, true, Kind::success, true, {true}, {}},
      {"set", false, true, Kind::success, true, {false}, {}},
      {"autostart", true, true, Kind::success, true, {}, {true}},
      {"autostart", true, false, Kind::success, false, {}, {true}},
      {"autostart", false, true, Kind::success, true, {}, {false}},
      {"isAutostart", {}, true, Kind::success, true, {}, {}},
      {"isAutostart", {}, false, Kind::success, false, {}, {}},
      {"set", QStringLiteral("on"), true, Kind::notImplemented, false, {}, {}},
      {"autostart", {}, true, Kind::notImplemented, false, {}, {}},
      {"quit", true, true, Kind::notImplemented, false, {}, {}},
  };
  for (const Case& c : cases) {
    // A fresh store, list and channel for each case, so the records hold that one call's effects.
    // The store and the list come before the channel, which refers to both.
    FakeAutostart autostart;
    autostart.writeSucceeds = c.storeAnswers;
    autostart.enabled = c.storeAnswers;
    std::vector<bool> kioskCalls;
    KioskChannel channel([&](bool on) { kioskCalls.push_back(on); }, autostart);
    EXPECT_EQ(channel.name(), QStringLiteral("talvorin/kiosk"));

    const host_api::MethodReply reply = channel.invokeMethod(QString::fromLatin1(c.method), c.argument);
    const std::string what = describe(c.method, c.argument);
    EXPECT_EQ(reply.kind, c.kind) << what;
    if (c.kind == Kind::success) {
      // The type is checked apart from the value because toBool would also accept a number or a
      // text.
      EXPECT_EQ(reply.result.typeId(), QMetaType::Bool) << what;
      EXPECT_EQ(reply.result.toBool(), c.result) << what;
    }
    // Both records are compared in every case, which also proves that the other side was left
    // alone: "autostart" with true on a refusing store gives writes {true}, no kiosk call and the
    // answer false.
    EXPECT_EQ(kioskCalls, c.kioskCalls) << what;
    EXPECT_EQ(autostart.writes, c.writes) << what;
  }
}

}  // namespace
