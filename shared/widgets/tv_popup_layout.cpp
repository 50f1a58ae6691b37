/*
 * Computes popup sizes and margins from the window and keyboard measurements, and reports the
 * on-screen keyboard's height. Setters that change a measurement first re-evaluate the tight state
 * and then emit one shared signal, so listeners read consistent results. Tightness is only ever
 * switched on, which keeps the layout from jumping back when the keyboard hides.
 */
#include "shared/widgets/tv_popup_layout.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QRectF>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>

namespace tv_popup {

// A comparison with NaN is false, so without the explicit test an unknown width would give a
// sheet.
bool usesDialog(double windowWidth) { return std::isnan(windowWidth) || windowWidth >= 600; }

double dialogMaxWidth(double windowWidth) { return windowWidth >= 1024 ? 560 : 720; }

double roomAboveKeyboard(double windowHeight, double keyboardHeight, double topInset) {
  return windowHeight - std::max(0.0, keyboardHeight) - topInset;
}

}  // namespace tv_popup

double TvPopupLayout::roomAboveKeyboard() const {
  return tv_popup::roomAboveKeyboard(windowHeight_, keyboardHeight_, topInset_);
}

double TvPopupLayout::horizontalMargin() const { return fieldDialog_ && !tight_ ? 40 : 24; }

double TvPopupLayout::verticalMargin() const {
  if (tight_) return 6;
  return 24;
}

void TvPopupLayout::setFieldDialog(bool v) {
  if (fieldDialog_ == v) return;
  fieldDialog_ = v;
  emit changed();
}

void TvPopupLayout::set(double& field, double value) {
  if (field == value) return;
  field = value;
  update();
  emit changed();
}

void TvPopupLayout::update() {
  // Before the window has a height there is nothing to measure.
  if (windowHeight_ <= 0) return;
  // With 700 of height, a 300 keyboard and no inset, 400 is left, which is below the default 420.
  // Nothing here sets the flag back.
  if (roomAboveKeyboard() < tightBelow_) tight_ = true;
}

TvKeyboard::TvKeyboard(QObject* parent) : QObject(parent) {
  QInputMethod* input = QGuiApplication::inputMethod();
  connect(input, &QInputMethod::visibleChanged, this, &TvKeyboard::heightChanged);
  connect(input, &QInputMethod::keyboardRectangleChanged, this, &TvKeyboard::heightChanged);
}

double TvKeyboard::height() const {
  const QInputMethod* input = QGuiApplication::inputMethod();
  return input->isVisible() ? std::max(0.0, input->keyboardRectangle().height()) : 0.0;
}
