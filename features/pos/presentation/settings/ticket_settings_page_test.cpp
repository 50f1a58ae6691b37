/*
 * Tests the page that edits the receipt layout, from its settings to the bytes a network printer
 * receives. A setter on the page saves to the layout or printer config in the container, and the
 * page rebuilds its preview from them. The preview is also what gets printed: it is drawn to a
 * picture and sent as raster rows, which a local TCP listener collects. Logo tests feed picked
 * files through fake dialogs and then compare the stored name with the files in the photo folder.
 * The container's overrides must be set before its providers are first read.
 */
#include "features/pos/application/settings/ticket_settings_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/data/product_images.h"
#include "l10n/app_localizations.h"
#include "shared/files/file_exchange.h"
#include "shared/printing/print_entry_points.h"
#include "shared/printing/printable_view.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/tcp_listener_test.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_dialogs.h"
#include "tests/support/event_loop.h"

namespace {

class TicketSettingsPageTest : public ::testing::Test {
 protected:
  TicketSettingsPageTest() {
    QDir().mkpath(photos());
    c.override(appDatabaseProvider, db);
    // A fixed time keeps the date on the sample receipt the same, so two pictures can be compared
    // pixel by pixel.
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'767'000'000'000)));
    c.override(authControllerProvider, auth);
    c.override(productImagesDirProvider, std::make_shared<QString>(photos()));
    c.override(fileExchangeProvider, std::make_shared<FileExchange>(dialogs));
    // The page draws on the layout and on the printer config, and the two load separately, so both
    // are awaited before it is attached.
    EXPECT_TRUE(processEventsUntil(
        [&] { return c.get(ticketLayoutProvider).loaded() && c.get(printerConfigProvider).loaded(); }));
    page.attach(c);
  }

  QString photos() const { return dir.filePath(QStringLiteral("product_images")); }
  // Lists the folder itself, so a logo file left behind shows up even when the layout no longer
  // names it.
  QStringList logoFiles() const { return QDir(photos()).entryList({QStringLiteral("logo_*")}, QDir::Files); }
  // Returns a reference into the provider, so copy a field before a later save if the old value is
  // still needed.
  const TicketLayout& stored() { return c.get(ticketLayoutProvider).value(); }
  // A picture of that size, as the user would pick it.
  QString picture(const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A black line in every eighth column on white gives the logo visible content; the file type
    // follows from the extension in the name.
    for (int x = 0; x < size.width(); x += 8)
      for (int y = 0; y < size.height(); ++y) image.setPixel(x, y, qRgb(0, 0, 0));
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
  }
  // Saves straight to the provider and bypasses the page, as a change from elsewhere would.
  void saveLayout(const TicketLayout::Changes& changes) {
    awaitTask(c.get(ticketLayoutProvider).save(stored().copyWith(changes)));
  }

  // Reverse destruction removes the page first, then the container, and the directory last, once
  // the database file in it is no longer held by this fixture.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  ServiceContainer c;
  TicketSettingsPageState page;
};

TEST_F(TicketSettingsPageTest, TheSampleIsTheFixedSaleInTheReceiptsLanguage) {
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  const ReceiptData d = ticketSample(*fr, QStringLiteral("TALVORIN"), QStringLiteral("Yassine"), false, {});
  EXPECT_EQ(d.number, QStringLiteral("TK-2026-000123"));
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[0].name, QStringLiteral("Thé 500 g"));
  // Quantities are in thousandths, so 2000 is 2 pieces. The amounts agree: 3000 for the tea plus
  // 1250 gives 4250, and 5000 paid in cash leaves 750 in change.
  EXPECT_EQ(d.lines[0].qtyMilli, 2000);
  EXPECT_EQ(d.lines[0].total, 3000);
  EXPECT_EQ(d.lines[1].unitPrice, 1250);
  EXPECT_EQ(d.total, 4250);
  EXPECT_EQ(d.change, 750);
  ASSERT_EQ(d.payments.size(), 1u);
  EXPECT_EQ(d.payments[0].amount, 5000);
  EXPECT_EQ(d.payments[0].label, fr->payCash());

  // Nobody signed in: the brand as the shop. A layout in Arabic under a French interface.
  saveLayout({.language = QStringLiteral("ar")});
  ReceiptView* preview = page.receiptPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->language(), QStringLiteral("ar"));
  EXPECT_TRUE(preview->rightToLeft());

  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  user.storeName = QStringLiteral("Épicerie du Port");
  user.fullName = QStringLiteral("Amina Benali");
  // Signing in must not change the chosen language, which belongs to the layout.
  auth->setSession(AuthSession{user});
  EXPECT_EQ(page.language(), QStringLiteral("ar"));
  // A language nobody offers selects the app's language.
  saveLayout({.language = QStringLiteral("de")});
  // The stored "de" matches no offered language, so the page reports the empty choice instead of
  // the stored text.
  EXPECT_EQ(page.language(), QString());
  EXPECT_EQ(page.languages().size(), 7);
  EXPECT_EQ(page.languages()[1].toMap().value("label").toString(), QStringLiteral("Français"));
}

