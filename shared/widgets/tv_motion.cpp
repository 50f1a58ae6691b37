/*
 * Turns the desktop's animation setting into a reduced-motion flag and supplies the staggered
 * entrance delays. A portal value passes through fromPortalValue into the source, whose signal
 * makes TvMotion copy the flag and notify its own listeners. Both stages drop unchanged values, so
 * their signals mark real changes.
 */
#include "shared/widgets/tv_motion.h"

#include <algorithm>
#include <array>

#include "core/theme/desktop_portal.h"

DesktopReducedMotionSource::DesktopReducedMotionSource(QDBusConnection bus, QObject* parent)
    : ReducedMotionSource(parent) {
  auto* setting = new DesktopPortalSetting(QStringLiteral("org.gnome.desktop.interface"),
                                           QStringLiteral("enable-animations"), std::move(bus), this);
  connect(setting, &DesktopPortalSetting::valueChanged, this, [this](const QVariant& value) {
    const std::optional<bool> reduced = fromPortalValue(value);
    if (!reduced || *reduced == reduced_) return;
    reduced_ = *reduced;
    emit reducedChanged();
  });
}

std::optional<bool> DesktopReducedMotionSource::fromPortalValue(const QVariant& value) {
  if (value.userType() != QMetaType::Bool) return std::nullopt;
  return !value.toBool();
}

TvMotion::TvMotion(ReducedMotionSource* source, QObject* parent) : QObject(parent) {
  if (!source) return;
  // Ownership moves here, so the raw pointer captured below stays valid as long as the connection
  // can fire.
  source->setParent(this);
  reduced_ = source->reduced();
  connect(source, &ReducedMotionSource::reducedChanged, this, [this, source] { setReduced(source->reduced()); });
}

TvMotion* TvMotion::create(QQmlEngine*, QJSEngine*) { return new TvMotion(new DesktopReducedMotionSource); }

void TvMotion::setReduced(bool reduced) {
  if (reduced == reduced_) return;
  reduced_ = reduced;
  emit reducedChanged();
}

int TvMotion::staggerMs(int index) {
  static constexpr std::array<int, 8> kDelays{0, 50, 90, 120, 145, 165, 180, 190};
  // Indexes outside the table take its end values: -3 is read as 0 and gives 0, 20 is read as 7
  // and gives 190.
  return kDelays[std::clamp(index, 0, int(kDelays.size()) - 1)];
}
