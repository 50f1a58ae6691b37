#pragma once

// The custom colour of a product's tile, mixed from hue, vividness and lightness, and the
// state of the dialog that mixes it. Colours are 32-bit ARGB values.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct Hsl {
  double hue = 0;         // 0 to 360
  double saturation = 0;  // 0 to 1
  double lightness = 0;   // 0 to 1
  double alpha = 1;       // 0 to 1

  bool operator==(const Hsl&) const = default;
};

Hsl hslOf(quint32 argb);
quint32 argbOf(const Hsl& hsl);
// "#AARRGGBB", the form QML reads as a colour.
QString colorText(quint32 argb);

// The dialog's colour: made from the starting colour, changed one slider at a time. Lightness
// stops at 0.6 so that no colour too pale for white initials is mixed; a lighter starting
// colour keeps its lightness until that slider moves.
class ColorDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(double hue READ hue WRITE setHue NOTIFY changed)
  Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY changed)
  // What the lightness slider shows: the lightness held to its range.
  Q_PROPERTY(double lightness READ shownLightness WRITE setLightness NOTIFY changed)
  Q_PROPERTY(QString color READ color NOTIFY changed)
  // The hues of the strip above the hue slider, start to end.
  Q_PROPERTY(QStringList hueStrip READ hueStrip CONSTANT)

 public:
  static constexpr double kMaxLightness = 0.6;
  static constexpr quint32 kDefaultStart = 0xFF1359A8;

  explicit ColorDialogState(QObject* parent = nullptr);

  // The colour the dialog opens on (a negative or absent value: the first swatch).
  Q_INVOKABLE void start(double argb);
  void start(quint32 argb);

  double hue() const { return hsl_.hue; }
  double saturation() const { return hsl_.saturation; }
  double lightness() const { return hsl_.lightness; }
  double shownLightness() const;
  void setHue(double hue);
  void setSaturation(double saturation);
  void setLightness(double lightness);
  QString color() const { return colorText(result()); }
  static QStringList hueStrip();

  // What save closes with: the starting colour while no slider moved, else the mix with the
  // starting colour's alpha.
  quint32 result() const;
  Q_INVOKABLE double resultValue() const { return double(result()); }

 signals:
  void changed();

 private:
  quint32 start_ = kDefaultStart;
  Hsl hsl_ = hslOf(kDefaultStart);
  bool moved_ = false;
};
