#pragma once

// What the customer display's views show for a received display state and the display's
// configuration, worked out apart from the drawing so that it is tested headless. Every key may be
// missing or of another kind (the state comes from the service): a missing key never makes a view
// fail, it shows nothing (no lines, count 0, empty total, no number, no change, no columns).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

#include "core/json/json.h"
#include "core/sync/display_api.h"

namespace display_views {

// The view for the screen: "pair" while not paired, "board" when the board is chosen, "cart" for
// the modes "cart" and "paying", "thanks", else "idle" (no mode, or any other).
QString viewFor(bool paired, bool board, const Json& state);
// Changes when the view is to be replaced (with its transition), not when it is updated: the
// thanks of another sale ("at"), the idle screen of another configuration (its update time).
QString viewIdentity(bool paired, bool board, const Json& state, const std::optional<DisplayConfig>& config);

// Joins the pieces of a detail line or a footer ("  ·  "), leaving out the empty ones.
QString joinParts(const QStringList& parts);

// --- The cart and its totals panel
struct CartRow {
  QString id;  // "key" joined with "qty": a row whose quantity changes enters again
  QString qty;
  QString name;
  QString detail;  // unit price, the discount, the note
  QString total;
};
// discountLabel: the catalogue's discount word.
std::vector<CartRow> cartRows(const Json& state, const QString& discountLabel);
bool isPaying(const Json& state);
// The list and the totals panel side by side from 720 pixels of width; above it narrower.
bool cartSideBySide(double width);
constexpr double kNarrowTotalsHeight = 220;
QString cartTotal(const Json& state);
qint64 cartCount(const Json& state);
// items: the catalogue's "n item(s)" for the state's count.
QString cartFooter(const Json& state, const QString& items, const QString& discountLabel);

// --- The thank-you
// Only a text counts as a number.
std::optional<QString> thanksNumber(const Json& state);
// paidWord + " " + "paid", else "total", else nothing.
QString thanksPaid(const Json& state, const QString& paidWord);
std::optional<QString> thanksChange(const Json& state);
// seeYou, then " · " and the shop name when there is one.
QString thanksFooter(const QString& seeYou, const std::optional<QString>& shopName);

// --- The idle screen
enum class IdleScreen { logo, photos, video };
// "photos" with at least one image, "video" with a video named, the logo screen otherwise.
IdleScreen idleScreen(const DisplayConfig& config);
QString idleMessage(const DisplayConfig& config, const QString& welcome);
// The milliseconds a slide stays before the next, and the index that follows.
constexpr int kSlideMs = 6000;
int nextSlide(int index, int count);

// --- The order board
struct BoardColumn {
  QString name;
  bool last = false;
  QStringList orders;  // each entry as text
};
std::vector<BoardColumn> boardColumns(const Json& state);
// No column, or no order in any: the empty message.
bool boardEmpty(const std::vector<BoardColumn>& columns);
// 7.5 % of the height, kept to 22..72 pixels.
double boardUnit(double height);

}  // namespace display_views
