/*
 * Builds a receipt's lines once, in the constructor, from fixed names and a formula, so the same
 * arguments give the same receipt text each time. One routine, layout, serves both measuring and
 * painting: it walks down the page with a running y and draws only when it has a painter, so the
 * reported height and the drawn content follow the same steps. The width comes from the caller on
 * each call; the stored width is only what the view reports as its own.
 */
#pragma once

// A receipt drawn the way the till's receipt view draws one (logo, shop, number and date,
// lines, totals, payments, footer), in French or Arabic, for the printing tests and the
// benchmark. 384 logical pixels wide (80 mm paper) unless told otherwise.

#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <vector>

#include "shared/printing/document_pdf.h"
#include "shared/printing/printable_view.h"

class SampleReceiptView final : public PrintableView {
 public:
  // Texts are already formatted here, so layout only places them. The second line of a default
  // French receipt holds "2 × 4,75" and "9,50 DH".
  struct Line {
    QString name;
    QString detail;  // quantity × unit price
    QString total;
  };

  SampleReceiptView(bool arabic, int lineCount = 4, qreal width = 384, QImage logo = {})
      : arabic_(arabic), width_(width), logo_(std::move(logo)) {
    const QStringList fr{QStringLiteral("Pain complet"), QStringLiteral("Lait demi-écrémé 1 L"),
                         QStringLiteral("Thé vert à la menthe"), QStringLiteral("Huile d'olive 75 cl")};
    const QStringList ar{QStringLiteral("خبز كامل"), QStringLiteral("حليب 1 لتر"), QStringLiteral("شاي أخضر بالنعناع"),
                         QStringLiteral("زيت الزيتون")};
    const QString unit = arabic ? QStringLiteral(" درهم") : QStringLiteral(" DH");
    // Names repeat every 4 lines, quantities every 3 and prices every 7. Amounts are integer
    // centimes: the four default lines give 350, 950, 1800 and 725, so total_ ends at 3825. A
    // count of zero leaves no lines and a total of 0.
    for (int i = 0; i < lineCount; ++i) {
      const int qty = i % 3 + 1;
      const int price = 350 + 125 * (i % 7);
      total_ += qty * price;
      lines_.push_back(
          {(arabic ? ar : fr)[i % 4],
           QStringLiteral("%1 × %2,%3").arg(qty).arg(price / 100).arg(price % 100, 2, 10, QLatin1Char('0')),
           QStringLiteral("%1,%2").arg(qty * price / 100).arg(qty * price % 100, 2, 10, QLatin1Char('0')) + unit});
    }
  }

  qreal logicalWidth() const override { return width_; }
  qreal heightForWidth(qreal width) const override { return layout(nullptr, width); }
  void paint(QPainter& painter, qreal width) const override { layout(&painter, width); }

 private:
  QFont font(qreal size, bool bold) const {
    QFont f(DocumentPdf::fontFamily());
    // Sizes are in pixels, not points, so the text keeps its proportion to the logical width
    // whatever the device's resolution.
    f.setPixelSize(qRound(size));
    f.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    return f;
  }

