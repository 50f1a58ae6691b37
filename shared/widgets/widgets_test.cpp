/*
 * Checks the notice messenger, popup layout, input fields, country picker, motion delays, grain
 * and press gate without showing any QML. Notices are driven by hand: the tests report that a view
 * appeared or finished its animation, and fire the fake timers instead of waiting. The country
 * tests share process-wide state, the picked country and the interface language, so they set what
 * they need first and those that switch the language end in French. Most of the remaining tests
 * are tables of inputs and expected results, chosen around the limits.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtTest/QSignalSpy>

#include <cmath>
#include <limits>

#include "core/format/phone_number.h"
#include "l10n/app_localizations.h"
#include "l10n/qml/l10n.h"
#include "shared/widgets/tv_fields.h"
#include "shared/widgets/tv_grain.h"
#include "shared/widgets/tv_messenger.h"
#include "shared/widgets/tv_motion.h"
#include "shared/widgets/tv_popup_layout.h"
#include "shared/widgets/tv_press_gate.h"

namespace {

// Timers that the test fires; each remembers the duration it was started with.
struct FakeTimers {
  // Registers with its owner through the factory and removes itself on destruction, so the list
  // holds no dangling pointers. The owner must therefore outlive its timers.
  struct Timer final : TvTimer {
    FakeTimers* owner;
    int ms = -1;
    bool running = false;
    std::function<void()> fire;
    explicit Timer(FakeTimers* o) : owner(o) {}
    ~Timer() override { std::erase(owner->all, this); }
    void start(int duration, std::function<void()> f) override {
      ms = duration;
      running = true;
      fire = std::move(f);
    }
    void stop() override { running = false; }
  };
  std::vector<Timer*> all;
  TvTimerFactory factory() {
    return [this] {
      // The messenger gets ownership; the list keeps a plain pointer through which the test can
      // inspect and fire the timer.
      auto t = std::make_unique<Timer>(this);
      all.push_back(t.get());
      return t;
    };
  }
  // The most recently created timer that is still alive, which need not be the one started last.
  Timer* last() { return all.empty() ? nullptr : all.back(); }
  void fireLast() {
    Timer* t = last();
    // A fatal assertion leaves only this helper, not the calling test, so the checks after the
    // call still run.
    ASSERT_TRUE(t && t->running);
    // Cleared before the callback, as an expired one-shot timer is no longer running when its
    // handler executes.
    t->running = false;
    t->fire();
  }
};

struct MessengerFixture : ::testing::Test {
  // Declared before the messenger and so destroyed after it; timers released by the messenger can
  // still remove themselves from this list.
  FakeTimers timers;
  QObject overlay;
  TvMessenger messenger{timers.factory()};
  void SetUp() override { messenger.setOverlay(&overlay); }
};

TEST_F(MessengerFixture, ANewNoticeReplacesTheOneOnScreenAtOnce) {
  messenger.problem(QStringLiteral("first"));
  // A guarded pointer, because the test later checks that the replaced notice was deleted.
  QPointer<TvNotice> first = messenger.current();
  first->viewShown();
  QSignalSpy firstClosing(first.data(), &TvNotice::closingChanged);
  messenger.problem(QStringLiteral("second"));
  // Removed without its closing animation.
  EXPECT_TRUE(first->removed());
  EXPECT_EQ(firstClosing.count(), 0);
  TvNotice* second = messenger.current();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text(), QStringLiteral("second"));
  second->viewShown();
  EXPECT_EQ(timers.last()->ms, 4000);  // its own full duration
  // No event loop runs here, so the pending deferred deletions are delivered by hand before
  // looking at the pointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
}

TEST_F(MessengerFixture, ClosingTwiceAnimatesOnceAndRemovesOnce) {
  messenger.done(QStringLiteral("saved"));
  TvNotice* notice = messenger.current();
  notice->viewShown();
  // The spies are attached after the view is shown, so they count only what the two closes and the
  // two finish reports cause.
  QSignalSpy closing(notice, &TvNotice::closingChanged);
  QSignalSpy removed(notice, &TvNotice::removedChanged);
  notice->close();  // a tap
  EXPECT_TRUE(notice->closing());
  EXPECT_FALSE(timers.last()->running);  // the timer is cancelled
  notice->close();                       // a second tap while it slides out
  notice->closeAnimationFinished();
  notice->closeAnimationFinished();
  EXPECT_EQ(closing.count(), 1);
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(messenger.current(), nullptr);
}

TEST_F(MessengerFixture, ReducedMotionRemovesAtOnceAfterTheDuration) {
  // Set before the notice is shown. When the time is up, the notice must go straight to removed
  // without passing through closing.
  messenger.setReducedMotion(true);
  NoticeRequest request;
  request.text = QStringLiteral("order");
  request.durationMs = 8000;
  messenger.showSnackBar(request, NoticeTone::info);
  TvNotice* notice = messenger.current();
  notice->viewShown();
  EXPECT_EQ(timers.last()->ms, 8000);
  QSignalSpy closing(notice, &TvNotice::closingChanged);
  timers.fireLast();
  EXPECT_EQ(closing.count(), 0);
  EXPECT_TRUE(notice->removed());
  EXPECT_EQ(messenger.current(), nullptr);
}

TEST_F(MessengerFixture, ActionRunsThenCloses) {
  int runs = 0;
  NoticeRequest request;
  request.text = QStringLiteral("new order");
  request.actionLabel = QStringLiteral("View");
  request.action = [&] { ++runs; };
  messenger.showSnackBar(request);
  TvNotice* notice = messenger.current();
  // No view yet (or any more): closing removes without animation.
  notice->runAction();
  // The second call stands for a double tap: the action must not run again, so the count stays at
  // 1.
  notice->runAction();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(notice->removed());
}

TEST_F(MessengerFixture, HideCurrentClosesWithAnimationOrGivesNothing) {
  // With no notice on screen there is nothing to hand back, so the result is null.
  EXPECT_EQ(messenger.hideCurrentSnackBar(), nullptr);
  messenger.problem(QStringLiteral("x"));
  messenger.current()->viewShown();
  TvNotice* hidden = messenger.hideCurrentSnackBar();
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->closing());
}

TEST(TvMessengerTest, WithoutOverlayTheBottomSnackBarTakesItWithoutTone) {
  FakeTimers timers;
  TvMessenger messenger(timers.factory());
  messenger.problem(QStringLiteral("nowhere"));  // neither overlay nor host: nothing
  EXPECT_EQ(messenger.current(), nullptr);
  EXPECT_EQ(messenger.snackBar(), nullptr);

  QObject host;
  // With a host but still no overlay, the notice lands in snackBar() while current() stays null.
  messenger.setSnackBarHost(&host);
  NoticeRequest request;
  request.text = QStringLiteral("kept");
  request.actionLabel = QStringLiteral("View");
  request.keepWithAction = true;
  messenger.showSnackBar(request, NoticeTone::done);
  TvNotice* bar = messenger.snackBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(messenger.current(), nullptr);
  // The request was made with the done tone, but the bottom bar drops it.
  EXPECT_EQ(bar->tone(), std::nullopt);
  bar->viewShown();
  EXPECT_FALSE(timers.last()->running);  // kept until dismissed

  {  // An overlay whose view has gone counts as missing.
    QObject gone;
    // The overlay object is destroyed at the closing brace, so the messenger must notice its end
    // rather than keep using the old pointer.
    messenger.setOverlay(&gone);
  }
  messenger.done(QStringLiteral("next"));
  EXPECT_EQ(messenger.snackBar()->text(), QStringLiteral("next"));
}

TEST(NoticeLookTest, ToneAndBackground) {
  // danger and error share one colour here, so the table does not tell which of the two was
  // matched.
  const QColor danger(0xDD, 0x64, 0x64), error = danger, success(0x45, 0xA8, 0x6B), other(Qt::blue);
  struct Case {
    std::optional<NoticeTone> tone;
    QColor background;
    NoticeLook look;
  };
  // A given tone wins over the background: problem on the success colour is still problem. Without
  // a tone the colour decides, an invalid one counts as info, and an unrelated one keeps its own
  // background.
  const Case cases[] = {
      {NoticeTone::done, QColor(), NoticeLook::done}, {NoticeTone::problem, success, NoticeLook::problem},
      {NoticeTone::info, danger, NoticeLook::info},   {std::nullopt, QColor(), NoticeLook::info},
      {std::nullopt, danger, NoticeLook::problem},    {std::nullopt, success, NoticeLook::done},
      {std::nullopt, other, NoticeLook::background},
  };
  for (const Case& c : cases)
    EXPECT_EQ(noticeLook(c.tone, c.background, danger, error, success), c.look) << c.background.name().toStdString();
}

TEST(TvPopupLayoutTest, ModeAndDialogWidthByWindowWidth) {
  // 599 and 600 sit on either side of the dialog limit, as 1023 and 1024 do for the narrower
  // maximum width.
  EXPECT_FALSE(tv_popup::usesDialog(599));
  EXPECT_TRUE(tv_popup::usesDialog(600));
  EXPECT_TRUE(tv_popup::usesDialog(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(tv_popup::dialogMaxWidth(1023), 720);
  EXPECT_EQ(tv_popup::dialogMaxWidth(1024), 560);
  EXPECT_EQ(tv_popup::dialogMaxWidth(2560), 560);
  EXPECT_EQ(tv_popup::roomAboveKeyboard(800, -20, 24), 776);  // a negative keyboard counts as 0
  // 800 less 300 for the keyboard and 24 for the inset leaves 476.
  EXPECT_EQ(tv_popup::roomAboveKeyboard(800, 300, 24), 476);
}

TEST(TvPopupLayoutTest, TightOnceTheKeyboardLeavesLittleRoomAndForGood) {
  TvPopupLayout layout;
  // The height is still 0 at this point, so the layout does not judge the room yet; otherwise it
  // would become tight at once and stay so.
  layout.setWindowWidth(800);
  layout.setWindowHeight(700);
  EXPECT_FALSE(layout.tight());
  EXPECT_EQ(layout.horizontalMargin(), 24);
  EXPECT_EQ(layout.verticalMargin(), 24);
  // 700 times 0.88 is 616, compared with a tolerance because 0.88 has no exact binary form.
  EXPECT_DOUBLE_EQ(layout.maxHeight(), 616);
  layout.setKeyboardHeight(300);  // 400 left
  EXPECT_TRUE(layout.tight());
  EXPECT_EQ(layout.verticalMargin(), 6);
  // The room is back to 700, well above 420, yet the tight layout must remain.
  layout.setKeyboardHeight(0);
  EXPECT_TRUE(layout.tight());

  TvPopupLayout field;  // a field dialog with its own threshold and margins
  field.setFieldDialog(true);
  field.setTightBelow(500);
  field.setWindowHeight(700);
  EXPECT_EQ(field.horizontalMargin(), 40);
  // 450 is left: enough for the default limit of 420 but below the 500 set here, so this proves
  // that the custom threshold is used.
  field.setKeyboardHeight(250);
  EXPECT_TRUE(field.tight());
  EXPECT_EQ(field.horizontalMargin(), 24);
  EXPECT_EQ(field.verticalMargin(), 6);
}

TEST(TvFieldsTest, PhoneFilter) {
  struct Case {
    const char* previous;
    const char* typed;
    const char* kept;
  };
  // Digits, the plus sign and spaces, including the no-break space, are kept, while dashes,
  // brackets, dots and letters are dropped. "(06) 12.34" thus becomes "06 1234".
  const Case cases[] = {
      {"", "06-12-34-56-78", "0612345678"},
      {"", "+212 6 12\u00a034", "+212 6 12\u00a034"},
      {"", "(06) 12.34", "06 1234"},
      {"", "0612a", "0612"},
      {"12345678901234567890", "123456789012345678901", "12345678901234567890"},  // the 21st is refused
      {"", "1234567890123456789012345", "12345678901234567890"},                  // a long paste is cut
  };
  for (const Case& c : cases)
    EXPECT_EQ(tv_fields::filterPhone(QString::fromUtf8(c.previous), QString::fromUtf8(c.typed)),
              QString::fromUtf8(c.kept))
        << c.typed;
}

TEST(TvFieldsTest, IdentifierIcon) {
  // Digits, spaces and a plus sign still look like a phone number; a single letter or an @ is
  // enough to switch to email.
  EXPECT_FALSE(tv_fields::identifierLooksLikeEmail(QStringLiteral("0612 34")));
  EXPECT_FALSE(tv_fields::identifierLooksLikeEmail(QStringLiteral("+212")));
  EXPECT_TRUE(tv_fields::identifierLooksLikeEmail(QStringLiteral("06a")));
  EXPECT_TRUE(tv_fields::identifierLooksLikeEmail(QStringLiteral("@")));
  EXPECT_FALSE(tv_fields::identifierLooksLikeEmail(QStringLiteral("٠٦١٢")));  // Arabic digits are no letters
}

TEST(TvPhoneCountryTest, ReadsAndSetsThePickedCountry) {
  // The choice is process-wide, so it is set explicitly rather than inherited from whichever test
  // ran before.
  setPickedCountryCode(QStringLiteral("33"));
  TvPhoneCountry country;
  EXPECT_EQ(country.dialLabel(), QStringLiteral("+33"));
  EXPECT_FALSE(country.showsMoroccanHint());
  EXPECT_EQ(country.countries().size(), qsizetype(PhoneNumber::countries().size()));
  const QString first = country.countries().first().toMap().value(QStringLiteral("label")).toString();
  const PhoneCountry& morocco = PhoneNumber::countries().front();
  // The label is compared with the list's own name, which is the French one, so this test relies
  // on the interface being in French.
  EXPECT_EQ(first, morocco.flag + "  " + morocco.name + "  +" + morocco.code);

  QSignalSpy picked(&country, &TvPhoneCountry::picked);
  country.pick(QStringLiteral("212"));
  EXPECT_EQ(pickedCountryCode(), QStringLiteral("212"));
  EXPECT_TRUE(country.showsMoroccanHint());
  // Fatal on purpose: reading the first recorded signal below would be invalid if there were none.
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.front().front().toString(), QStringLiteral("212"));
  TvPhoneCountry next;  // the next field reads the process-wide choice
  EXPECT_EQ(next.code(), QStringLiteral("212"));
}

// What QML shows for a key handed over, in the current language.
QString shownText(l10n::MessageKey key) { return L10n::instance().messages()->text(key.toString()); }

TEST(TvPhoneCountryTest, EveryCountryHasItsNameInEachLanguage) {
  for (const QLocale& locale : AppLocalizations::supportedLocales()) {
    const QString language = QLocale::languageToCode(locale.language());
    ASSERT_TRUE(L10n::instance().setLanguage(language));
    // Collects the distinct names. Two countries sharing a translation would make the set smaller
    // than the list and fail the size check below.
    QSet<QString> names;
    for (const PhoneCountry& c : PhoneNumber::countries()) {
      const QString name = shownText(c.nameKey);
      EXPECT_FALSE(name.isEmpty()) << c.nameKey << " " << language.toStdString();
      // The French names are the list's own.
      if (language == QLatin1String("fr")) {
        EXPECT_EQ(name, c.name) << c.code.toStdString();
      }
      names.insert(name);
    }
    EXPECT_EQ(names.size(), qsizetype(PhoneNumber::countries().size())) << language.toStdString();
  }
  // The language belongs to a shared instance, so it is put back for the tests that follow.
  L10n::instance().setLanguage(QStringLiteral("fr"));
}

TEST(TvPhoneCountryTest, ThePickerNamesTheCountriesInTheInterfaceLanguage) {
  setPickedCountryCode(QStringLiteral("212"));
  L10n::instance().setLanguage(QStringLiteral("ar"));
  TvPhoneCountry country;
  // Fetches the list anew on each call, so the same helper shows the new texts after a language
  // switch.
  const auto label = [&](int row) {
    return country.countries().at(row).toMap().value(QStringLiteral("label")).toString();
  };
  EXPECT_EQ(country.name(), QString::fromUtf8("المغرب"));
  EXPECT_EQ(label(0), QString::fromUtf8("🇲🇦  المغرب  +212"));
  EXPECT_EQ(label(8), QString::fromUtf8("🇪🇬  مصر  +20"));

  // A change of language while the field shows: its texts follow.
  QSignalSpy changed(&country, &TvPhoneCountry::countryChanged);
  L10n::instance().setLanguage(QStringLiteral("tr"));
  // At least one signal is required; the exact number is left open.
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(country.name(), QStringLiteral("Fas"));
  EXPECT_EQ(label(12), QString::fromUtf8("🇫🇷  Fransa  +33"));
  L10n::instance().setLanguage(QStringLiteral("fr"));
  EXPECT_EQ(label(0), QString::fromUtf8("🇲🇦  Maroc  +212"));
}

TEST(TvMotionTest, Stagger) {
  // Covers the whole table and both clamped ends: -3 gives the first delay, 8 and 20 give the
  // last.
  const std::pair<int, int> cases[] = {{-3, 0},  {0, 0},   {1, 50},  {2, 90},  {3, 120}, {4, 145},
                                       {5, 165}, {6, 180}, {7, 190}, {8, 190}, {20, 190}};
  for (const auto& [index, ms] : cases) EXPECT_EQ(TvMotion::staggerMs(index), ms) << index;
}

TEST(TvGrainTest, CountAndTheSameDotsEveryTime) {
  const std::vector<QPointF> dots = grainDots(400, 300, 40);
  // The area divided by the third argument gives the count: 400 times 300 is 120000, and 120000
  // over 40 is 3000.
  ASSERT_EQ(dots.size(), 3000u);
  // An identical second call must yield the same positions in the same order, so the pattern does
  // not shift between calls.
  EXPECT_EQ(grainDots(400, 300, 40), dots);
  for (const QPointF& p : dots) {
    ASSERT_TRUE(p.x() >= 0 && p.x() < 400 && p.y() >= 0 && p.y() < 300);
  }
  EXPECT_EQ(grainDots(10, 10, 3).size(), 33u);  // 33.3 rounds to 33
  EXPECT_EQ(grainDots(10, 10, 8).size(), 13u);  // 12.5 rounds to 13
  // A zero or negative divisor, or an empty area, gives no dots.
  EXPECT_TRUE(grainDots(400, 300, 0).empty());
  EXPECT_TRUE(grainDots(400, 300, -5).empty());
  EXPECT_TRUE(grainDots(0, 300, 40).empty());
}

TEST(TvPressGateTest, LoadingIgnoresPressesWithoutGreyingOut) {
  TvPressGate gate;
  QSignalSpy triggered(&gate, &TvPressGate::triggered);
  EXPECT_FALSE(gate.press());  // no action: disabled and greyed
  EXPECT_FALSE(gate.enabledLook());
  gate.setHasAction(true);
  // An action is present, so the look stays enabled while both of the next presses are refused.
  gate.setLoading(true);
  EXPECT_FALSE(gate.press());
  EXPECT_FALSE(gate.press());
  EXPECT_TRUE(gate.enabledLook());
  gate.setLoading(false);
  EXPECT_TRUE(gate.press());
  // Of the four presses only the last one counted; the refused ones must not have emitted
  // anything.
  EXPECT_EQ(triggered.count(), 1);
}

}  // namespace
