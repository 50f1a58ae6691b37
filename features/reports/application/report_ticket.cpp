/*
 * Lays out a report as a narrow printable ticket, from the shop's name down through the headings,
 * rows and total to the time it was made. A single routine both measures and draws: without a
 * painter it only returns the height, and with one it draws at the same positions, so the two stay
 * in step. The view holds its own table and texts, taken when it is built. The table can also be
 * had as plain lines of text, with the same cell texts as the drawing.
 */
#include "features/reports/application/report_ticket.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <memory>

#include "features/reports/application/report_texts.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace {

// Sizes are in the same units as the width passed in. The line factor sets the least height of a
// line: 11 * 1.3 = 14.3 for ordinary text.
constexpr qreal kPad = 8;
constexpr qreal kBase = 11;
constexpr qreal kLineFactor = 1.3;

// The size is set in pixels, not points, so the text keeps its proportion to the layout whatever
// the resolution of the device. Qt takes whole pixels here, and the sizes used below are whole.
QFont font(qreal size, bool bold) {
  QFont f;
  f.setPixelSize(int(size));
  f.setWeight(bold ? QFont::DemiBold : QFont::Normal);
  return f;
}

// Only the first cell decides, and a row that starts with anything but a profit line stays in
// normal weight. The empty check has to come first, because front() on an empty row is undefined.
bool boldRow(const ReportRow& row) {
  if (row.empty()) return false;
  const ProfitLine* line = std::get_if<ProfitLine>(&row.front());
  return line && (*line == ProfitLine::netSales || *line == ProfitLine::grossMargin);
}

bool percentRow(const ReportRow& row) {
  if (row.empty()) return false;
  const ProfitLine* line = std::get_if<ProfitLine>(&row.front());
  return line && *line == ProfitLine::marginRate;
}

}  // namespace

ReportTicketView::ReportTicketView(ReportTable table, QString shopName, QString title, QString periodText,
                                   QString language, QDateTime madeAt, QObject* parent)
    : PrintableView(parent),
      table_(std::move(table)),
      shopName_(std::move(shopName)),
      title_(std::move(title)),
      periodText_(std::move(periodText)),
      language_(std::move(language)),
      madeAt_(std::move(madeAt)) {}

qreal ReportTicketView::heightForWidth(qreal width) const { return layout(nullptr, width); }

// The layout runs twice, first to find how much to paint white and then to draw. Saving and
// restoring gives the caller back its own pen and font.
void ReportTicketView::paint(QPainter& painter, qreal width) const {
  painter.save();
  painter.fillRect(QRectF(0, 0, width, heightForWidth(width)), Qt::white);
  layout(&painter, width);
  painter.restore();
}

QStringList ReportTicketView::tableLines() const {
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  QStringList out;
  QStringList heads;
  for (RCol c : table_.columns) heads << reportColumnLabel(*l, language_, c);
  out << heads.join(QStringLiteral(" | "));
  auto line = [&](const ReportRow& row) {
    QStringList cells;
    // A row shorter than the columns is filled up with empty cells, so every line has the same
    // number of separators as the headings.
    for (size_t c = 0; c < table_.columns.size(); ++c)
      cells << (c < row.size() ? ticketCell(*l, language_, row[c], colType(table_.columns[c]), percentRow(row))
                               : QString());
    return cells.join(QStringLiteral(" | "));
  };
  if (table_.rows.empty()) out << l->reportEmpty();
  for (const ReportRow& row : table_.rows) out << line(row);
  if (table_.total && !table_.rows.empty()) out << line(*table_.total);
  return out;
}