  // Lays the receipt out (and paints it when given a painter); its height.
  qreal layout(QPainter* p, qreal width) const {
    const qreal pad = 8;
    qreal y = pad;
    // The white ground needs the full height before anything is drawn, so painting measures first.
    // That inner call has no painter and skips this line, which ends the recursion.
    if (p) p->fillRect(QRectF(0, 0, width, heightForWidthCache(width)), Qt::white);
    // Wraps the text to width w and returns the height it took. It leaves y alone: the caller
    // advances it, which lets two texts share one row.
    auto text = [&](const QString& t, qreal size, bool bold, Qt::Alignment align, qreal x, qreal w) {
      QTextLayout tl(t, font(size, bold));
      QTextOption o(align);
      o.setTextDirection(arabic_ ? Qt::RightToLeft : Qt::LeftToRight);
      o.setWrapMode(QTextOption::WordWrap);
      tl.setTextOption(o);
      qreal h = 0;
      tl.beginLayout();
      for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
        line.setLineWidth(w);
        line.setPosition(QPointF(0, h));
        h += line.height();
      }
      tl.endLayout();
      if (p) {
        p->setPen(Qt::black);
        tl.draw(p, QPointF(x, y));
      }
      return h;
    };
    // Left and right are swapped by hand for Arabic, along with the x of each column below.
    const Qt::Alignment start = arabic_ ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment end = arabic_ ? Qt::AlignLeft : Qt::AlignRight;
    if (!logo_.isNull()) {
      // The logo takes its pixel size divided by 1.5: 300 by 150 pixels cover 200 by 100 logical
      // units.
      const QSizeF size = QSizeF(logo_.size()) / 1.5;
      if (p) p->drawImage(QRectF((width - size.width()) / 2, y, size.width(), size.height()), logo_);
      y += size.height() + 6;
    }
    y += text(arabic_ ? QStringLiteral("بقالة الأمل") : QStringLiteral("Épicerie Al Amal"), 22, true, Qt::AlignHCenter,
              pad, width - 2 * pad);
    y += text(arabic_ ? QStringLiteral("12 زنقة البرتقال، الرباط") : QStringLiteral("12 rue des Orangers, Rabat"), 14,
              false, Qt::AlignHCenter, pad, width - 2 * pad);
    y += 8;
    // Two equal columns inside the padding: at width 384 each is 184 wide, starting at x 8 and x
    // 192.
    const qreal half = (width - 2 * pad) / 2;
    const qreal row = text(arabic_ ? QStringLiteral("تذكرة TK-000042") : QStringLiteral("Ticket TK-000042"), 15, true,
                           start, arabic_ ? pad + half : pad, half);
    text(QStringLiteral("14/03/2025 12:30"), 15, false, end, arabic_ ? pad : pad + half, half);
    y += row + 6;
    if (p) p->fillRect(QRectF(pad, y, width - 2 * pad, 1.5), Qt::black);
    // Counted from the top of the 1.5 thick rule, so 6.5 stays clear beneath it.
    y += 8;
    for (const Line& line : lines_) {
      y += text(line.name, 16, false, start, pad, width - 2 * pad);
      // The detail's height alone sets how far the row advances; the total beside it is not
      // measured into y.
      const qreal h = text(line.detail, 14, false, start, arabic_ ? pad + half : pad, half);
      text(line.total, 16, true, end, arabic_ ? pad : pad + half, half);
      y += h + 4;
    }
    if (p) p->fillRect(QRectF(pad, y, width - 2 * pad, 1.5), Qt::black);
    y += 8;
    const qreal t = text(arabic_ ? QStringLiteral("المجموع") : QStringLiteral("TOTAL"), 22, true, start,
                         arabic_ ? pad + half : pad, half);
    text(money(total_), 22, true, end, arabic_ ? pad : pad + half, half);
    y += t + 4;
    const qreal pay = text(arabic_ ? QStringLiteral("نقدا") : QStringLiteral("Espèces"), 15, false, start,
                           arabic_ ? pad + half : pad, half);
    // The single payment equals the total, so no change is shown.
    text(money(total_), 15, false, end, arabic_ ? pad : pad + half, half);
    y += pay + 14;
    y += text(arabic_ ? QStringLiteral("شكرا على زيارتكم") : QStringLiteral("Merci de votre visite !"), 16, false,
              Qt::AlignHCenter, pad, width - 2 * pad);
    return y + pad;
  }

  qreal heightForWidthCache(qreal width) const { return layout(nullptr, width); }

  // 3825 becomes "38,25 DH", or the same digits with the Arabic unit.
  QString money(int centimes) const {
    return QStringLiteral("%1,%2").arg(centimes / 100).arg(centimes % 100, 2, 10, QLatin1Char('0')) +
           (arabic_ ? QStringLiteral(" درهم") : QStringLiteral(" DH"));
  }

  bool arabic_;
  qreal width_;
  QImage logo_;
  std::vector<Line> lines_;
  int total_ = 0;
};
