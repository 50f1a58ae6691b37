/*
 * Copies a recorded sale into receipt data and lays that out as one column from the top down. A
 * single layout routine serves measuring, painting, listing the texts and locating the barcode:
 * callers pass the outputs they want and leave the others null, so the positions agree for equal
 * widths. A Column holds the running y, which the blocks move down by the height they took,
 * drawing in the same pass when there is a painter. Anything that changes a height must therefore
 * not depend on whether a painter is present.
 */
#include "features/pos/application/receipt/receipt_view.h"

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/settings/preferences.h"
#include "features/pos/application/receipt/barcode_bars.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

ReceiptData ReceiptData::of(const SaleView& view, const QString& storeName, std::vector<ReceiptAmount> refunds) {
  const Sale& sale = view.sale;
  ReceiptData d;
  d.storeName = storeName;
  d.number = sale.number;
  d.date = sale.createdAt;
  d.customerName = sale.customerName;
  d.sellerName = sale.sellerName;
  // The braces fill ReceiptLine in field order, the line total before the unit price. Both are
  // qint64, so swapping them would still compile.
  for (const SaleLine& line : view.lines)
    d.lines.push_back({line.name, line.note, line.qtyMilli, line.lineTotal, line.unitPrice});
  d.subtotal = sale.subtotal;
  d.discount = sale.discount;
  d.total = sale.total;
  // Field order again: the amount comes before its label.
  for (const SalePayment& payment : view.payments) d.payments.push_back({payment.amount, payment.methodName});
  d.change = sale.changeGiven;
  d.refunds = std::move(refunds);
  d.cancelled = view.isCancelled();
  d.note = sale.note;
  return d;
}

// Works on a copy, leaving this receipt as it was. Without a balance the loyalty block stays
// hidden, even when points were earned.
ReceiptData ReceiptData::withLoyalty(qint64 earned, std::optional<qint64> balance) const {
  ReceiptData copy = *this;
  copy.pointsEarned = earned;
  copy.pointsBalance = balance;
  return copy;
}

namespace {

constexpr qreal kSide = 10;
constexpr qreal kTopBottom = 14;
constexpr qreal kGap = 8;

// The size is in pixels and may be fractional once a table amount has been shrunk: fontOf rounds
// it for the font, while line heights use it as it is.
struct Style {
  qreal size = 16;
  int weight = 500;
  bool italic = false;
};

const Style body{16, 500};
const Style small{14, 500};
const Style smallBold{14, 700};
const Style bold{16, 700};
const Style big{21, 700};
const Style smallItalic{14, 500, true};

// Families are tried in order, so the second supplies glyphs the first lacks. A pixel size keeps
// the text independent of the device's resolution.
QFont fontOf(const Style& s) {
  QFont f;
  f.setFamilies({QStringLiteral("Inter"), QStringLiteral("IBM Plex Sans Arabic")});
  f.setPixelSize(qRound(s.size));
  f.setWeight(QFont::Weight(s.weight));
  f.setItalic(s.italic);
  return f;
}

// Lays out (and paints, with a painter) the blocks of a receipt from the top down.
class Column {
 public:
  // Both pointers may be null and neither is owned. With neither set, the column only measures.
  Column(QPainter* painter, qreal width, bool rtl, std::vector<ReceiptText>* texts)
      : p_(painter), width_(width), rtl_(rtl), texts_(texts) {}

  qreal y = kTopBottom;
  qreal inner() const { return width_ - 2 * kSide; }

  // Wrapped text in [x, x + w) at the current line; its height. Alignment "start" and "end"
  // follow the direction.
  qreal text(const QString& t, const Style& s, Qt::Alignment align, qreal x, qreal w, qreal top) const {
    // An empty text takes no height and is not recorded.
    if (t.isEmpty()) return 0;
    QTextLayout tl(t, fontOf(s));
    QTextOption o(align);
    o.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl.setTextOption(o);
    // The line pitch comes from the style alone, not from the font's metrics, so lines in either
    // family are equally high: size 16 gives 21.6 a line, 43.2 for two.
    const qreal lineHeight = s.size * 1.35;
    qreal h = 0;
    tl.beginLayout();
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
      line.setLineWidth(w);
      // Centres the font's own line height within the pitch.
      line.setPosition(QPointF(0, h + (lineHeight - line.height()) / 2));
      h += lineHeight;
    }
    tl.endLayout();
    if (texts_) {
      // Horizontally the recorded box hugs the drawn text, alignment offset included; vertically
      // it spans the full pitch of its lines.
      const QRectF drawn = tl.boundingRect();
      texts_->push_back({t, QRectF(x + drawn.x(), top, drawn.width(), h), s.size, s.weight, s.italic});
    }
    if (p_) {
      p_->setPen(Qt::black);
      tl.draw(p_, QPointF(x, top));
    }
    return h;
  }
  qreal natural(const QString& t, const Style& s) const { return QFontMetricsF(fontOf(s)).horizontalAdvance(t); }