// The lambdas below share y, the top of the next free space. Each must move it by the same amount
// with or without a painter, or the measured height would no longer match the drawing.
qreal ReportTicketView::layout(QPainter* p, qreal width) const {
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  const qreal inner = width - 2 * kPad;
  qreal y = kPad;
  if (p) p->setPen(Qt::black);

  auto centred = [&](const QString& text, qreal size, bool bold) {
    const QFont f = font(size, bold);
    const QFontMetricsF m(f);
    // The height of 10000 only leaves room to wrap; the box that comes back has the height really
    // needed. An empty text still takes one line, 15 * 1.3 = 19.5 for the shop's name.
    const QRectF box = m.boundingRect(QRectF(kPad, y, inner, 10000), Qt::AlignHCenter | Qt::TextWordWrap, text);
    const qreal h = std::max(box.height(), size * kLineFactor);
    if (p) {
      p->setFont(f);
      p->drawText(QRectF(kPad, y, inner, h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    y += h;
  };
  auto rule = [&] {
    y += 4;
    if (p) p->fillRect(QRectF(kPad, y, inner, 1.5), Qt::black);
    y += 5;
  };

  const int n = int(table_.columns.size());
  // The first column gets 3 shares of the width and each other column 2. With four columns that is
  // 9 shares: an inner width of 180 gives units of 20, a first column of 60 and others of 40, the
  // third starting at 40 + 60 = 100.
  const qreal shares = n > 0 ? 3 + 2.0 * (n - 1) : 1;
  auto cellRect = [&](int c, qreal top, qreal h) {
    const qreal unit = inner / shares;
    const qreal left = c == 0 ? 0 : (3 + 2.0 * (c - 1)) * unit;
    return QRectF(kPad + left, top, (c == 0 ? 3 : 2) * unit, h);
  };
  // One row: the first cell wraps, the others shrink to their share.
  auto row = [&](const QStringList& cells, bool bold) {
    const QFont f = font(kBase, bold);
    const QFontMetricsF m(f);
    const QRectF first = cellRect(0, y, 0);
    // The wrapped text is measured 4 narrower than its cell, and it is drawn with the same 4 taken
    // off below. The two must stay equal, or the text could wrap into more lines than the row has
    // room for.
    const qreal firstHeight =
        m.boundingRect(QRectF(first.left(), y, first.width() - 4, 10000), Qt::TextWordWrap, cells.value(0)).height();
    const qreal h = std::max(firstHeight, kBase * kLineFactor);
    if (p) {
      const bool rtl = language_ == QLatin1String("ar");
      for (int c = 0; c < cells.size() && c < n; ++c) {
        QRectF box = cellRect(c, y, h);
        // Arabic mirrors the columns: at a width of 196 a first cell from 8 to 68 moves to 128 to
        // 188, which keeps the margin of 8. The alignments below are swapped to match.
        if (rtl) box.moveLeft(width - box.right());
        if (c == 0) {
          p->setFont(f);
          p->drawText(box.adjusted(0, 0, -4, 0), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextWordWrap, cells[c]);
          continue;
        }
        QFont shrunk = f;
        const qreal w = QFontMetricsF(shrunk).horizontalAdvance(cells[c]);
        // The font shrinks in proportion and is rounded down: a text 57 wide in a cell of 40 gets
        // 11 * 38 / 57, so 7 pixels. It never goes below 6. The test on w avoids a division by
        // zero when the cell itself is under 2 wide.
        if (w > box.width() - 2 && w > 0) shrunk.setPixelSize(std::max(6, int(kBase * (box.width() - 2) / w)));
        p->setFont(shrunk);
        p->drawText(box, (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop | Qt::TextSingleLine, cells[c]);
      }
    }
    y += h;
  };
  // The percentage test looks at the whole row, since the rate is marked by its first cell and the
  // number stands in another.
  auto cellsOf = [&](const ReportRow& r) {
    QStringList cells;
    for (int c = 0; c < n; ++c)
      cells << (size_t(c) < r.size()
                    ? ticketCell(*l, language_, r[size_t(c)], colType(table_.columns[size_t(c)]), percentRow(r))
                    : QString());
    return cells;
  };

  centred(shopName_, 15, true);
  centred(title_, kBase, true);
  centred(periodText_, kBase, false);
  centred(l->amountsInDh(), kBase, false);
  rule();
  if (n > 0) {
    QStringList heads;
    for (RCol c : table_.columns) heads << reportColumnLabel(*l, language_, c);
    row(heads, true);
  }
  rule();
  if (table_.rows.empty()) centred(l->reportEmpty(), kBase, false);
  for (const ReportRow& r : table_.rows) row(cellsOf(r), boldRow(r));
  // With no rows the empty notice has already been written, and a total under it would add
  // nothing, so the total is left out as in tableLines.
  if (table_.total && !table_.rows.empty()) {
    rule();
    row(cellsOf(*table_.total), true);
  }
  y += 6;
  centred(formatDateTime(madeAt_), 9, false);
  // y already includes the top margin, so adding the bottom one gives the full height of the
  // ticket.
  return y + kPad;
}
