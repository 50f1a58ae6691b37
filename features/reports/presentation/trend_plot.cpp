/*
 * Turns a series of whole numbers into a painted chart, and a pointer position into an index of
 * that series. Setters store their input, while the animation feeds t_ through setRawProgress(),
 * which asks for a repaint; paint() then works everything out again from the fields and keeps no
 * layout between frames. Picking and painting build the same TrendGeometry from the current size,
 * count and compact_, so the point picked is the point drawn. Until componentComplete() sets
 * shown_, new values are only stored and no growth starts.
 */
#include "trend_plot.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

#include "features/reports/application/chart_math.h"

namespace {

constexpr int kGrowMs = 900;

QFont labelFont(double pixels, int weight = QFont::Normal) {
  QFont f;
  f.setPixelSize(int(std::lround(pixels)));
  f.setWeight(QFont::Weight(weight));
  return f;
}

QColor withAlpha(QColor c, double a) {
  c.setAlphaF(float(a));
  return c;
}

}  // namespace

TrendPlot::TrendPlot(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // Qt Quick items receive none of these events by default; without these three calls the handlers
  // below would stay silent.
  setAcceptHoverEvents(true);
  setAcceptedMouseButtons(Qt::LeftButton);
  setAcceptTouchEvents(true);
  setAntialiasing(true);
  anim_.setStartValue(0.0);
  anim_.setEndValue(1.0);
  anim_.setDuration(kGrowMs);
  // The animation keeps its default linear curve because progress() does the easing; a curve set
  // here would ease twice.
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setRawProgress(v.toDouble()); });
  // The colours are MEMBER properties with no setter, so this connection is what repaints after
  // QML writes one. The setters that only emit styleChanged() rely on it too.
  connect(this, &TrendPlot::styleChanged, this, [this] { update(); });
}

void TrendPlot::setLabels(const QStringList& labels) {
  if (labels == labels_) return;
  labels_ = labels;
  emit dataChanged();
  update();
}

QVariantList TrendPlot::values() const {
  QVariantList out;
  for (qint64 v : values_) out << QVariant::fromValue(v);
  return out;
}

// Numbers are rounded to whole ones, halves away from zero: 2.5 is stored as 3. A list equal to
// the stored one after rounding returns early, keeping the hovered point and the growth as they
// are.
void TrendPlot::setValues(const QVariantList& values) {
  std::vector<qint64> next;
  for (const QVariant& v : values) next.push_back(qint64(std::llround(v.toDouble())));
  if (next == values_) return;
  values_ = std::move(next);
  emit dataChanged();
  // Other values: the pointer's point no longer means the same; the growth plays again.
  setHoveredIndex(-1);
  // Before completion there is nothing to replay: componentComplete() starts the first growth
  // itself.
  if (shown_) replay();
  update();
}

// Labels go first, so they are in place when the values announce their change. Passing through
// setValues() brings its comparison, hover reset and replay along.
void TrendPlot::setSeries(QStringList labels, std::vector<qint64> values) {
  setLabels(labels);
  QVariantList list;
  for (qint64 v : values) list << QVariant::fromValue(v);
  setValues(list);
}

// Nothing is compared here, so each assignment repaints, even with the same function.
void TrendPlot::setFormat(const QJSValue& f) {
  format_ = f;
  emit styleChanged();
}
void TrendPlot::setAxisText(const QJSValue& f) {
  axisText_ = f;
  emit styleChanged();
}
void TrendPlot::setCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  emit styleChanged();
}
// Switching it on ends a running growth at its final state. Switching it off leaves the chart as
// it stands; the next change of values grows again.
void TrendPlot::setReducedMotion(bool reduced) {
  if (reduced == reducedMotion_) return;
  reducedMotion_ = reduced;
  if (reduced) {
    anim_.stop();
    setRawProgress(1);
  }
  emit styleChanged();
}

// The index is stored unchecked, with -1 for none; paint() tests it against the series before
// reading a value through it.
void TrendPlot::setHoveredIndex(int index) {
  if (index == hovered_) return;
  hovered_ = index;
  emit hoveredIndexChanged();
  update();
}

double TrendPlot::progress() const { return easeOutCubic(t_); }