  Qt::Alignment start() const { return rtl_ ? Qt::AlignRight : Qt::AlignLeft; }
  Qt::Alignment end() const { return rtl_ ? Qt::AlignLeft : Qt::AlignRight; }

  void centred(const QString& t, const Style& s) { y += text(t, s, Qt::AlignHCenter, kSide, inner(), y); }

  // A label at the start taking the free width, its value at the end.
  void row(const QString& label, const QString& value, const Style& s = body) {
    // The value gets its natural width plus 1 against wrapping through rounding, up to 60 % of the
    // inner width, beyond which it wraps. At width 288 the inner width is 268: a value 79 wide
    // gets 80 and the label 180 after a gap of 8. Left to right they start at 198 and 10, right to
    // left at 10 and 98.
    const qreal vw = std::min(natural(value, s) + 1, inner() * 0.6);
    const qreal lw = std::max<qreal>(0, inner() - vw - 8);
    const qreal lx = rtl_ ? kSide + vw + 8 : kSide;
    const qreal vx = rtl_ ? kSide : kSide + inner() - vw;
    // The label first, then its value: the drawn order is the reading order.
    const qreal labelHeight = text(label, s, start(), lx, lw, y);
    const qreal valueHeight = text(value, s, end(), vx, vw, y);
    // Both texts start at the same y, so the taller one decides the row's height.
    y += std::max(labelHeight, valueHeight);
  }

  // Takes 9 in height, with or without a painter: 4 above, the rule of 1 and 4 below.
  void divider() {
    y += 4;
    if (p_) p_->fillRect(QRectF(kSide, y, inner(), 1), Qt::black);
    y += 5;
  }

  QPainter* painter() const { return p_; }
  qreal width() const { return width_; }
  bool rtl() const { return rtl_; }

 private:
  QPainter* p_;
  qreal width_;
  bool rtl_;
  std::vector<ReceiptText>* texts_;
};

// The product is taken in floating point so that it cannot overflow qint64 before the division. A
// quantity of 1500 at 333 gives 499.5, hence 500. Callers show gross minus total as the line's
// discount, so a total rounded the other way would appear as a discount of 1.
qint64 grossOf(const ReceiptLine& line) {
  // qtyMilli × unitPrice / 1000, rounded half away from zero.
  const long double exact =
      static_cast<long double>(line.qtyMilli) * static_cast<long double>(line.unitPrice) / 1000.0L;
  return static_cast<qint64>(std::llround(exact));
}

}  // namespace

ReceiptView::ReceiptView(ReceiptData data, TicketLayout layout, int paperMm, QString logoFile,
                         QString interfaceLanguage, QObject* parent)
    : PrintableView(parent), data_(std::move(data)), layout_(std::move(layout)), paperMm_(paperMm) {
  // Reads the member because the parameter has already been moved from.
  language_ = languageFor(layout_, interfaceLanguage);
  // A file that cannot be read shows no picture.
  if (!logoFile.isEmpty()) logo_.load(logoFile);
}

QString ReceiptView::languageFor(const TicketLayout& layout, const QString& interfaceLanguage) {
  // A language the catalogue does not have (a layout synced from a newer version) follows the
  // interface.
  return supportedLocales().contains(layout.language) ? layout.language : interfaceLanguage;
}

qreal ReceiptView::heightForWidth(qreal width) const { return layout(nullptr, width); }

