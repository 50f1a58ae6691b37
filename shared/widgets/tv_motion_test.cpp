/*
 * Runs the desktop settings sources against a real D-Bus daemon started for each fixture test. The
 * fake portal and the sources under test sit on separate connections, so reads and change signals
 * travel through the daemon as they would between processes. A test stores the initial values,
 * publishes the portal, builds a source, and then waits in the event loop, since answers and
 * signals arrive asynchronously. The boolean conversion is checked on its own, without a bus.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

#include "core/theme/system_color_scheme.h"
#include "shared/widgets/tv_motion.h"
#include "tests/support/event_loop.h"

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");

// A bus of the test's own, with nothing on it but what the test puts there: no service is
// started on demand, so a missing portal stays missing.
class PrivateBus {
 public:
  PrivateBus() {
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    // An early return here or below leaves address_ empty, so the connections fail and SetUp
    // reports it.
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                   .arg(folder_.path())
                   .toUtf8());
    file.close();
    // Staying in the foreground keeps the daemon a direct child that kill() can reach, and
    // printing the address to standard output lets readLine() pick it up.
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                  QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    // The state check ends the wait early when the daemon could not start or has exited, instead
    // of running into the timeout.
    if (!processEventsUntil([this] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; }))
      return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Qt keeps named connections in a process-wide registry. Dropping them here lets the next test
    // use "portal" and "app" again for its own bus.
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }

  // A new connection to the bus, as another process would have.
  QDBusConnection connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

// The settings interface of a desktop portal, holding the values the test gives it.
class FakePortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}

  bool publish() {
    // The object is exported before the service name is claimed, so a client that finds the name
    // also finds the settings behind it.
    return bus_.registerObject(kPortalPath, this, QDBusConnection::ExportAllSlots) &&
           bus_.registerService(kPortalService);
  }
  void set(const QString& nameSpace, const QString& key, const QVariant& value) {
    // Namespace and key are joined with a slash into one hash key, such as
    // "org.gnome.desktop.interface/enable-animations"; Read must build it the same way.
    values_[nameSpace + QLatin1Char('/') + key] = value;
  }
  // Changes a value and announces it, as the portal does when the user changes it.
  void change(const QString& nameSpace, const QString& key, const QVariant& value) {
    set(nameSpace, key, value);
    QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, kSettings, QStringLiteral("SettingChanged"));
    // The QDBusVariant wrapper makes the third argument a D-Bus variant; a bare bool would give
    // the signal a different signature.
    signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
    bus_.send(signal);
  }

 public slots:
  // Answers v(v(x)), as the portals that only know Read do.
  QDBusVariant Read(const QString& nameSpace, const QString& key) {
    const auto found = values_.constFind(nameSpace + QLatin1Char('/') + key);
    if (found == values_.constEnd()) {
      sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
      // The error reply has already been sent, so this empty value only satisfies the return type.
      return {};
    }
    // The inner wrapper is explicit and the return type adds the outer one, which gives the double
    // nesting.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
  }

 private:
  QDBusConnection bus_;
  QHash<QString, QVariant> values_;
};

// Declaration order matters: the bus must exist before the connections made from it, and the
// portal needs its connection. Destruction runs in reverse, so the daemon is stopped last.
struct PortalFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(portalBus.isConnected()) << "dbus-daemon did not start";
    ASSERT_TRUE(appBus.isConnected());
  }
  PrivateBus bus;
  QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
  QDBusConnection appBus = bus.connect(QStringLiteral("app"));
  FakePortal portal{portalBus};
};

TEST_F(PortalFixture, ReducedMotionFollowsGnomeAnimations) {
  // Stored before publishing, so the source can learn it only by reading, not from a change
  // signal. The flag starts off, so waiting for true proves that the read took place.
  portal.set(kGnome, kAnimations, false);
  ASSERT_TRUE(portal.publish());
  TvMotion motion(new DesktopReducedMotionSource(appBus));
  EXPECT_TRUE(processEventsUntil([&] { return motion.reduced(); }));

  portal.change(kGnome, kAnimations, true);
  EXPECT_TRUE(processEventsUntil([&] { return !motion.reduced(); }));

  // Another boolean of the same namespace says nothing about animations. The portal's signals
  // arrive in order, so once the colour scheme that follows it is heard, it was heard too.
  DesktopColorSchemeSource scheme(appBus);
  portal.change(kGnome, QStringLiteral("overlay-scrolling"), false);
  // Sent after the unrelated setting as a marker: once the scheme turns dark, the earlier signal
  // has been delivered, and the next check cannot pass merely because it ran too soon.
  portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
  EXPECT_TRUE(processEventsUntil([&] { return scheme.scheme() == SystemColorScheme::dark; }));
  EXPECT_FALSE(motion.reduced());

  portal.change(kGnome, kAnimations, false);
  EXPECT_TRUE(processEventsUntil([&] { return motion.reduced(); }));
}

TEST_F(PortalFixture, ColorSchemeFollowsThePortal) {
  portal.set(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
  ASSERT_TRUE(portal.publish());
  DesktopColorSchemeSource source(appBus);
  EXPECT_TRUE(processEventsUntil([&] { return source.scheme() == SystemColorScheme::dark; }));
  // This step covers the signal path, while the wait above covers the initial read: 1 gives dark,
  // then 2 gives light.
  portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u);
  EXPECT_TRUE(processEventsUntil([&] { return source.scheme() == SystemColorScheme::light; }));
}

// The unsigned 0 and the string "false" would both convert to a false boolean, so these cases show
// that the type is checked before the value.
TEST(DesktopReducedMotionTest, OnlyABooleanSpeaks) {
  const struct {
    QVariant value;
    std::optional<bool> reduced;
  } cases[] = {
      {QVariant(false), true},      {QVariant(true), false},
      {QVariant(0u), std::nullopt}, {QVariant(QStringLiteral("false")), std::nullopt},
      {QVariant(), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopReducedMotionSource::fromPortalValue(c.value), c.reduced) << c.value.typeName();
}

}  // namespace

#include "tv_motion_test.moc"