void TrendPlot::setRawProgress(double t) {
  t_ = std::clamp(t, 0.0, 1.0);
  emit progressChanged();
  update();
}

// The base call must stay, as Qt Quick finishes the item there. QML's initial properties are set
// by now, so replay() sees the intended reducedMotion_.
void TrendPlot::componentComplete() {
  QQuickPaintedItem::componentComplete();
  shown_ = true;
  replay();
}

// Stopping first matters: start() does nothing on an animation that is already running. Progress
// is set to 0 before the start so that no frame shows new values at the old progress.
void TrendPlot::replay() {
  anim_.stop();
  if (reducedMotion_) {
    setRawProgress(1);
    return;
  }
  setRawProgress(0);
  anim_.start();
}

int TrendPlot::indexAt(double x) const {
  return TrendGeometry{width(), height(), int(values_.size()), compact_}.indexAt(x);
}

void TrendPlot::hoverMoveEvent(QHoverEvent* event) {
  if (!values_.empty()) setHoveredIndex(indexAt(event->position().x()));
}
void TrendPlot::hoverLeaveEvent(QHoverEvent*) { setHoveredIndex(-1); }
// Accepting the press makes this item the mouse grabber, so a drag goes on to mouseMoveEvent().
void TrendPlot::mousePressEvent(QMouseEvent* event) {
  if (!values_.empty()) setHoveredIndex(indexAt(event->position().x()));
  event->accept();
}
void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
  if (!values_.empty()) setHoveredIndex(indexAt(event->position().x()));
}
void TrendPlot::touchEvent(QTouchEvent* event) {
  // A touch names the point at once and a drag follows it; lifting the finger keeps it.
  if (!event->points().isEmpty() && !values_.empty() && event->type() != QEvent::TouchEnd)
    setHoveredIndex(indexAt(event->points().first().position().x()));
  event->accept();
}

QString TrendPlot::formatValue(qint64 v) const {
  if (format_.isCallable()) return QJSValue(format_).call({QJSValue(double(v))}).toString();
  return QString::number(v);
}

QString TrendPlot::formatAxis(double v) const {
  if (axisText_.isCallable()) return QJSValue(axisText_).call({QJSValue(v)}).toString();
  return compactNumber(v);
}

// Draws a box for the point at x, y, as wide as its wider text plus 8 on each side. It is 24 high
// for a value alone (4 + 16 + 4) and 38 with a label above it. chipOrigin() also gets the chart's
// width, which it needs to keep the box inside near an edge.
void TrendPlot::chip(QPainter* p, const QString& label, const QString& value, bool emphasised, double x,
                     double y) const {
  const QFont valueFont = labelFont(12, QFont::Bold);
  const QFont smallFont = labelFont(11);
  const double valueWidth = QFontMetricsF(valueFont).horizontalAdvance(value);
  const double labelWidth = label.isEmpty() ? 0 : QFontMetricsF(smallFont).horizontalAdvance(label);
  const double w = std::max(valueWidth, labelWidth) + 16;
  const double h = label.isEmpty() ? 24 : 38;
  const QPointF origin = chipOrigin(x, y, w, h, width());
  const QRectF box(origin, QSizeF(w, h));
  p->setPen(emphasised ? Qt::NoPen : QPen(lineColor_, 1));
  p->setBrush(emphasised ? QColor(0x0B, 0x1F, 0x33) : surface_);
  p->drawRoundedRect(box, 8, 8);
  const double left = box.left() + 8;
  if (!label.isEmpty()) {
    p->setFont(smallFont);
    p->setPen(emphasised ? withAlpha(Qt::white, 0.7) : mutedColor_);
    p->drawText(QRectF(left, box.top() + 5, w, 14), Qt::AlignLeft | Qt::AlignTop, label);
  }
  p->setFont(valueFont);
  p->setPen(emphasised ? QColor(Qt::white) : onSurface_);
  p->drawText(QRectF(left, box.top() + (label.isEmpty() ? 4 : 18), w, 16), Qt::AlignLeft | Qt::AlignTop, value);
}

