/*
 * Turns the figures of one period into lines of label and value, a plain text to share, and a
 * drawing. Amounts stay in centimes until the MoneyFormatter writes them. The drawing takes its
 * lines from zFigures, while the text builds its own, so a new figure has to be added in both.
 * Measuring and painting are one routine run without or with a painter, so the height given for a
 * width matches what is painted. The view emits changed only when its data, language or dark
 * setting differs.
 */
#include "features/pos/application/end_of_day/z_report.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "core/money/money.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

bool zShowMargin(bool settingOn, bool mayReport) { return settingOn && mayReport; }

// Only refunds come off the total; the supplier and expense amounts that zFigures lists above the
// net do not enter it. A total of 98000 with refunds of 3000 gives 95000.
qint64 zNet(const DayReport& report) { return (Money(report.total) - Money(report.refunds)).centimes(); }

qint64 zNet(const DayClosure& closure) { return (Money(closure.total) - Money(closure.refunds)).centimes(); }

// The refunds' cost is taken back so that this cost matches the net: 50000 less 1000 leaves 49000,
// and a net of 95000 less 49000 is a margin of 46000.
qint64 zCostShown(const DayReport& report) { return (Money(report.cost) - Money(report.refundCost)).centimes(); }

// Each line is filled by position: label, value, tone, large, divider. Optional lines shift those
// after them: the net has index 5 when refunds are the only deduction above 0, and 7 when all
// three are.
std::vector<ZFigure> zFigures(const ZReportData& data, const AppLocalizations& l, const MoneyFormatter& money,
                              bool deskPanel) {
  const DayReport& r = data.report;
  const QString minus = QStringLiteral("- ");
  std::vector<ZFigure> out;
  out.push_back({l.reportTickets(), QString::number(r.ticketCount)});
  out.push_back(
      {l.reportCancelled(), QString::number(r.cancelledCount), r.cancelledCount >= 1 ? ZTone::danger : ZTone::plain});
  out.push_back({l.reportGross(), money.format(r.subtotal), ZTone::plain, false, true});
  // Discounts keep their line at 0, unlike the three deductions below. The minus is text put
  // before the formatted amount, so the amounts themselves are expected to be positive.
  out.push_back({l.reportDiscounts(), minus + money.format(r.discount), ZTone::danger});
  if (r.supplierPaid > 0) out.push_back({l.reportSupplierPaid(), minus + money.format(r.supplierPaid), ZTone::danger});
  if (r.expensesPaid > 0) out.push_back({l.reportExpenses(), minus + money.format(r.expensesPaid), ZTone::danger});
  if (r.refunds > 0) out.push_back({l.reportRefunds(), minus + money.format(r.refunds), ZTone::danger});
  out.push_back({l.reportNet(), money.format(zNet(r)), ZTone::success, true, deskPanel});
  if (data.showMargin) {
    out.push_back({l.costShort(), money.format(zCostShown(r)), ZTone::danger, false, true});
    out.push_back({l.marginShort(), money.format(r.margin()), ZTone::success});
  }
  return out;
}

