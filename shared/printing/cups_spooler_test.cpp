// Raw jobs and system printers against a private CUPS scheduler: its own configuration and
// spool in a temporary folder, and queues whose "printer" appends what it receives to a file.
// And jobs against a scheduler on 127.0.0.1 that never answers.

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>

#include <gtest/gtest.h>

#include "shared/printing/cups_jobs.h"
#include "shared/printing/mono_bitmap.h"
#include "shared/printing/print_encoder.h"
#include "shared/printing/printer_errors.h"
#include "shared/printing/raw_spooler.h"
#include "shared/printing/system_printers.h"
#include "shared/printing/thermal_printer.h"
#include "tests/support/event_loop.h"

namespace {

const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
const QString kCupsExec = QStringLiteral("/usr/lib/cups/daemon/cups-exec");

// False also on a short write. The permissions are set after the file is closed and whatever the
// umask is, since another user may have to read or run it.
bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
  file.close();
  return file.setPermissions(permissions);
}

// One scheduler for the whole program: CUPS keeps the server it first used per thread.
class Scheduler {
 public:
  // Empty when it runs; else why not.
  QString start() {
    // A machine without CUPS gives a reason instead of a failure, and SetUp turns that reason into
    // a skipped test.
    if (!QFileInfo::exists(kCupsd) || !QFileInfo::exists(kCupsExec)) {
      return QStringLiteral("no CUPS scheduler here (package cups-daemon)");
    }
    return configure();
  }

  ~Scheduler() {
    // Asks cupsd to stop and gives it 5 s, then kills it and waits up to 2 s more, so that the
    // process has ended before its folder is removed.
    if (process.state() == QProcess::Running) {
      process.terminate();
      if (!process.waitForFinished(5000)) process.kill();
      process.waitForFinished(2000);
    }
  }

