/*
 * Pins down the theme's exact colours, type sizes and width limits with tables, then drives a
 * TvThemeX through language, mode and desktop changes. A fake colour scheme source stands in for
 * the desktop, so those tests need no session bus. The last two tests load the bundled fonts, once
 * directly and once while a worker is loading them.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

#include "core/theme/app_theme.h"
#include "core/theme/tv_breakpoint.h"
#include "core/theme/tv_theme_x.h"
#include "tests/support/event_loop.h"

namespace {

// Comparing packed 8-bit ARGB values avoids QColor's own equality, which also looks at the colour
// model and the 16-bit components.
QRgb rgba(const QColor& c) { return c.rgba(); }

// Each row holds a pointer to a getter, so one loop can call it on both the light and the dark
// palette; the field name in the message tells which row failed.
TEST(TvPaletteTest, LightAndDarkValues) {
  struct Case {
    const char* field;
    QColor (TvPalette::*get)() const;
    QRgb light, dark;
  };
  const Case cases[] = {
      {"background", &TvPalette::background, 0xFFFFFFFF, 0xFF0A111C},
      {"line", &TvPalette::line, 0xFFE3EAF3, 0xFF24344A},
      {"muted", &TvPalette::muted, 0xFF64748B, 0xFF9AAABE},
      {"faint", &TvPalette::faint, 0xFF9AA9BB, 0xFF6F8098},
      {"success", &TvPalette::success, 0xFF45A86B, 0xFF3CCB95},
      {"successSoft", &TvPalette::successSoft, 0xFFEDF7F1, 0xFF0F2E25},
      {"warning", &TvPalette::warning, 0xFFDD6464, 0xFFF5A524},
      {"warningSoft", &TvPalette::warningSoft, 0xFFFCEFEF, 0xFF33260C},
      {"danger", &TvPalette::danger, 0xFFDD6464, 0xFFF2626C},
      {"dangerSoft", &TvPalette::dangerSoft, 0xFFFCEFEF, 0xFF3A1418},
      {"accent", &TvPalette::accent, 0xFF1F63C2, 0xFFFF8A33},
      {"brandGradientStart", &TvPalette::brandGradientStart, 0xFFEAF1FB, 0xFF0F3D5E},
      {"brandGradientEnd", &TvPalette::brandGradientEnd, 0xFFEAF1FB, 0xFF07111D},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rgba((TvPalette::light()->*c.get)()), c.light) << c.field;
    EXPECT_EQ(rgba((TvPalette::dark()->*c.get)()), c.dark) << c.field;
  }
  // Checked outside the table because its rows hold getters that return a QColor, and this one
  // returns a bool.
  EXPECT_FALSE(TvPalette::light()->brandGradientDiagonal());
  EXPECT_TRUE(TvPalette::dark()->brandGradientDiagonal());
  // The light palette has one red for both tones; the dark one tells amber from red.
  EXPECT_EQ(TvPalette::light()->warning(), TvPalette::light()->danger());
  EXPECT_NE(TvPalette::dark()->warning(), TvPalette::dark()->danger());
}

// The roles are plain data members here, so the rows hold member pointers rather than getters. The
// last row covers a role left to the generated scheme, which would show a change in the seed or in
// the way the scheme is derived from it.
TEST(TvColorSchemeTest, OwnRolesOverTheSeedScheme) {
  struct Case {
    const char* role;
    QColor TvColorScheme::*member;
    QRgb light, dark;
  };
  const Case cases[] = {
      {"primary", &TvColorScheme::primary, 0xFF1359A8, 0xFF7FB0F0},
      {"onPrimary", &TvColorScheme::onPrimary, 0xFFFFFFFF, 0xFF15294A},
      {"primaryContainer", &TvColorScheme::primaryContainer, 0xFFEAF1FB, 0xFF15294A},
      {"onPrimaryContainer", &TvColorScheme::onPrimaryContainer, 0xFF1359A8, 0xFFD6E6FB},
      {"secondary", &TvColorScheme::secondary, 0xFF0F3D5E, 0xFF8FB3D1},
      {"onSecondary", &TvColorScheme::onSecondary, 0xFFFFFFFF, 0xFFFFFFFF},
      {"secondaryContainer", &TvColorScheme::secondaryContainer, 0xFFE3ECF9, 0xFF1D3456},
      {"onSecondaryContainer", &TvColorScheme::onSecondaryContainer, 0xFF1359A8, 0xFFD6E6FB},
      {"tertiary", &TvColorScheme::tertiary, 0xFF1F63C2, 0xFFFF8A33},
      {"error", &TvColorScheme::error, 0xFFDD6464, 0xFFF2626C},
      {"surface", &TvColorScheme::surface, 0xFFFFFFFF, 0xFF111B29},
      {"onSurface", &TvColorScheme::onSurface, 0xFF172536, 0xFFE8EEF6},
      {"onSurfaceVariant", &TvColorScheme::onSurfaceVariant, 0xFF64748B, 0xFF9AAABE},
      {"surfaceContainerLowest", &TvColorScheme::surfaceContainerLowest, 0xFFFFFFFF, 0xFF0A111C},
      {"surfaceContainerLow", &TvColorScheme::surfaceContainerLow, 0xFFF5F6FA, 0xFF111B29},
      {"surfaceContainer", &TvColorScheme::surfaceContainer, 0xFFF1F4F8, 0xFF172436},
      {"surfaceContainerHigh", &TvColorScheme::surfaceContainerHigh, 0xFFEBEFF5, 0xFF1D2C41},
      {"outline", &TvColorScheme::outline, 0xFFC6D5E8, 0xFF3A4D66},
      {"outlineVariant", &TvColorScheme::outlineVariant, 0xFFE3EAF3, 0xFF24344A},
      // Not overridden: the seed's fidelity scheme.
      {"surfaceContainerHighest", &TvColorScheme::surfaceContainerHighest, 0xFFE1E2E9, 0xFF32353A},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rgba(TvColorScheme::light()->*c.member), c.light) << c.role;
    EXPECT_EQ(rgba(TvColorScheme::dark()->*c.member), c.dark) << c.role;
  }
}

// The values sit on and just below each limit: 599.9 is still compact while 600 is medium, and
// 1023.9 is still medium while 1024 is expanded. Each limit therefore belongs to the wider class.
TEST(TvBreakpointTest, WidthBounds) {
  const std::pair<double, TvBreakpointClass> cases[] = {
      {0, TvBreakpointClass::compact},     {599.9, TvBreakpointClass::compact}, {600, TvBreakpointClass::medium},
      {1023.9, TvBreakpointClass::medium}, {1024, TvBreakpointClass::expanded}, {1920, TvBreakpointClass::expanded},
  };
  for (const auto& [width, expected] : cases) EXPECT_EQ(tvBreakpointOf(width), expected) << width;
}

// Lets a test play the desktop: set() stores a preference and announces it in the same call.
class FakeColorSchemeSource final : public SystemColorSchemeSource {
 public:
  SystemColorScheme scheme() const override { return scheme_; }
  // Signals even when the value is the same as before, unlike DesktopColorSchemeSource. The new
  // value is stored first, so a slot that asks scheme() already gets it.
  void set(SystemColorScheme s) {
    scheme_ = s;
    emit schemeChanged();
  }

 private:
  // Starting from unknown gives each test a desktop without a preference, for which the theme is
  // light.
  SystemColorScheme scheme_ = SystemColorScheme::unknown;
};

// source has to stay declared before theme: members are initialised in this order, and theme is
// built from the pointer.
struct ThemeFixture : ::testing::Test {
  FakeColorSchemeSource* source = new FakeColorSchemeSource;
  TvThemeX theme{source};
};

TEST_F(ThemeFixture, ArabicChangesTheFaceAndSwitchingBackRestoresIt) {
  // Asks for theme.text() anew at each use, since an AppTheme's text styles are fixed for its
  // language and a pointer kept from before the switch could not show the new ones.
  auto expectLatin = [&] {
    EXPECT_EQ(theme.text()->bodyLarge->families(), (QStringList{"Inter", "IBM Plex Sans Arabic"}));
    EXPECT_DOUBLE_EQ(theme.text()->bodyLarge->letterSpacing(), -0.1);
    EXPECT_DOUBLE_EQ(theme.text()->bodyLarge->lineHeight(), 1.3);
  };
  expectLatin();
  QSignalSpy changed(&theme, &TvThemeX::themeChanged);
  // A language with a region must count as Arabic too, not just the bare "ar".
  theme.setLanguage(QStringLiteral("ar_MA"));
  EXPECT_EQ(changed.count(), 1);
  // Both faces stay in the list and only their order changes, so the other one remains as the
  // fallback for mixed text.
  EXPECT_EQ(theme.text()->bodyLarge->families(), (QStringList{"IBM Plex Sans Arabic", "Inter"}));
  EXPECT_DOUBLE_EQ(theme.text()->bodyLarge->letterSpacing(), 0.0);
  EXPECT_DOUBLE_EQ(theme.text()->bodyLarge->lineHeight(), 1.5);
  // The display and headline styles keep their own line heights in Arabic.
  EXPECT_DOUBLE_EQ(theme.text()->displayLarge->lineHeight(), 1.15);
  EXPECT_DOUBLE_EQ(theme.text()->headlineMedium->lineHeight(), 1.3);
  theme.setLanguage(QStringLiteral("fr"));
  expectLatin();
}

// Checks every style's size, weight, line height and colour in the fixture's starting state, a
// light theme with the Latin face first.
TEST_F(ThemeFixture, TextStyles) {
  struct Case {
    const char* name;
    TvTextStyle* style;
    qreal size;
    int weight;
    qreal height;
  };
  const TvTextTheme* t = theme.text();
  const Case cases[] = {
      {"displayLarge", t->displayLarge, 38, 600, 1.15},    {"displayMedium", t->displayMedium, 32, 600, 1.15},
      {"displaySmall", t->displaySmall, 26, 600, 1.2},     {"headlineLarge", t->headlineLarge, 24, 600, 1.25},
      {"headlineMedium", t->headlineMedium, 21, 600, 1.3}, {"headlineSmall", t->headlineSmall, 18, 500, 1.3},
      {"titleLarge", t->titleLarge, 17, 500, 1.3},         {"titleMedium", t->titleMedium, 15, 500, 1.3},
      {"titleSmall", t->titleSmall, 14, 500, 1.3},         {"bodyLarge", t->bodyLarge, 15, 400, 1.3},
      {"bodyMedium", t->bodyMedium, 14, 400, 1.3},         {"bodySmall", t->bodySmall, 12.5, 400, 1.3},
      {"labelLarge", t->labelLarge, 14, 500, 1.3},         {"labelMedium", t->labelMedium, 12.5, 500, 1.3},
      {"labelSmall", t->labelSmall, 11.5, 500, 1.3},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.style->size(), c.size) << c.name;
    EXPECT_EQ(c.style->weight(), c.weight) << c.name;
    // The weight is checked a second time on the QFont, because the style's own number could be
    // right while the font made from it is not.
    EXPECT_EQ(c.style->font().weight(), c.weight) << c.name;
    EXPECT_DOUBLE_EQ(c.style->lineHeight(), c.height) << c.name;
    // bodySmall is the one style in the muted colour; the other fourteen use onSurface.
    const QColor expected = c.style == t->bodySmall ? theme.tv()->muted() : theme.colors()->onSurface;
    EXPECT_EQ(c.style->color(), expected) << c.name;
  }
}

// Follows one theme through the modes while counting themeChanged. The desktop turning dark makes
// one signal and the switch to light mode a second; the two desktop changes after that must add
// none, so the count stays at 2.
TEST_F(ThemeFixture, ModeChoosesTheVariantAndSystemFollowsTheDesktop) {
  EXPECT_EQ(theme.mode(), QStringLiteral("system"));
  EXPECT_FALSE(theme.dark());  // the desktop says nothing: light
  QSignalSpy changed(&theme, &TvThemeX::themeChanged);
  source->set(SystemColorScheme::dark);
  EXPECT_TRUE(theme.dark());
  // Compares pointers, not colours: the theme must hand out the very object that TvPalette::dark()
  // returns.
  EXPECT_EQ(theme.tv(), TvPalette::dark());
  EXPECT_EQ(theme.colors(), TvColorScheme::dark());
  EXPECT_EQ(changed.count(), 1);
  theme.setMode(QStringLiteral("light"));
  EXPECT_FALSE(theme.dark());
  source->set(SystemColorScheme::light);  // ignored outside "system"
  // Ends on dark, so that a theme still listening to the desktop would be dark at the next check.
  source->set(SystemColorScheme::dark);
  EXPECT_FALSE(theme.dark());
  EXPECT_EQ(changed.count(), 2);
  // Chosen by mode alone, after light mode has been shown to hold against a dark desktop.
  theme.setMode(QStringLiteral("dark"));
  EXPECT_TRUE(theme.dark());
  // Both variants always carry the palette.
  EXPECT_NE(AppTheme::light("fr")->tv(), nullptr);
  // The temporary theme lives until the end of the statement, long enough for the getter's result
  // to be compared.
  EXPECT_NE(AppTheme::dark("ar")->tv(), nullptr);
}

// 0 and a number outside the known ones, such as 7, both give nothing, which makes the source fall
// back to the palette.
TEST(DesktopColorSchemeTest, PortalValues) {
  EXPECT_EQ(DesktopColorSchemeSource::fromPortalValue(0), std::nullopt);
  EXPECT_EQ(DesktopColorSchemeSource::fromPortalValue(1), SystemColorScheme::dark);
  EXPECT_EQ(DesktopColorSchemeSource::fromPortalValue(2), SystemColorScheme::light);
  EXPECT_EQ(DesktopColorSchemeSource::fromPortalValue(7), std::nullopt);
}

TEST(TvFontsTest, BundledFacesAreRegistered) {
  loadTvFonts();
  const QStringList families = QFontDatabase::families();
  for (const char* family : {"Inter", "IBM Plex Sans Arabic", "Material Icons"})
    EXPECT_TRUE(families.contains(QString::fromLatin1(family))) << family;
  // The family name alone would be found with a single face loaded; the count of styles shows that
  // several weights are there.
  EXPECT_TRUE(QFontDatabase::styles(QStringLiteral("IBM Plex Sans Arabic")).size() >= 4);
}

// Start-up loads the faces on a worker and the view's first texts wait for them: a caller that
// comes while the worker is at it must not return before the faces are there. (CTest runs each
// case in a process of its own, so the faces are not loaded yet when this one begins.)
TEST(TvFontsTest, ACallerDuringTheWorkersLoadWaitsForTheFaces) {
  // With the faces already present no further database change would come, and the wait for started
  // below would fail.
  if (QFontDatabase::families().contains(QStringLiteral("Material Icons")))
    GTEST_SKIP() << "the faces are loaded already: run this case alone";
  // Each face added changes the database: the first change means the worker is at it.
  std::atomic<bool> started = false;
  QObject watch;  // ends the connection with the case
  QObject::connect(
      qGuiApp, &QGuiApplication::fontDatabaseChanged, &watch, [&] { started = true; }, Qt::DirectConnection);
  QFuture<void> loading = startLoadingTvFonts();
  // Holds the second call back until at least one face has been added, so that it overlaps the
  // worker's load instead of coming before it.
  ASSERT_TRUE(processEventsUntil([&] { return started.load(); }));
  loadTvFonts();
  // Read straight after loadTvFonts returns and before the future is waited for; waiting first
  // would hide a call that came back too early.
  const QStringList families = QFontDatabase::families();
  EXPECT_TRUE(families.contains(QStringLiteral("IBM Plex Sans Arabic")));
  EXPECT_TRUE(families.contains(QStringLiteral("Material Icons")));
  EXPECT_GE(QFontDatabase::styles(QStringLiteral("IBM Plex Sans Arabic")).size(), 4);
  // Keeps the worker's load from running on past the end of the case.
  loading.waitForFinished();
}

}  // namespace
