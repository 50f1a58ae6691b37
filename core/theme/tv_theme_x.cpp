#include "core/theme/tv_theme_x.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDirIterator>
#include <QtCore/QMutex>
#include <QtCore/QResource>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

void loadTvFonts() {
  // The font database needs the GUI application: before it exists this does nothing, and the
  // first theme made afterwards loads the faces.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  // Held while the faces load, so that a second caller waits for them.
  static QMutex loading;
  static bool loaded = false;
  QMutexLocker lock(&loading);
  if (loaded) return;
  QDirIterator files(QStringLiteral(":/talvorin/fonts"), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    if (!path.endsWith(QLatin1String(".ttf")) && !path.endsWith(QLatin1String(".otf"))) continue;
    // The faces are stored as they are in the library's resources: Qt reads them where they
    // lie, rather than from a copy of each (3 MB in all) made at every start.
    const QResource resource(path);
    if (resource.compressionAlgorithm() == QResource::NoCompression && resource.size() > 0)
      QFontDatabase::addApplicationFontFromData(
          QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size()));
    else
      QFontDatabase::addApplicationFont(path);
  }
  // Each face added makes Qt read the font list again at the next question; asked here, the
  // first text need not pay for it.
  QFontDatabase::families();
  loaded = true;
}

QFuture<void> startLoadingTvFonts() {
  return QtConcurrent::run([] { loadTvFonts(); });
}

void applyTvDefaultFont(const QString& language) {
  const TvTextTheme text(language, QColor(), QColor());
  QGuiApplication::setFont(text.bodyMedium->font());
}

TvThemeX::TvThemeX(SystemColorSchemeSource* source, QObject* parent) : QObject(parent), source_(source) {
  loadTvFonts();
  source_->setParent(this);
  rebuild();
  lastDark_ = dark();
  connect(source_, &SystemColorSchemeSource::schemeChanged, this, [this] {
    if (dark() != lastDark_) {
      lastDark_ = dark();
      emit themeChanged();
    }
  });
}

TvThemeX::~TvThemeX() = default;

TvThemeX* TvThemeX::create(QQmlEngine*, QJSEngine*) { return new TvThemeX(new DesktopColorSchemeSource); }

bool TvThemeX::dark() const {
  if (mode_ == QLatin1String("dark")) return true;
  if (mode_ == QLatin1String("light")) return false;
  return source_->scheme() == SystemColorScheme::dark;
}

void TvThemeX::setMode(const QString& mode) {
  if (mode == mode_) return;
  mode_ = mode;
  emit modeChanged();
  if (dark() != lastDark_) {
    lastDark_ = dark();
    emit themeChanged();
  }
}

void TvThemeX::setLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit languageChanged();
  rebuild();
  emit themeChanged();
}

void TvThemeX::rebuild() {
  // The views still hold the old themes until they hear of the change: keep them alive till then.
  auto oldLight = std::move(light_);
  auto oldDark = std::move(dark_);
  light_ = AppTheme::light(language_);
  dark_ = AppTheme::dark(language_);
  if (oldLight) oldLight.release()->deleteLater();
  if (oldDark) oldDark.release()->deleteLater();
}