// The closer's line is written only when there is a closer and pushes the later lines down by one.
// Since the last line ends with a break too, splitting the text at the breaks yields an empty last
// piece.
QString zReportText(const ZReportData& data, const AppLocalizations& l, const MoneyFormatter& money) {
  const DayReport& r = data.report;
  const QString nl = QStringLiteral("\n");
  const QString colon = QStringLiteral(": ");
  const QString dot = QStringLiteral("  ·  ");
  QString t;
  t += data.storeName + QStringLiteral(" — ") + data.title + nl;
  t += data.period;
  if (data.closedBy) t += nl + l.zClosedBy(*data.closedBy);
  t += nl;
  t += l.reportTickets() + colon + QString::number(r.ticketCount) + dot + l.reportCancelled() + colon +
       QString::number(r.cancelledCount) + nl;
  t += l.reportGross() + colon + money.format(r.subtotal) + nl;
  t += l.reportDiscounts() + colon + money.format(r.discount) + nl;
  t += l.reportRefunds() + colon + money.format(r.refunds) + nl;
  t += l.reportSupplierPaid() + colon + money.format(r.supplierPaid) + nl;
  t += l.reportExpenses() + colon + money.format(r.expensesPaid) + nl;
  t += l.reportNet() + colon + money.format(zNet(r)) + nl;
  if (data.showMargin)
    t += l.costShort() + colon + money.format(zCostShown(r)) + dot + l.marginShort() + colon +
         money.format(r.margin()) + nl;
  t += QStringLiteral("— ") + l.reportByMethod() + QStringLiteral(" —") + nl;
  for (const DayReportPayment& p : r.payments) t += p.name + colon + money.format(p.amount) + nl;
  return t;
}

namespace {

// A date and time read left to right inside right-to-left text.
QString isolated(const QString& text, bool rightToLeft) {
  // U+2066 opens a left-to-right isolate and U+2069 closes it; they must stay paired, or the
  // isolate would run on into the text that follows.
  return rightToLeft ? QStringLiteral("\u2066") + text + QStringLiteral("\u2069") : text;
}

}  // namespace

QString zOpenPeriod(const QDateTime& since, const AppLocalizations& l) {
  const bool rtl = l.localeCode() == QLatin1String("ar");
  // A start whose local year is 2000 or earlier counts as no closing yet and gives the dash.
  return l.periodSince(since.toLocalTime().date().year() <= 2000 ? QStringLiteral("—")
                                                                 : isolated(formatDateTime(since), rtl));
}

QString zClosurePeriod(const DayClosure& closure, bool rightToLeft) {
  // The arrow stays outside both isolates, so the two dates follow the direction of the
  // surrounding text while each one reads left to right.
  return isolated(formatDateTime(closure.openedAt), rightToLeft) + QStringLiteral(" → ") +
         isolated(formatDateTime(closure.closedAt), rightToLeft);
}

// --- The drawing ---

namespace {

// paletteOf fills these by position, so a colour added or moved here must be added or moved in
// both of its lists.
struct Palette {
  QColor surface, card, text, muted, danger, success, line, primary;
};

Palette paletteOf(bool dark) {
  if (dark)
    return {QColor(0xFF0F1A2A), QColor(0xFF16243A), QColor(0xFFE6EDF6), QColor(0xFF9AAABE),
            QColor(0xFFF2626C), QColor(0xFF3CCB95), QColor(0xFF24344A), QColor(0xFFFF8A33)};
  return {QColor(Qt::white),  QColor(0xFFF5F6FA), QColor(0xFF0F172A), QColor(0xFF64748B),
          QColor(0xFFDD6464), QColor(0xFF45A86B), QColor(0xFFE3EAF3), QColor(0xFF1F63C2)};
}

// Sizes are pixels, not points, so text measured without a painter does not depend on a device's
// resolution. The second family supplies the Arabic glyphs that the first lacks.
QFont fontOf(qreal size, int weight) {
  QFont f;
  f.setFamilies({QStringLiteral("Inter"), QStringLiteral("IBM Plex Sans Arabic")});
  f.setPixelSize(qRound(size));
  f.setWeight(QFont::Weight(weight));
  return f;
}

// The names are ligatures that the Material Icons font turns into pictures; drawn in another font
// they would show as words. A kind without its own case falls through to the dots.
QString iconOf(PaymentKind kind) {
  switch (kind) {
    case PaymentKind::cash:
      return QStringLiteral("payments");
    case PaymentKind::card:
      return QStringLiteral("credit_card");
    case PaymentKind::transfer:
      return QStringLiteral("account_balance");
    case PaymentKind::cheque:
      return QStringLiteral("receipt");
    case PaymentKind::credit:
      return QStringLiteral("account_balance_wallet");
    case PaymentKind::loyalty:
      return QStringLiteral("loyalty");
    case PaymentKind::other:
      break;
  }
  return QStringLiteral("more_horiz");
}

// The outer margin, the gap between blocks, the height of a normal row and the padding inside a
// card, in the units of the width passed to layout.
constexpr qreal kSide = 12;
constexpr qreal kGap = 12;
constexpr qreal kRow = 30;
constexpr qreal kPad = 14;

}  // namespace