void TrendPlot::paint(QPainter* p) {
  const int n = int(values_.size());
  if (n == 0) return;
  const TrendGeometry g{width(), height(), n, compact_};
  const double t = progress();
  // The early return for an empty series makes this dereference valid. A largest value of 300 gets
  // a scale of 400, for instance, so its bar fills three quarters of plotH.
  const qint64 largest = *std::max_element(values_.begin(), values_.end());
  const double scale = niceScale(double(largest));
  const double plotTop = g.top();
  const double base = g.baseline();
  const double plotH = g.plotHeight();
  p->setRenderHint(QPainter::Antialiasing);

  // Dashed grid at 0, half and the top of the scale; axis texts only when there is something.
  for (double fraction : {0.0, 0.5, 1.0}) {
    const double y = plotTop + (1 - fraction) * plotH;
    p->setPen(QPen(withAlpha(lineColor_, 0.7), 1));
    // Dashes of 3 with gaps of 3; the last one is cut at the right margin.
    for (double x = TrendGeometry::kLeft; x < g.width - TrendGeometry::kRight; x += 6)
      p->drawLine(QPointF(x, y), QPointF(std::min(x + 3, g.width - TrendGeometry::kRight), y));
    if (fraction > 0 && largest > 0) {
      p->setFont(labelFont(10));
      p->setPen(mutedColor_);
      const QString text = formatAxis(scale * fraction);
      const double w = QFontMetricsF(p->font()).horizontalAdvance(text);
      // Texts end at kAxisRight; one too wide for that space starts at 0 instead of leaving the
      // chart on the left.
      const double left = std::max(0.0, TrendGeometry::kAxisRight - w);
      p->drawText(QRectF(left, y - 8, w + 1, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
  }

  // Point labels under the axis.
  for (int i = 0; i < n && i < labels_.size(); ++i) {
    // Hovering makes a label bold but does not bring back one that the geometry leaves out.
    if (!g.labelShown(i)) continue;
    const bool hovered = i == hovered_;
    p->setFont(labelFont(10, hovered ? QFont::Bold : QFont::Normal));
    p->setPen(hovered ? onSurface_ : mutedColor_);
    const QString text = shortChartLabel(labels_.at(i));
    const double w = QFontMetricsF(p->font()).horizontalAdvance(text);
    p->drawText(QRectF(g.pointX(i) - w / 2, g.height - 16, w + 1, 14), Qt::AlignLeft | Qt::AlignTop, text);
  }

  // Heights here ignore the growth: bars apply it to their own height, the line through its clip.
  auto yOf = [&](qint64 v) { return base - double(v) / scale * plotH; };
  if (g.bars()) {
    const double w = g.barWidth();
    for (int i = 0; i < n; ++i) {
      const double cx = g.pointX(i);
      const qint64 v = values_[size_t(i)];
      // Zero and negative values get a stub that neither grows nor dims.
      if (v <= 0) {
        p->setPen(Qt::NoPen);
        p->setBrush(lineColor_);
        p->drawRoundedRect(QRectF(cx - w / 2, base - 4, w, 4), 2, 2);
        continue;
      }
      // The minimum of 6 keeps a tiny positive value taller than the stub of 4. It holds from the
      // first frame, so bars start at 6 and not at 0.
      const double h = std::max(double(v) / scale * plotH * g.barProgress(t, i), 6.0);
      const QRectF bar(cx - w / 2, base - h, w, h);
      const bool dimmed = hovered_ >= 0 && hovered_ != i;
      QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
      fill.setColorAt(0, withAlpha(primary_, dimmed ? 0.35 : 1.0));
      fill.setColorAt(1, withAlpha(primary_, dimmed ? 0.18 : 0.55));
      // Rounded top corners, nearly square feet.
      const double rt = std::min(w / 2, 8.0);
      // Half the width limits the top radius so the two arcs cannot overlap: a bar 10 wide gets 5,
      // not 8.
      const double rb = std::min(3.0, h / 2);
      QPainterPath path;
      // The outline runs clockwise from the lower left. Qt counts arc angles counter-clockwise
      // from three o'clock, hence the sweeps of -90; each arc must begin where the line before it
      // ends.
      path.moveTo(bar.left(), bar.bottom() - rb);
      path.lineTo(bar.left(), bar.top() + rt);
      path.arcTo(QRectF(bar.left(), bar.top(), 2 * rt, 2 * rt), 180, -90);
      path.lineTo(bar.right() - rt, bar.top());
      path.arcTo(QRectF(bar.right() - 2 * rt, bar.top(), 2 * rt, 2 * rt), 90, -90);
      path.lineTo(bar.right(), bar.bottom() - rb);
      path.arcTo(QRectF(bar.right() - 2 * rb, bar.bottom() - 2 * rb, 2 * rb, 2 * rb), 0, -90);
      path.lineTo(bar.left() + rb, bar.bottom());
      path.arcTo(QRectF(bar.left(), bar.bottom() - 2 * rb, 2 * rb, 2 * rb), 270, -90);
      path.closeSubpath();
      p->setPen(Qt::NoPen);
      p->setBrush(fill);
      p->drawPath(path);
    }
  } else {
    QPainterPath line;
    line.moveTo(g.pointX(0), yOf(values_[0]));
    for (int i = 1; i < n; ++i) {
      const double x0 = g.pointX(i - 1), x1 = g.pointX(i);
      // Both control points sit halfway across, each at the height of its own end. The curve is
      // therefore level at every point and never overshoots the two values it joins.
      const double mid = (x0 + x1) / 2;
      line.cubicTo(QPointF(mid, yOf(values_[size_t(i - 1)])), QPointF(mid, yOf(values_[size_t(i)])),
                   QPointF(x1, yOf(values_[size_t(i)])));
    }
    // The area is a closed copy; the line itself stays open so that its stroke does not run down
    // the sides and along the baseline.
    QPainterPath area = line;
    area.lineTo(g.pointX(n - 1), base);
    area.lineTo(g.pointX(0), base);
    area.closeSubpath();
    // Saving and restoring confines the clip to the line and its shading; it would otherwise also
    // cut the marks and chips drawn later.
    p->save();
    // At an eased progress of 0.5 the left half of the plot shows. The extra 2 leaves room for
    // half the stroke's width, 1.3.
    p->setClipRect(QRectF(0, 0, TrendGeometry::kLeft + g.plotWidth() * t + 2, g.height));
    QLinearGradient shade(QPointF(0, plotTop), QPointF(0, base));
    shade.setColorAt(0, withAlpha(primary_, 0.28));
    shade.setColorAt(1, withAlpha(primary_, 0));
    p->setPen(Qt::NoPen);
    p->setBrush(shade);
    p->drawPath(area);
    QPen stroke(primary_, 2.6);
    stroke.setCapStyle(Qt::RoundCap);
    stroke.setJoinStyle(Qt::RoundJoin);
    p->setPen(stroke);
    p->setBrush(Qt::NoBrush);
    p->drawPath(line);
    p->restore();
  }

  // Marks and chips only once the growth has (nearly) ended.
  if (t < 0.98) return;
  // The threshold above is on eased progress: 0.98 is reached at a raw 0.73, about 656 of the 900
  // ms.
  if (hovered_ >= 0 && hovered_ < n) {
    const double x = g.pointX(hovered_);
    const double y = yOf(values_[size_t(hovered_)]);
    if (!g.bars()) {
      p->setPen(QPen(withAlpha(onSurface_, 0.18), 1));
      p->drawLine(QPointF(x, plotTop), QPointF(x, base));
      p->setPen(Qt::NoPen);
      p->setBrush(surface_);
      // The larger disc in the surface colour leaves a ring 1.5 wide around the dot, setting it
      // off from the line.
      p->drawEllipse(QPointF(x, y), 6, 6);
      p->setBrush(primary_);
      p->drawEllipse(QPointF(x, y), 4.5, 4.5);
    }
    // With fewer labels than values, a point without one gets the lower chip with its value alone.
    chip(p, hovered_ < labels_.size() ? shortChartLabel(labels_.at(hovered_)) : QString(),
         formatValue(values_[size_t(hovered_)]), true, x, y);
  } else if (largest > 0 && !compact_) {
    // Equal largest values share one chip, at the first of them: 100, 300, 300 marks index 1.
    const int first = int(std::find(values_.begin(), values_.end(), largest) - values_.begin());
    chip(p, QString(), formatValue(largest), false, g.pointX(first), yOf(largest));
  }
}
