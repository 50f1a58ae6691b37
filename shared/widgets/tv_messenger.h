#pragma once

// Short notices at the top of the window, one at a time: a new notice replaces the one on
// screen at once and nothing queues. The root view places a TvNoticeOverlay that shows
// TvMessenger.current; without it, notices go to a TvSnackBarHost at the bottom (without
// their tone), and without either nothing is shown.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtQml/QJSValue>

#include <functional>
#include <memory>
#include <optional>

#include "shared/widgets/tv_timer.h"

enum class NoticeTone { problem, done, info };

// QML: TvNoticeTone.problem, TvNoticeTone.done, TvNoticeTone.info.
class TvNoticeTone : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int problem READ problem CONSTANT)
  Q_PROPERTY(int done READ done CONSTANT)
  Q_PROPERTY(int info READ info CONSTANT)
 public:
  using QObject::QObject;
  static int problem() { return int(NoticeTone::problem); }
  static int done() { return int(NoticeTone::done); }
  static int info() { return int(NoticeTone::info); }
};

// How a notice looks: its icon and the colour of the icon.
enum class NoticeLook { done, problem, info, background };

// The look of a tone, or of a notice without tone by its background colour (invalid: none).
NoticeLook noticeLook(std::optional<NoticeTone> tone, const QColor& background, const QColor& danger,
                      const QColor& error, const QColor& success);

struct NoticeRequest {
  QString text;
  QString actionLabel;           // empty: no action
  std::function<void()> action;  // run when the action is pressed
  int durationMs = 4000;
  QColor background;            // invalid: none
  bool keepWithAction = false;  // only the bottom snack bar honours it
};

class TvMessenger;

class TvNotice : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("notices come from TvMessenger")
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
  Q_PROPERTY(bool hasAction READ hasAction CONSTANT)
  Q_PROPERTY(int durationMs READ durationMs CONSTANT)
  Q_PROPERTY(QColor background READ background CONSTANT)
  // -1 without tone.
  Q_PROPERTY(int tone READ toneValue CONSTANT)
  Q_PROPERTY(bool closing READ closing NOTIFY closingChanged)
  Q_PROPERTY(bool removed READ removed NOTIFY removedChanged)

 public:
  TvNotice(TvMessenger* messenger, NoticeRequest request, std::optional<NoticeTone> tone,
           std::unique_ptr<TvTimer> timer);
  ~TvNotice() override;

  QString text() const { return request_.text; }
  QString actionLabel() const { return request_.actionLabel; }
  bool hasAction() const { return !request_.actionLabel.isEmpty(); }
  int durationMs() const { return request_.durationMs; }
  QColor background() const { return request_.background; }
  std::optional<NoticeTone> tone() const { return tone_; }
  int toneValue() const { return tone_ ? int(*tone_) : -1; }
  bool closing() const { return closing_; }
  bool removed() const { return removed_; }

  // 0 done (check in a circle), 1 problem (error mark), 2 info, 3 info in the background colour.
  Q_INVOKABLE int look(const QColor& danger, const QColor& error, const QColor& success) const;

  // The view calls these: when it is first shown (starts the timer), when it goes away.
  Q_INVOKABLE void viewShown();
  Q_INVOKABLE void viewGone();
  // Once only: with a view and full motion the view slides out and then calls
  // closeAnimationFinished; otherwise the notice is removed at once.
  Q_INVOKABLE void close();
  Q_INVOKABLE void closeAnimationFinished();
  // Runs the action, then closes.
  Q_INVOKABLE void runAction();
  // Removes without animation (once only).
  void remove();

 signals:
  void closingChanged();
  void removedChanged();

 private:
  QPointer<TvMessenger> messenger_;
  NoticeRequest request_;
  std::optional<NoticeTone> tone_;
  std::unique_ptr<TvTimer> timer_;
  bool viewAttached_ = false;
  bool closed_ = false;
  bool closing_ = false;
  bool removed_ = false;
};

class TvMessenger : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The notice on screen at the top, or null.
  Q_PROPERTY(TvNotice* current READ current NOTIFY currentChanged)
  // The notice of the bottom snack bar (no overlay), or null.
  Q_PROPERTY(TvNotice* snackBar READ snackBar NOTIFY snackBarChanged)
  // Set by TvNoticeOverlay and TvSnackBarHost while they are on screen.
  Q_PROPERTY(QObject* overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
  Q_PROPERTY(QObject* snackBarHost READ snackBarHost WRITE setSnackBarHost NOTIFY snackBarHostChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)

 public:
  explicit TvMessenger(TvTimerFactory timers = qtTvTimers(), QObject* parent = nullptr);
  ~TvMessenger() override;

  static constexpr int kDefaultDurationMs = 4000;

  void showSnackBar(NoticeRequest request, std::optional<NoticeTone> tone = std::nullopt);

  // QML: { text, actionLabel, onAction, durationMs, background, keep }; tone -1 for none.
  Q_INVOKABLE void showSnackBar(const QJSValue& request, int tone = -1);
  Q_INVOKABLE void problem(const QString& text);
  Q_INVOKABLE void done(const QString& text);
  // Without a tone.
  Q_INVOKABLE void plain(const QString& text);
  // Closes the current notice with its animation; gives it (watch its "removed"), or null.
  Q_INVOKABLE TvNotice* hideCurrentSnackBar();

  TvNotice* current() const { return current_; }
  TvNotice* snackBar() const { return snackBar_; }
  QObject* overlay() const { return overlay_; }
  void setOverlay(QObject* overlay);
  QObject* snackBarHost() const { return snackBarHost_; }
  void setSnackBarHost(QObject* host);
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduced);

 signals:
  void currentChanged();
  void snackBarChanged();
  void overlayChanged();
  void snackBarHostChanged();
  void reducedMotionChanged();

 private:
  friend class TvNotice;
  void forget(TvNotice* notice);

  TvTimerFactory timers_;
  QPointer<TvNotice> current_;
  QPointer<TvNotice> snackBar_;
  QPointer<QObject> overlay_;
  QPointer<QObject> snackBarHost_;
  bool reducedMotion_ = false;
};