void ReceiptView::paint(QPainter& painter, qreal width) const {
  painter.save();
  // A first pass without painter finds the height to fill; the white must go down before the
  // second pass draws on it. The surrounding save and restore keep the pen and brush set by the
  // layout from reaching the caller.
  painter.fillRect(QRectF(0, 0, width, layout(nullptr, width)), Qt::white);
  layout(&painter, width);
  painter.restore();
}

// Fits the logo into 60 % of the width by 90, keeping its proportions and enlarging small pictures
// too. A 400 × 200 image at width 288 becomes 172.8 × 86.4 at x 57.6. The fixed top works only
// while the logo is the first block, as layout() starts its column at the same kTopBottom.
QRectF ReceiptView::logoBox(qreal width) const {
  if (logo_.isNull()) return {};
  const QSizeF room(width * 0.6, 90);
  const QSizeF size = QSizeF(logo_.size()).scaled(room, Qt::KeepAspectRatio);
  return QRectF((width - size.width()) / 2, kTopBottom, size.width(), size.height());
}

std::vector<ReceiptText> ReceiptView::texts(qreal width) const {
  std::vector<ReceiptText> out;
  layout(nullptr, width, &out);
  return out;
}

QRectF ReceiptView::barcodeBox(qreal width) const {
  QRectF box;
  layout(nullptr, width, nullptr, &box);
  return box;
}