ZReportView::ZReportView(ZReportData data, QString language, bool dark, QObject* parent)
    : PrintableView(parent), data_(std::move(data)), language_(std::move(language)), dark_(dark) {}

void ZReportView::setData(ZReportData data, QString language) {
  // The comparison must come before the moves, which leave the arguments without a usable value.
  if (data == data_ && language == language_) return;
  data_ = std::move(data);
  language_ = std::move(language);
  emit changed();
}

void ZReportView::setDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  emit changed();
}

qreal ZReportView::heightForWidth(qreal width) const { return layout(nullptr, width); }

void ZReportView::paint(QPainter& painter, qreal width) const { layout(&painter, width); }

// Walks down the page with y as the top of the next block and returns the full height. With a null
// painter nothing is drawn, so each step of y must stay outside the checks for p; a step made only
// while painting would make the two heights differ.
qreal ZReportView::layout(QPainter* p, qreal width) const {
  const Palette c = paletteOf(dark_);
  const bool rtl = language_ == QLatin1String("ar");
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  const MoneyFormatter money(language_);
  const qreal inner = width - 2 * kSide;
  qreal y = kSide;

  if (p) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    // The background needs the final height before anything is laid out, so this measures first.
    // The inner call passes no painter and therefore does not come back here.
    p->fillRect(QRectF(0, 0, width, heightForWidth(width)), c.surface);
  }
  // A centred block of wrapped text.
  const auto centred = [&](const QString& text, const QFont& font, const QColor& color) {
    const QFontMetricsF m(font);
    // The box is far taller than the text needs, so only the width decides where lines wrap.
    const QRectF box = m.boundingRect(QRectF(kSide, 0, inner, 10000), Qt::AlignHCenter | Qt::TextWordWrap, text);
    if (p) {
      p->setFont(font);
      p->setPen(color);
      p->drawText(QRectF(kSide, y, inner, box.height()), Qt::AlignHCenter | Qt::TextWordWrap, text);
    }
    y += box.height();
  };
  // A label at the start, a value at the end, in one row of the card.
  const auto row = [&](qreal x, qreal w, const QString& label, const QString& value, const QFont& labelFont,
                       const QFont& valueFont, const QColor& valueColor, qreal height, const QString& icon) {
    // Leaves y alone in both modes: the caller adds the row's height.
    if (!p) return;
    qreal start = x;
    qreal room = w;
    if (!icon.isEmpty()) {
      QFont iconFont(QStringLiteral("Material Icons"));
      iconFont.setPixelSize(20);
      p->setFont(iconFont);
      p->setPen(c.primary);
      const QRectF iconBox(rtl ? x + w - 22 : x, y, 22, height);
      p->drawText(iconBox, Qt::AlignCenter, icon);
      // The icon takes 22 and a gap of 8 at the start of the row. In right-to-left the start is
      // the right edge, so only the room shrinks and x stays.
      room -= 30;
      if (!rtl) start += 30;
    }
    const QFontMetricsF vm(valueFont);
    const qreal valueWidth = vm.horizontalAdvance(value) + 2;
    p->setFont(valueFont);
    p->setPen(valueColor);
    const QRectF valueBox(rtl ? start : start + room - valueWidth, y, valueWidth, height);
    p->drawText(valueBox, Qt::AlignVCenter | Qt::AlignHCenter, value);
    p->setFont(labelFont);
    p->setPen(c.text);
    // The value gets its full width first and the label is cut to what is left. In a row of 332
    // with a value box of 82, the label has 332 - 82 - 8 = 242.
    const qreal labelRoom = std::max<qreal>(0, room - valueWidth - 8);
    const QString shown = QFontMetricsF(labelFont).elidedText(label, Qt::ElideRight, labelRoom);
    const QRectF labelBox(rtl ? start + room - labelRoom : start, y, labelRoom, height);
    p->drawText(labelBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
  };
  const auto card = [&](qreal top, qreal height) {
    if (!p) return;
    QPainterPath path;
    path.addRoundedRect(QRectF(kSide, top, inner, height), 12, 12);
    p->fillPath(path, c.card);
  };
  const auto divider = [&](qreal at) {
    if (p) p->fillRect(QRectF(kSide + kPad, at, inner - 2 * kPad, 1), c.line);
  };

  centred(data_.title, fontOf(20, 700), c.text);
  y += 4;
  centred(data_.storeName + QStringLiteral(" · ") + data_.period, fontOf(13, 500), c.muted);
  if (data_.closedBy) {
    y += 4;
    centred(l->zClosedBy(*data_.closedBy), fontOf(14, 600), c.text);
  }
  y += kGap;

  // The card of figures.
  const std::vector<ZFigure> figures = zFigures(data_, *l, money);
  // The card is painted before its rows, so its height is summed ahead and must use the same terms
  // as the loop below. Eight lines with one large and two dividers give 28 + 7 * 30 + 38 + 2 * 9 =
  // 294.
  qreal cardHeight = 2 * kPad;
  for (const ZFigure& f : figures) cardHeight += (f.large ? kRow + 8 : kRow) + (f.divider ? 9 : 0);
  card(y, cardHeight);
  y += kPad;
  for (const ZFigure& f : figures) {
    if (f.divider) {
      divider(y + 4);
      y += 9;
    }
    const qreal h = f.large ? kRow + 8 : kRow;
    const QColor tone = f.tone == ZTone::danger ? c.danger : f.tone == ZTone::success ? c.success : c.text;
    row(kSide + kPad, inner - 2 * kPad, f.label, f.value, fontOf(f.large ? 17 : 14, f.large ? 700 : 500),
        fontOf(f.large ? 19 : 14, f.large ? 700 : 600), tone, h, {});
    y += h;
  }
  y += kPad + kGap;

  // The payments by method.
  if (p) {
    p->setFont(fontOf(13, 700));
    p->setPen(c.primary);
    p->drawText(QRectF(kSide + 4, y, inner - 8, 20), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                l->reportByMethod());
  }
  y += 20 + 8;
  const std::vector<DayReportPayment>& payments = data_.report.payments;
  const qreal methodRow = 40;
  // Two methods give 28 + 2 * 40 = 108; none gives 28 + 30 = 58, room for the one line of text.
  const qreal methodsHeight = payments.empty() ? 2 * kPad + kRow : 2 * kPad + methodRow * qreal(payments.size());
  card(y, methodsHeight);
  y += kPad;
  if (payments.empty()) {
    if (p) {
      p->setFont(fontOf(14, 500));
      p->setPen(c.muted);
      p->drawText(QRectF(kSide, y, inner, kRow), Qt::AlignCenter, l->noSalesTitle());
    }
    y += kRow;
  }
  for (std::size_t i = 0; i < payments.size(); ++i) {
    // This line is drawn on the border between two rows and takes no height, unlike the dividers
    // of the figures, so methodsHeight does not count it.
    if (i > 0) divider(y);
    row(kSide + kPad, inner - 2 * kPad, payments[i].name, money.format(payments[i].amount), fontOf(14, 500),
        fontOf(14, 700), c.text, methodRow, iconOf(payments[i].kind));
    y += methodRow;
  }
  // Closes the card's padding and adds the bottom margin, which the returned height includes.
  y += kPad + kSide;
  if (p) p->restore();
  return y;
}