TEST_F(TicketSettingsPageTest, ThePreviewFollowsEverySetting) {
  // Both helpers ask the page for its preview at each call, because a setting may rebuild it and a
  // kept pointer could go stale.
  auto height = [&] { return page.preview()->heightForWidth(page.preview()->logicalWidth()); };
  auto picture = [&] { return renderPrintable(*page.preview(), 1); };
  int rebuilt = 0;
  QObject::connect(&page, &TicketSettingsPageState::previewChanged, [&] { ++rebuilt; });
  const qreal full = height();
  const QImage before = picture();
  const char* keys[] = {"showStoreName", "showNumber",    "showDate",     "showSeller",
                        "showCustomer",  "showUnitPrice", "showPayments", "showBarcode"};
  // Switching a part off must change the picture, and switching it on again must restore it
  // exactly. This also shows that no key leaves a trace for the next one.
  for (const char* key : keys) {
    page.setShow(QString::fromLatin1(key), false);
    EXPECT_FALSE(page.shows().value(QString::fromLatin1(key)).toBool()) << key;
    EXPECT_NE(picture(), before) << key;
    page.setShow(QString::fromLatin1(key), true);
    EXPECT_EQ(picture(), before) << key;
  }
  page.setFooterField(QStringLiteral("Merci de votre visite"));
  EXPECT_GT(height(), full);
  page.setStyle(QStringLiteral("table"));
  EXPECT_EQ(page.style(), QStringLiteral("table"));
  // The table style keeps the width of 384; only the 58 mm paper below narrows it to 288.
  EXPECT_EQ(page.preview()->logicalWidth(), 384);
  page.setPaperMm(58);
  EXPECT_EQ(page.paperMm(), 58);
  EXPECT_EQ(page.preview()->logicalWidth(), 288);
  // Eight keys switched off and on make 16 changes; the footer, the style and the paper bring them
  // to 19. More rebuilds than that are accepted.
  EXPECT_GE(rebuilt, 19);
}

TEST_F(TicketSettingsPageTest, TheTextsAreSavedTrimmedAndTheFieldsKeepWhatWasTyped) {
  page.setHeaderField(QStringLiteral("  12 rue du Port, Casablanca "));
  EXPECT_EQ(stored().header, QStringLiteral("12 rue du Port, Casablanca"));
  EXPECT_EQ(page.headerField(), QStringLiteral("  12 rue du Port, Casablanca "));
  page.setFooterField(QStringLiteral("   "));
  // Text of spaces alone is stored as empty, while the field still shows the spaces.
  EXPECT_EQ(stored().footer, QString());
  EXPECT_EQ(page.footerField(), QStringLiteral("   "));

  // A text that arrives later fills an empty field only.
  TicketSettingsPageState fresh;
  // A second page on the same container starts from the stored texts, so its header is the trimmed
  // one.
  fresh.attach(c);
  EXPECT_EQ(fresh.headerField(), QStringLiteral("12 rue du Port, Casablanca"));
  EXPECT_EQ(fresh.footerField(), QString());
  saveLayout({.header = QStringLiteral("Autre en-tête"), .footer = QStringLiteral("Bonne journée")});
  // The header field already had text and keeps it, although the stored header is now another. The
  // footer field was empty and takes the new text.
  EXPECT_EQ(fresh.headerField(), QStringLiteral("12 rue du Port, Casablanca"));
  EXPECT_EQ(fresh.footerField(), QStringLiteral("Bonne journée"));
}

TEST_F(TicketSettingsPageTest, ANewLogoLeavesExactlyOneLogoFileAndRemovingItLeavesNone) {
  // The fake dialog hands out one answer per pick, in this order.
  dialogs->answers = {picture(QStringLiteral("first.png"), {1200, 300}),
                      picture(QStringLiteral("second.png"), {800, 800})};
  // The paper is set before the pick, because the picture is converted for the paper in use at
  // that moment.
  page.setPaperMm(58);
  awaitTask(page.pickingLogo());
  ASSERT_EQ(logoFiles().size(), 1);
  const QString first = stored().logo;
  EXPECT_EQ(logoFiles(), QStringList{first});
  // Converted for 384 dots on 58 mm paper.
  EXPECT_EQ(QImage(QDir(photos()).filePath(first)).width(), 384);
  EXPECT_TRUE(page.hasLogo());

  page.setPaperMm(80);
  awaitTask(page.pickingLogo());
  // The second logo gets a new name, so the old file is not overwritten and has to be deleted. The
  // next check would list two files otherwise.
  EXPECT_NE(stored().logo, first);
  EXPECT_EQ(logoFiles(), QStringList{stored().logo});
  EXPECT_FALSE(page.busy());

  page.removeLogo();
  EXPECT_EQ(stored().logo, QString());
  EXPECT_TRUE(logoFiles().isEmpty());
  EXPECT_FALSE(page.hasLogo());
}