// Returns the full height, both margins included. The order of the blocks here is also the order
// of the list from texts().
qreal ReceiptView::layout(QPainter* p, qreal width, std::vector<ReceiptText>* texts, QRectF* barcode) const {
  const auto l = lookupAppLocalizations(QLocale(language_));
  const MoneyFormatter money(language_);
  Column c(p, width, rightToLeft(), texts);
  const TicketLayout& t = layout_;
  const ReceiptData& d = data_;
  const QString dot = QStringLiteral("  ·  ");

  if (!logo_.isNull()) {
    const QRectF box = logoBox(width);
    if (p) p->drawImage(box, logo_);
    c.y += box.height() + 6;
  }
  if (t.showStoreName) c.centred(d.storeName, big);
  if (!t.header.isEmpty()) c.centred(t.header, small);
  // Joining a list means no stray separator remains when only one of the two parts is shown.
  QStringList numberDate;
  if (t.showNumber) numberDate << l->ticketLabel() + QLatin1Char(' ') + d.number;
  if (t.showDate) numberDate << formatDateTime(d.date);
  // Right to left, each part is isolated: the number and the date would otherwise run together
  // as one left-to-right stretch and read in the wrong order.
  if (rightToLeft())
    for (QString& part : numberDate) part = QChar(0x2068) + part + QChar(0x2069);
  // In a right-to-left receipt the isolating characters stay in the string, so texts() reports
  // them as well.
  if (!numberDate.isEmpty()) c.centred(numberDate.join(dot), small);
  if (t.showCustomer && d.customerName && !d.customerName->isEmpty())
    c.centred(l->customerButton() + QStringLiteral(" : ") + *d.customerName, small);
  if (t.showSeller && d.sellerName && !d.sellerName->isEmpty())
    c.centred(l->sellerButton() + QStringLiteral(" : ") + *d.sellerName, small);
  if (d.cancelled) c.centred(l->saleCancelled(), bold);

  if (t.style == TicketStyle::classic) {
    c.divider();
    for (const ReceiptLine& line : d.lines) {
      // The total is measured in the style it is drawn in and is not capped; the item texts get
      // what is left, wrapping inside it.
      const qreal totalW = c.natural(money.format(line.total), body) + 1;
      const qreal startW = std::max<qreal>(0, c.inner() - totalW - 8);
      const qreal sx = c.rtl() ? kSide + totalW + 8 : kSide;
      const qreal ex = c.rtl() ? kSide : kSide + c.inner() - totalW;
      const qreal top = c.y;
      qreal h = 0;
      // With unit prices the name has a line of its own above quantity × price; without them the
      // quantity precedes the name.
      if (t.showUnitPrice) {
        h += c.text(line.name, body, c.start(), sx, startW, top + h);
        h += c.text(Qty::format(line.qtyMilli) + QStringLiteral(" × ") + money.format(line.unitPrice), small, c.start(),
                    sx, startW, top + h);
      } else {
        h += c.text(Qty::format(line.qtyMilli) + QStringLiteral(" × ") + line.name, body, c.start(), sx, startW,
                    top + h);
      }
      if (line.note && !line.note->isEmpty())
        h += c.text(QStringLiteral("» ") + *line.note, smallItalic, c.start(), sx, startW, top + h);
      const qint64 gross = grossOf(line);
      // The line discount is derived, not stored: 2000 thousandths at 500 is 1000 gross, so a
      // total of 900 prints a discount of 100. A total at or above the gross prints none.
      if (gross > line.total)
        h += c.text(l->discountLabel() + QStringLiteral(" - ") + money.format(gross - line.total), small, c.start(), sx,
                    startW, top + h);
      // Drawn from the saved top, beside the name, but after the item texts so that it follows
      // them in reading order.
      h = std::max(h, c.text(money.format(line.total), body, c.end(), ex, totalW, top));
      c.y += h + 2;
    }
    c.divider();
  } else {
    // The table: item, price (when shown), amount; the two amount columns at most 30 % each.
    c.y += kGap;
    const qreal tw = c.inner();
    auto capped = [&](const QString& header, auto valueOf) {
      // Header and values are measured in the styles they are drawn in. The extra 9 covers the
      // cell padding of 4 on both sides plus 1 to spare: a widest text of 60 gives 69, while a
      // table 268 wide caps the column at 80.4.
      qreal w = c.natural(header, smallBold);
      for (const ReceiptLine& line : d.lines) w = std::max(w, c.natural(valueOf(line), body));
      return std::min(w + 9, tw * 0.3);
    };
    const qreal priceW =
        t.showUnitPrice
            ? capped(l->ticketColPrice(), [&](const ReceiptLine& x) { return money.format(x.unitPrice, false); })
            : 0;
    const qreal amountW = capped(l->colAmount(), [&](const ReceiptLine& x) { return money.format(x.total, false); });
    // The item column takes the rest, at least 40 % of the table given the two caps.
    const qreal itemW = tw - priceW - amountW;
    // Column x positions from the start side.
    auto colX = [&](qreal offset, qreal w) { return c.rtl() ? kSide + tw - offset - w : kSide + offset; };
    const qreal pad = 4;
    auto fitted = [&](const QString& text, qreal x, qreal w, qreal top) {
      // One line at the end of the cell, shrunk rather than wrapped.
      Style s = body;
      const qreal natural = c.natural(text, s);
      // Scales the size by available over natural width: a text 90 wide in a column of 80.4 has
      // 72.4 to use, so 16 becomes about 12.9. Below the floor of 6 it is no longer shrunk and may
      // wrap. The test for a positive width prevents a division by zero.
      if (natural > w - 2 * pad && natural > 0) s.size = std::max<qreal>(6, s.size * (w - 2 * pad) / natural);
      return c.text(text, s, c.end(), x + pad, w - 2 * pad, top + pad) + 2 * pad;
    };
    // drawItem draws the item cell from the given top and returns its height with padding. Header
    // cells wrap where amounts shrink, and the price is ignored when its column is hidden.
    auto rowOf = [&](auto drawItem, const QString& price, const QString& amount, bool header) {
      const qreal top = c.y;
      qreal h = drawItem(top);
      if (header) {
        if (t.showUnitPrice)
          h = std::max(
              h, c.text(price, smallBold, c.end(), colX(itemW, priceW) + pad, priceW - 2 * pad, top + pad) + 2 * pad);
        h = std::max(
            h, c.text(amount, smallBold, c.end(), colX(itemW + priceW, amountW) + pad, amountW - 2 * pad, top + pad) +
                   2 * pad);
      } else {
        if (t.showUnitPrice) h = std::max(h, fitted(price, colX(itemW, priceW), priceW, top));
        h = std::max(h, fitted(amount, colX(itemW + priceW, amountW), amountW, top));
      }
      // The borders wait until the height of the tallest cell is known, since the cells of a row
      // share it. Without the empty brush the rectangles could cover the texts already drawn.
      if (p) {
        p->setPen(QPen(Qt::black, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(colX(0, itemW), top, itemW, h));
        if (t.showUnitPrice) p->drawRect(QRectF(colX(itemW, priceW), top, priceW, h));
        p->drawRect(QRectF(colX(itemW + priceW, amountW), top, amountW, h));
      }
      c.y += h;
    };
    rowOf(
        [&](qreal top) {
          return c.text(l->ticketColItem(), smallBold, c.start(), colX(0, itemW) + pad, itemW - 2 * pad, top + pad) +
                 2 * pad;
        },
        l->ticketColPrice(), l->colAmount(), true);
    for (const ReceiptLine& line : d.lines) {
      rowOf(
          [&](qreal top) {
            const qreal x = colX(0, itemW) + pad;
            const qreal w = itemW - 2 * pad;
            // Starts at the top padding, and the return adds the bottom one, matching the two
            // paddings the other cells add.
            qreal h = pad;
            h += c.text(Qty::format(line.qtyMilli) + QStringLiteral(" × ") + line.name, body, c.start(), x, w, top + h);
            if (line.note && !line.note->isEmpty())
              h += c.text(QStringLiteral("» ") + *line.note, smallItalic, c.start(), x, w, top + h);
            const qint64 gross = grossOf(line);
            if (gross > line.total)
              h += c.text(l->discountLabel() + QStringLiteral(" - ") + money.format(gross - line.total), small,
                          c.start(), x, w, top + h);
            return h + pad;
          },
          money.format(line.unitPrice, false), money.format(line.total, false), false);
    }
    c.y += kGap;
  }

  // Subtotal and discount appear together or not at all; the amounts are those stored with the
  // sale, not sums of the lines.
  if (d.discount > 0) {
    c.row(l->subtotalLabel(), money.format(d.subtotal));
    c.row(l->discountLabel(), QStringLiteral("- ") + money.format(d.discount));
  }
  c.row(l->total(), money.format(d.total), big);
  // The change belongs to the payments and is hidden along with them.
  if (t.showPayments) {
    for (const ReceiptAmount& pay : d.payments) c.row(pay.label, money.format(pay.amount));
    if (d.change > 0) c.row(l->changeLabel(), money.format(d.change));
  }
  if (!d.refunds.empty()) {
    c.divider();
    c.y += c.text(l->refundsTitle(), bold, c.start(), kSide, c.inner(), c.y);
    // Refund amounts are expected as positive numbers, the minus being added here. A total of 5000
    // with refunds of 1200 and 300 leaves a net of 3500.
    qint64 refunded = 0;
    for (const ReceiptAmount& r : d.refunds) {
      c.row(r.label, QStringLiteral("- ") + money.format(r.amount));
      refunded += r.amount;
    }
    c.row(l->reportNet(), money.format(d.total - refunded), bold);
  }
  // The balance alone decides whether the block appears; a balance of zero still shows it.
  if (d.pointsBalance) {
    c.divider();
    if (d.pointsEarned > 0) c.row(l->loyaltyEarned(), QStringLiteral("+") + QString::number(d.pointsEarned));
    c.row(l->loyaltyTitle(), l->loyaltyBalance(*d.pointsBalance));
  }
  if (d.note && !d.note->isEmpty()) {
    c.divider();
    c.y += c.text(l->comment() + QStringLiteral(" : ") + *d.note, body, c.start(), kSide, c.inner(), c.y);
  }
  if (!t.footer.isEmpty()) {
    c.y += 10;
    c.centred(t.footer, body);
  }
  if (t.showBarcode && !d.number.isEmpty()) {
    c.y += 10;
    // At width 288 the box is 216 wide and starts at x 36. Its height is fixed, so measuring needs
    // no encoding.
    const QSizeF box(width * 0.75, 56);
    const qreal x = (width - box.width()) / 2;
    if (barcode) *barcode = QRectF(QPointF(x, c.y), box);
    // Encoding happens only when painting. The bars are relative to the box, hence the shift to
    // its corner; if there are none, the space stays reserved and the number still follows.
    if (p)
      for (const QRectF& bar : barcodeBars(d.number, BarcodeSymbology::code128, box))
        p->fillRect(bar.translated(x, c.y), Qt::black);
    c.y += box.height() + 5;
    // Prints the number as readable text, which the bars come without.
    c.y += c.text(d.number, small, Qt::AlignHCenter, kSide, c.inner(), c.y);
  }
  return c.y + kTopBottom;
}
