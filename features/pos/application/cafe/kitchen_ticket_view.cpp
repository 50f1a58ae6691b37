/*
 * Measures, paints and lists the texts of a kitchen ticket through one shared walk, layout. Its
 * two pointers choose the mode: with a painter it draws, with a list it records, and with neither
 * it only measures. Because the same steps move the vertical position in each mode, the height
 * reported always fits what is painted.
 */
#include "features/pos/application/cafe/kitchen_ticket_view.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include "core/money/qty.h"

namespace {

constexpr qreal kMargin = 8;
constexpr qreal kLineHeight = 1.25;

// The size is in pixels rather than points, so it does not depend on the device's resolution. The
// second family serves characters the first one lacks.
QFont fontOf(qreal size, int weight, bool italic, bool struck) {
  QFont f;
  f.setFamilies({QStringLiteral("Inter"), QStringLiteral("IBM Plex Sans Arabic")});
  f.setPixelSize(qRound(size));
  f.setWeight(QFont::Weight(weight));
  f.setItalic(italic);
  f.setStrikeOut(struck);
  return f;
}

}  // namespace

KitchenTicketView::KitchenTicketView(QString title, std::vector<KitchenLine> lines, std::optional<QString> sentBy,
                                     std::optional<QString> note, std::optional<QString> station, QDateTime at,
                                     QString cancelledWord, qreal width, QObject* parent)
    : PrintableView(parent),
      title_(std::move(title)),
      lines_(std::move(lines)),
      sentBy_(std::move(sentBy)),
      note_(std::move(note)),
      station_(std::move(station)),
      at_(std::move(at)),
      cancelledWord_(std::move(cancelledWord)),
      width_(width) {}

qreal KitchenTicketView::heightForWidth(qreal width) const { return layout(nullptr, width, nullptr); }

void KitchenTicketView::paint(QPainter& painter, qreal width) const {
  // The background needs the full height, hence a measuring pass first; it is filled before the
  // texts, which it would otherwise cover.
  painter.fillRect(QRectF(0, 0, width, heightForWidth(width)), Qt::white);
  layout(&painter, width, nullptr);
}

std::vector<KitchenTicketText> KitchenTicketView::texts() const {
  std::vector<KitchenTicketText> out;
  layout(nullptr, width_, &out);
  return out;
}

qreal KitchenTicketView::layout(QPainter* p, qreal width, std::vector<KitchenTicketText>* texts) const {
  // Keeps the line width positive on very narrow widths. A width of 384 leaves 368 between the
  // margins.
  const qreal inner = std::max<qreal>(1, width - 2 * kMargin);
  qreal y = kMargin;
  // Wrapped text across the inner width; what it took of the height.
  auto text = [&](const QString& t, qreal size, int weight, Qt::Alignment align, bool italic = false,
                  bool struck = false) {
    // Recorded before wrapping, so a text gives one entry however many lines it takes.
    if (texts) texts->push_back({t, size, weight, italic, struck});
    QTextLayout tl(t, fontOf(size, weight, italic, struck));
    QTextOption o(align);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl.setTextOption(o);
    // The step comes from the text size, not from the font's own metrics: size 24 steps by 30, so
    // two wrapped lines take 60.
    const qreal lineHeight = size * kLineHeight;
    qreal h = 0;
    tl.beginLayout();
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
      line.setLineWidth(inner);
      line.setPosition(QPointF(0, h + (lineHeight - line.height()) / 2));
      h += lineHeight;
    }
    tl.endLayout();
    if (p) {
      p->setPen(Qt::black);
      tl.draw(p, QPointF(kMargin, y));
    }
    y += h;
  };
  auto rule = [&] {
    if (p) p->fillRect(QRectF(kMargin, y, inner, 2), Qt::black);
    y += 2;
  };

  text(title_, 34, 800, Qt::AlignHCenter);
  // The time is always present and empty parts are skipped, so the separator never stands at
  // either end.
  QStringList head{at_.toString(QStringLiteral("HH:mm"))};
  if (station_ && !station_->isEmpty()) head << *station_;
  if (sentBy_ && !sentBy_->isEmpty()) head << *sentBy_;
  text(head.join(QStringLiteral("  ·  ")), 16, 400, Qt::AlignHCenter);
  y += 4;
  rule();
  for (const KitchenLine& line : lines_) {
    y += 3;
    if (line.qtyMilli >= 0) {
      text(Qty::format(line.qtyMilli) + QStringLiteral(" × ") + line.name, 24, 700, Qt::AlignLeft);
    } else {
      // The minus sign is removed because the cancelled word and the strike-through already say
      // it: -2000 is formatted as 2000. Zero takes the normal branch above.
      text(cancelledWord_ + QStringLiteral("  ") + Qty::format(-line.qtyMilli) + QStringLiteral(" × ") + line.name, 24,
           700, Qt::AlignLeft, false, true);
    }
    if (line.note && !line.note->isEmpty()) text(QStringLiteral("» ") + *line.note, 20, 400, Qt::AlignLeft, true);
    y += 3;
  }
  if (note_ && !note_->isEmpty()) {
    y += 4;
    rule();
    y += 4;
    text(*note_, 20, 400, Qt::AlignLeft);
  }
  // Blank space below the last text, counted in the returned height.
  y += 16;
  return y;
}