TEST_F(TicketSettingsPageTest, AFailedOrCancelledPickKeepsTheLogo) {
  dialogs->answers = {picture(QStringLiteral("logo.png"), {600, 200})};
  awaitTask(page.pickingLogo());
  const QString logo = stored().logo;
  QStringList notices;
  QObject::connect(&page, &TicketSettingsPageState::notice, [&](const QString& text) { notices << text; });
  const QString notAPicture = dir.filePath(QStringLiteral("notes.png"));
  // The name ends in .png but the content is text, so the pick succeeds and reading the picture
  // fails.
  FileExchange::writeWhole(notAPicture, "not a picture");
  dialogs->answers = {notAPicture, std::nullopt};
  awaitTask(page.pickingLogo());
  awaitTask(page.pickingLogo());  // cancelled
  // Two picks give one notice: the unreadable file reports an error, and the cancelled dialog says
  // nothing.
  EXPECT_EQ(notices, QStringList{lookupAppLocalizations(QLocale(QStringLiteral("fr")))->errorUnknown()});
  EXPECT_EQ(stored().logo, logo);
  EXPECT_EQ(logoFiles(), QStringList{logo});
}

// A logo name from a synced layout is only ever a bare name inside the photo folder.
TEST_F(TicketSettingsPageTest, RemovingALogoNamedOutsideThePhotoFolderDeletesNothingThere) {
  const QString outside = dir.filePath(QStringLiteral("keep.png"));
  FileExchange::writeWhole(outside, "precious");
  // The photo folder lies directly in the temporary directory, so "../keep.png" from there leads
  // to the file just written.
  saveLayout({.logo = QStringLiteral("../keep.png")});
  EXPECT_EQ(ticketLogoFile(photos(), stored()), QString());
  page.removeLogo();
  // The name is cleared from the layout even though it led to no file in the photo folder.
  EXPECT_EQ(stored().logo, QString());
  EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(TicketSettingsPageTest, TheLayoutIsNarrowBelow760) {
  EXPECT_FALSE(TicketSettingsPageState::isWide(759));
  // 760 itself already counts as wide.
  EXPECT_TRUE(TicketSettingsPageState::isWide(760));
}

// The ticket's logo and footer change the receipt the network printer receives.
TEST_F(TicketSettingsPageTest, TheLogoAndFooterChangeThePrintedReceipt) {
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  PrinterConfigController& receipt = c.get(printerConfigProvider);
  awaitTask(receipt.save(receipt.value().copyWith(
      {.kind = PrinterKind::network, .address = QStringLiteral("127.0.0.1:%1").arg(printer.port())})));
  auto print = [&] {
    EXPECT_TRUE(awaitTask(printReceipt(c, boundaryOf(page.receiptPreview()), QStringLiteral("TALVORIN"))));
    // The send can finish before the listener has read the job, so the event loop runs until the
    // job is there.
    EXPECT_TRUE(processEventsUntil([&] { return !printer.jobs.empty(); }));
    const QByteArray job = printer.jobs.empty() ? QByteArray() : printer.jobs.back();
    // Clearing the list makes the next call wait for its own job instead of returning this one
    // again.
    printer.jobs.clear();
    return job;
  };
  const QByteArray plain = print();
  page.setFooterField(QStringLiteral("Merci de votre visite"));
  const QByteArray withFooter = print();
  dialogs->answers = {picture(QStringLiteral("logo.png"), {900, 300})};
  awaitTask(page.pickingLogo());
  const QByteArray withLogo = print();
  ASSERT_FALSE(plain.isEmpty());
  // A taller picture each time: more raster rows reach the printer.
  EXPECT_GT(withFooter.size(), plain.size());
  EXPECT_GT(withLogo.size(), withFooter.size());
}

// The rows of the ESC/POS raster bands (GS v 0) of a job, top to bottom.
std::vector<QByteArray> rasterRows(const QByteArray& job) {
  // The 8-byte header holds the command in bytes 0 to 2, a mode, the bytes per row in 4 and 5 and
  // the row count in 6 and 7, low byte first. For example 48, 0 gives 48 bytes, which is 384 dots.
  std::vector<QByteArray> rows;
  for (qsizetype at = job.indexOf(QByteArray("\x1dv0", 3)); at >= 0 && at + 8 <= job.size();
       at = job.indexOf(QByteArray("\x1dv0", 3), at)) {
    const auto byte = [&](qsizetype i) { return int(uchar(job[at + i])); };
    const int bytesPerRow = byte(4) + 256 * byte(5);
    const int count = byte(6) + 256 * byte(7);
    // The byte helper reads relative to this position, so both sizes are taken before it moves. It
    // then passes over the rows, so picture data that looks like a header is not taken for one.
    at += 8;
    // A band cut short at the end of the job gives only its complete rows.
    for (int r = 0; r < count && at + bytesPerRow <= job.size(); ++r, at += bytesPerRow)
      rows.push_back(job.mid(at, bytesPerRow));
  }
  return rows;
}

// Receipts of every height the sale's lines give, on both papers and in both styles, as the
// network printer gets them: each ends on its white bottom margin, never on a row of black.
TEST_F(TicketSettingsPageTest, APrintedReceiptEndsOnWhite) {
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  PrinterConfigController& receipt = c.get(printerConfigProvider);
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  for (const int paperMm : {58, 80}) {
    // The paper is saved in the printer config as well as passed to the view, so that both agree
    // on the width.
    awaitTask(receipt.save(receipt.value().copyWith({.kind = PrinterKind::network,
                                                     .address = QStringLiteral("127.0.0.1:%1").arg(printer.port()),
                                                     .paperMm = paperMm})));
    for (const TicketStyle style : {TicketStyle::classic, TicketStyle::table}) {
      for (int lines = 1; lines <= 6; ++lines) {
        ReceiptData data = ticketSample(*fr, QStringLiteral("Épicerie"), QStringLiteral("Yassine"), false,
                                        QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
        while (int(data.lines.size()) < lines) data.lines.push_back(data.lines[data.lines.size() % 2]);
        // The sample has two lines. The loop above repeats them in turn, so five lines are first,
        // second, first, second, first, and this cuts the list back when only one is wanted.
        data.lines.resize(lines);
        TicketLayout layout;
        layout.style = style;
        ReceiptView view(data, layout, paperMm, QString(), QStringLiteral("fr"));
        const std::string what = QStringLiteral("%1 mm, %2, %3 lines, %4 px high")
                                     .arg(paperMm)
                                     .arg(ticketStyleName(style))
                                     .arg(lines)
                                     .arg(view.heightForWidth(view.logicalWidth()))
                                     .toStdString();
        printer.jobs.clear();
        EXPECT_TRUE(awaitTask(printReceipt(c, boundaryOf(&view), QStringLiteral("TK"))));
        ASSERT_TRUE(processEventsUntil([&] { return !printer.jobs.empty(); })) << what;
        const std::vector<QByteArray> rows = rasterRows(printer.jobs.back());
        // Makes sure the job was really parsed before its last row is read, since back() on an
        // empty list is undefined.
        ASSERT_GT(rows.size(), 20u) << what;
        // A set bit prints a black dot, so a row of zero bytes is white paper.
        EXPECT_EQ(rows.back(), QByteArray(rows.back().size(), '\0'))
            << what << ": " << rows.back().toHex().toStdString();
      }
    }
  }
}

TEST(ReceiptViewTest, TheLogoFitsSixtyPercentOfThePaper) {
  QTemporaryDir dir;
  QImage wide(2000, 100, QImage::Format_RGB32);
  wide.fill(Qt::black);
  const QString path = dir.filePath(QStringLiteral("logo.png"));
  wide.save(path);
  const ReceiptView narrow({}, {}, 58, path, QStringLiteral("fr"));
  const ReceiptView normal({}, {}, 80, path, QStringLiteral("fr"));
  EXPECT_EQ(narrow.logicalWidth(), 288);
  // 60 % of 288 is 172.8, and 60 % of 384 is 230.4. The picture is 20 times as wide as it is high,
  // so the width is what limits it.
  EXPECT_NEAR(narrow.logoBox(288).width(), 172.8, 0.01);
  EXPECT_NEAR(normal.logoBox(384).width(), 230.4, 0.01);
  // A file that cannot be read shows no picture.
  const ReceiptView none({}, {}, 80, dir.filePath(QStringLiteral("missing.png")), QStringLiteral("fr"));
  EXPECT_TRUE(none.logoBox(384).isNull());
}

}  // namespace
