#pragma once

// Layout decisions of the popups: a dialog on windows at least 600 wide, else a sheet; the
// dialog's size bounds; and the tight (or compact) layout chosen when the on-screen keyboard
// leaves little room, which once chosen stays for the life of the popup.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>

namespace tv_popup {
// True for a dialog, false for a sheet. A width that is not a number gives a dialog.
bool usesDialog(double windowWidth);
// 560 on windows at least 1024 wide, else 720.
double dialogMaxWidth(double windowWidth);
// The window height less the keyboard (a negative height counts as 0) less the top inset.
double roomAboveKeyboard(double windowHeight, double keyboardHeight, double topInset);
}  // namespace tv_popup

class TvPopupLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
  Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY changed)
  Q_PROPERTY(double keyboardHeight READ keyboardHeight WRITE setKeyboardHeight NOTIFY changed)
  Q_PROPERTY(double topInset READ topInset WRITE setTopInset NOTIFY changed)
  // Tight below this much room above the keyboard: 420 for popups, the caller's compactBelow
  // for field dialogs.
  Q_PROPERTY(double tightBelow READ tightBelow WRITE setTightBelow NOTIFY changed)
  // The field dialog's margins (40 by 24, compact 24 by 6) instead of the popup's.
  Q_PROPERTY(bool fieldDialog READ fieldDialog WRITE setFieldDialog NOTIFY changed)

  Q_PROPERTY(bool usesDialog READ usesDialog NOTIFY changed)
  Q_PROPERTY(bool tight READ tight NOTIFY changed)
  Q_PROPERTY(double roomAboveKeyboard READ roomAboveKeyboard NOTIFY changed)
  Q_PROPERTY(double maxWidth READ maxWidth NOTIFY changed)
  Q_PROPERTY(double maxHeight READ maxHeight NOTIFY changed)
  Q_PROPERTY(double horizontalMargin READ horizontalMargin NOTIFY changed)
  Q_PROPERTY(double verticalMargin READ verticalMargin NOTIFY changed)

 public:
  using QObject::QObject;

  double windowWidth() const { return windowWidth_; }
  void setWindowWidth(double v) { set(windowWidth_, v); }
  double windowHeight() const { return windowHeight_; }
  void setWindowHeight(double v) { set(windowHeight_, v); }
  double keyboardHeight() const { return keyboardHeight_; }
  void setKeyboardHeight(double v) { set(keyboardHeight_, v); }
  double topInset() const { return topInset_; }
  void setTopInset(double v) { set(topInset_, v); }
  double tightBelow() const { return tightBelow_; }
  void setTightBelow(double v) { set(tightBelow_, v); }
  bool fieldDialog() const { return fieldDialog_; }
  void setFieldDialog(bool v);

  bool usesDialog() const { return tv_popup::usesDialog(windowWidth_); }
  bool tight() const { return tight_; }
  double roomAboveKeyboard() const;
  double maxWidth() const { return tv_popup::dialogMaxWidth(windowWidth_); }
  double maxHeight() const { return windowHeight_ * 0.88; }
  double horizontalMargin() const;
  double verticalMargin() const;

 signals:
  void changed();

 private:
  void set(double& field, double value);
  void update();

  double windowWidth_ = 0, windowHeight_ = 0, keyboardHeight_ = 0, topInset_ = 0, tightBelow_ = 420;
  bool fieldDialog_ = false;
  bool tight_ = false;
};

// QML: TvPopupRules.usesDialog(window.width).
class TvPopupRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE bool usesDialog(double windowWidth) const { return tv_popup::usesDialog(windowWidth); }
};

// The height of the on-screen keyboard while it is shown, else 0 (never negative).
class TvKeyboard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double height READ height NOTIFY heightChanged)
 public:
  explicit TvKeyboard(QObject* parent = nullptr);
  double height() const;
 signals:
  void heightChanged();
};