  QByteArray log() const {
    QFile file(root + QStringLiteral("/log/error_log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Declared before the process, so destroyed after it: the folder with the spool and the socket
  // outlives cupsd.
  QTemporaryDir dir;
  QString root;
  QString socket;
  QProcess process;

 private:
  QString configure();
};

// Leaves the enclosing function with the failed condition as text, so it fits functions that
// return a QString, as configure() does.
#define CHECK(condition) \
  if (!(condition)) return QStringLiteral("cannot set the scheduler up: " #condition)

QString Scheduler::configure() {
  {
    CHECK(dir.isValid());
    root = dir.path();
    // cupsd refuses to run jobs as root: as root they run as "lp", who must reach the folder.
    const bool asRoot = geteuid() == 0;
    // Started as root this gives user lp, group lp and SystemGroup root; started by an ordinary
    // user of group staff it gives that user, staff and root. With group root the SystemGroup
    // becomes lp, to keep the two apart.
    const QByteArray user = asRoot ? QByteArray("lp") : QByteArray(getpwuid(geteuid())->pw_name);
    const QByteArray group = asRoot ? QByteArray("lp") : QByteArray(getgrgid(getegid())->gr_name);
    // The administrators' group must differ from the jobs' group.
    const QByteArray systemGroup = group == "root" ? QByteArray("lp") : QByteArray("root");
    ::chmod(root.toLocal8Bit().constData(), 0755);
    for (const char* sub : {"etc", "spool", "cache", "state", "tmp", "log", "bin", "bin/backend"}) {
      CHECK(QDir(root).mkpath(QLatin1String(sub)));
    }
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther;
    QFile(root + QStringLiteral("/tmp")).setPermissions(open | QFile::WriteGroup | QFile::WriteOther);
    // ServerBin below points at this bin folder, so cupsd looks here for its helpers: the link
    // lends it the system's, beside the test's own backend.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
    // The printer: appends the job to the file its device URI names.
    CHECK(writeFile(root + QStringLiteral("/bin/backend/capture"),
                    "#!/bin/sh\n"
                    "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
                    "out=\"${DEVICE_URI#capture:}\"\n"
                    "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n",
                    open));
    socket = root + QStringLiteral("/cups.sock");
    CHECK(writeFile(root + QStringLiteral("/etc/cupsd.conf"),
                    "Listen " + socket.toLocal8Bit() +
                        "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                        "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
                        "</Policy>\n",
                    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray r = root.toLocal8Bit();
    CHECK(writeFile(root + QStringLiteral("/etc/cups-files.conf"),
                    "FileDevice No\nServerRoot " + r + "/etc\nRequestRoot " + r + "/spool\nCacheDir " + r +
                        "/cache\nStateDir " + r + "/state\nTempDir " + r + "/tmp\nErrorLog " + r +
                        "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                        "/log/page_log\nServerBin " + r + "/bin\nDataDir /usr/share/cups\nUser " + user + "\nGroup " +
                        group + "\nSystemGroup " + systemGroup + "\n",
                    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QByteArray printers;
    // Both queues go to the capture backend, each with its own output file. The files exist
    // beforehand and are writable for everyone, so the backend can append to them as lp too.
    for (const char* queue : {"talvorin_raw", "office"}) {
      const QByteArray name(queue);
      const QByteArray out = r + "/" + name + ".out";
      CHECK(writeFile(QString::fromLocal8Bit(out), "",
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                          QFile::WriteOther));
      printers += (name == "office" ? "<DefaultPrinter " : "<Printer ") + name + ">\nInfo " + name +
                  "\nDeviceURI capture:" + out + "\nState Idle\nAccepting Yes\nShared No\n" +
                  (name == "office" ? "</DefaultPrinter>\n" : "</Printer>\n");
    }
    CHECK(writeFile(root + QStringLiteral("/etc/printers.conf"), printers, QFile::ReadOwner | QFile::WriteOwner));

    QProcess& scheduler = process;
    scheduler.setProgram(kCupsd);
    // -f keeps cupsd in the foreground: as a daemon it would leave this QProcess, and the
    // destructor could not stop it.
    scheduler.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/etc/cupsd.conf"),
                            QStringLiteral("-s"), root + QStringLiteral("/etc/cups-files.conf")});
    scheduler.setProcessChannelMode(QProcess::MergedChannels);
    scheduler.start();
    CHECK(scheduler.waitForStarted(5000));
    // Every CUPS call of this process, on every thread, goes to this scheduler.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    // Started does not mean ready, so the queue is asked for again and again for up to 10 s. The
    // wait also ends when cupsd exits, and the check after it tells the two outcomes apart and
    // returns the log.
    CHECK(processEventsUntil(
        [&] {
          if (scheduler.state() != QProcess::Running) return true;
          cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "talvorin_raw", nullptr);
          if (!dest) return false;
          cupsFreeDests(1, dest);
          return true;
        },
        10000));
    if (scheduler.state() != QProcess::Running) {
      return QStringLiteral("the scheduler stopped: ") + QString::fromLocal8Bit(scheduler.readAll() + log());
    }
  }
  return {};
}

// Shares one scheduler between its tests. When the scheduler could not start, failure holds the
// reason and SetUp skips the test; otherwise SetUp empties both output files, so that received()
// shows the current test's bytes alone. The job list is not cleared, so tests must expect jobs of
// earlier ones.
class PrivateCups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scheduler = new Scheduler;
    failure = scheduler->start();
  }
  static void TearDownTestSuite() {
    delete scheduler;
    scheduler = nullptr;
  }
  void SetUp() override {
    if (!failure.isEmpty()) GTEST_SKIP() << failure.toStdString();
    root = scheduler->root;
    for (const char* queue : {"talvorin_raw", "office"}) {
      QFile out(root + QLatin1Char('/') + QLatin1String(queue) + QStringLiteral(".out"));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
  }

  QByteArray received(const char* queue, qsizetype size) {
    QFile file(root + QLatin1Char('/') + QLatin1String(queue) + QStringLiteral(".out"));
    // The result of the wait is not used: after 15 s what has arrived is returned, and a job cut
    // short fails the caller's comparison. Bytes beyond the expected size are read as well.
    processEventsUntil([&] { return file.size() >= size; }, 15000);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }

  static Scheduler* scheduler;
  static QString failure;
  QString root;
};

Scheduler* PrivateCups::scheduler = nullptr;
QString PrivateCups::failure;

TEST_F(PrivateCups, ARawReceiptJobArrivesWholeUnderTheNameTalvorin) {
  QImage receipt(576, 700, QImage::Format_ARGB32);
  receipt.fill(Qt::white);
  // One black dot on every seventh row, 100 in all, moving right by 21 and wrapping at the width:
  // row 189 has it at 567, row 196 at 588 % 576 = 12. Lost or shifted rows therefore show.
  for (int y = 0; y < 700; y += 7) receipt.setPixelColor((y * 3) % 576, y, Qt::black);
  const QByteArray job = PrintEncoder::image(PrinterLanguage::escpos, MonoBitmap::of(receipt, 576), 2, 80);
  auto spooler = makeSystemSpooler();
  awaitTask(spooler->send(QStringLiteral("talvorin_raw"), job), 20000);
  EXPECT_EQ(received("talvorin_raw", job.size()), job);

  cups_job_t* jobs = nullptr;
  // 0 asks for the jobs of all users, and ALL includes finished ones, since this job may already
  // be done. The highest id is the newest job, whatever earlier tests left behind.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "talvorin_raw", 0, CUPS_WHICHJOBS_ALL);
  ASSERT_GE(count, 1);
  const cups_job_t* last =
      std::max_element(jobs, jobs + count, [](const cups_job_t& a, const cups_job_t& b) { return a.id < b.id; });
  EXPECT_STREQ(last->title, "TALVORIN");
  EXPECT_STREQ(last->format, "application/vnd.cups-raw");
  // last points into this array, so it is freed after the checks.
  cupsFreeJobs(count, jobs);
}

TEST_F(PrivateCups, ThroughTheThermalPrinterOfKindUsb) {
  auto printer = std::make_shared<ThermalPrinter>(nullptr, nullptr, makeSystemSpooler());
  PrinterConfig config;
  config.kind = PrinterKind::usb;
  // For a USB printer the address is the name of the queue.
  config.address = QStringLiteral("talvorin_raw");
  awaitTask(printer->send(config, PrintEncoder::drawerPulse()), 20000);
  // 5 is the size at which the wait ends; the comparison takes in the whole pulse.
  EXPECT_EQ(received("talvorin_raw", 5), PrintEncoder::drawerPulse());
}

// Counts finished jobs too, so a job that was printed at once still shows.
int jobCount() {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "talvorin_raw", 0, CUPS_WHICHJOBS_ALL);
  cupsFreeJobs(count, jobs);
  return count;
}

// CUPS takes no empty document: an empty job reaches the queue and queues nothing.
TEST_F(PrivateCups, AnEmptyJobQueuesNothing) {
  const int before = jobCount();
  awaitTask(makeSystemSpooler()->send(QStringLiteral("talvorin_raw"), QByteArray()), 20000);
  EXPECT_EQ(jobCount(), before);
  // The empty job is not simply dropped: an unknown queue still fails, at the first step.
  try {
    awaitTask(makeSystemSpooler()->send(QStringLiteral("no_such_queue"), QByteArray()), 20000);
    ADD_FAILURE();
  } catch (const WindowsPrinterException& e) {
    EXPECT_EQ(e.operation(), QStringLiteral("OpenPrinter"));
  }
}

TEST_F(PrivateCups, AQueueTheSchedulerDoesNotKnowFailsAtOpenPrinter) {
  auto spooler = makeSystemSpooler();
  // The second name hides a real queue behind a path step and must not reach it; the last is
  // empty. ADD_FAILURE does not stop the loop, so the remaining names are tried too.
  for (const QString& name : {QStringLiteral("no_such_queue"), QStringLiteral("../talvorin_raw"), QString()}) {
    try {
      awaitTask(spooler->send(name, QByteArray("x")), 20000);
      ADD_FAILURE() << "sent to " << name.toStdString();
    } catch (const WindowsPrinterException& e) {
      EXPECT_EQ(e.operation(), QStringLiteral("OpenPrinter")) << name.toStdString();
      EXPECT_EQ(e.code(), IPP_STATUS_ERROR_NOT_FOUND);
    }
  }
}

TEST_F(PrivateCups, SystemPrintersListTheDefaultFirstAndTakeAPdf) {
  auto printing = makeQtSystemPrinting();
  const std::vector<SystemPrinter> printers = systemPrinters(*printing);
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0].name, QStringLiteral("office"));
  EXPECT_TRUE(printers[0].isDefault);
  EXPECT_EQ(printers[1].name, QStringLiteral("talvorin_raw"));
  // No name gives the default printer. So does TALVORIN_RAW: names are matched by case, and a name
  // that matches none falls back to office.
  EXPECT_EQ(systemPrinterNamed(*printing, QString())->name, QStringLiteral("office"));
  EXPECT_EQ(systemPrinterNamed(*printing, QStringLiteral("TALVORIN_RAW"))->name, QStringLiteral("office"));

  QImage picture(60, 200, QImage::Format_ARGB32);
  picture.fill(Qt::black);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  // fallbackPagePdf makes the PDF from the PNG; the queue has no driver, so the file must come out
  // byte for byte.
  const QByteArray pdf = fallbackPagePdf(png);
  awaitTask(printing->printTo(printers[1], QStringLiteral("TALVORIN test"), pdf), 20000);
  EXPECT_EQ(received("talvorin_raw", pdf.size()), pdf);
}

// A scheduler that takes the connection and never says a word: each kind of job gives up once
// its deadline has passed, with the reason, instead of waiting on CUPS's own retries.
TEST(SilentScheduler, AJobGivesUpAtItsDeadline) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  // Keeps the accepted connections open: closing them would end the job with a connection error
  // before its deadline. Declared after the server, so the sockets are destroyed first, while
  // their parent still exists.
  std::vector<std::unique_ptr<QTcpSocket>> held;
  QObject::connect(&silent, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = silent.nextPendingConnection()) held.emplace_back(socket);
  });
  CupsLink link;
  link.server = "127.0.0.1";
  link.port = silent.serverPort();
  link.deadline = std::chrono::milliseconds(600);
  const struct {
    const char* what;
    std::function<void()> job;
    std::function<void(const std::exception&)> check;
  } cases[] = {
      {"raw job", [&] { cupsSendRaw(QStringLiteral("talvorin_raw"), QByteArray(2000, 'x'), link); },
       [](const std::exception& e) {
         const auto* failure = dynamic_cast<const WindowsPrinterException*>(&e);
         ASSERT_TRUE(failure) << e.what();
         EXPECT_EQ(failure->operation(), QStringLiteral("OpenPrinter"));
         EXPECT_EQ(failure->code(), IPP_STATUS_ERROR_TIMEOUT);
         EXPECT_NE(std::string(e.what()).find("did not answer within 0.6 s"), std::string::npos) << e.what();
       }},
      {"document",
       [&] {
         cupsSendDocument(QStringLiteral("office"), QStringLiteral("TALVORIN test"), "application/pdf",
                          QByteArray(2000, 'x'), 1, link);
       },
       [](const std::exception& e) {
         EXPECT_NE(std::string(e.what()).find("did not answer within 0.6 s"), std::string::npos) << e.what();
       }},
  };
  for (const auto& k : cases) {
    const std::function<void()> job = k.job;
    // The job blocks its thread, so it runs on a worker while this thread's event loop goes on
    // accepting connections for the silent server.
    QFuture<std::exception_ptr> worker = QtConcurrent::run([job]() -> std::exception_ptr {
      try {
        job();
        return nullptr;
      } catch (...) {
        return std::current_exception();
      }
    });
    // Well within CUPS's own waits (ten seconds a try, tried again and again).
    ASSERT_TRUE(processEventsUntil([&] { return worker.isFinished(); }, 8000)) << k.what << " still waits";
    const std::exception_ptr failure = worker.result();
    ASSERT_TRUE(failure) << k.what << " was sent";
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      SCOPED_TRACE(k.what);
      k.check(e);
    }
  }
  EXPECT_FALSE(held.empty());  // it did reach the silent scheduler
}

}  // namespace
