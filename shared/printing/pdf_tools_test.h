#pragma once

// PDFs checked with poppler-utils: pdfinfo for the pages, pdftotext for the text, pdftoppm to
// look at them.

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

struct PdfPages {
  int count = 0;
  QString size;  // as pdfinfo gives it, "595 x 842 pts (A4)"
};

inline QString runPoppler(const QString& tool, const QStringList& arguments, const QByteArray& pdf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("document.pdf"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(pdf);
  file.close();
  QProcess process;
  process.start(tool, QStringList(arguments)
                          << path
                          << (tool == QLatin1String("pdftotext") ? QStringList{QStringLiteral("-")} : QStringList{}));
  if (!process.waitForFinished(30000)) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline PdfPages pdfPages(const QByteArray& pdf) {
  const QString info = runPoppler(QStringLiteral("pdfinfo"), {}, pdf);
  PdfPages pages;
  const auto count = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  if (count.hasMatch()) pages.count = count.captured(1).toInt();
  const auto size = QRegularExpression(QStringLiteral("Page size:\\s+(.+)")).match(info);
  if (size.hasMatch()) pages.size = size.captured(1).trimmed();
  return pages;
}

// The text of the pages (all, or one), Arabic presentation forms folded to their letters and
// the direction marks that pdftotext adds left out.
inline QString pdfText(const QByteArray& pdf, int page = 0) {
  QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
  if (page > 0)
    arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
  QString text = runPoppler(QStringLiteral("pdftotext"), arguments, pdf).normalized(QString::NormalizationForm_KC);
  text.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
  return text;
}

inline bool havePoppler() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// pdftotext spaces words as it measures them: texts are compared without any white space.
inline QString withoutSpaces(QString text) {
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  return text;
}

inline bool pdfTextHas(const QString& text, const QString& expected) {
  return withoutSpaces(text).contains(withoutSpaces(expected));
}
