// fake_cloud --port N --data DIR [--code C] [--page-size N]
//
// The fake cloud service as a program, for trying sync by hand: two TALVORINs of a test build,
// each with its own home, started with TALVORIN_CLOUD_BASE=http://127.0.0.1:N, link to it and
// sync through it. Its state is kept in DIR, so it survives a restart. Each request is shown as
// its method, path and status (never its headers or body).
//
// A tester places an online order by hand on the catalogue of the shop linked to it (its
// catalogue published, named and taking orders), and the till rings within its 30-second poll:
//   curl -d '{"name":"Amine","phone":"0612345678","lines":[{"productId":"<id>","name":"Thé",
//            "qty":1000,"price":1850}]}' http://127.0.0.1:N/fake/orders
// ("tenant" names the account when several take orders; totals are worked out when absent).

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("A fake of the cloud service on 127.0.0.1, for tests and trials."));
  parser.addHelpOption();
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The port to listen on (0: any)."),
                                QStringLiteral("N"), QStringLiteral("0"));
  const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("The folder that keeps the state."),
                                QStringLiteral("DIR"));
  const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("The one-time code that verifies."),
                                QStringLiteral("C"), QStringLiteral("123456"));
  const QCommandLineOption pageSize(QStringLiteral("page-size"), QStringLiteral("Rows per pull page."),
                                    QStringLiteral("N"), QStringLiteral("500"));
  parser.addOptions({port, data, code, pageSize});
  parser.process(app);

  QTextStream out(stdout);
  QTextStream err(stderr);
  if (!parser.isSet(data)) {
    err << "fake_cloud: --data DIR is required\n";
    return 2;
  }
  bool portOk = false;
  const uint portNumber = parser.value(port).toUInt(&portOk);
  if (!portOk || portNumber > 65535) {
    err << "fake_cloud: --port must be a port number\n";
    return 2;
  }
  FakeCloud cloud(parser.value(data));
  cloud.setCode(parser.value(code));
  cloud.setPageSize(qMax(1, parser.value(pageSize).toInt()));
  cloud.openTesterDoor();
  FakeCloudServer server(cloud, quint16(portNumber));
  if (server.port() == 0) {
    err << "fake_cloud: cannot listen on 127.0.0.1:" << portNumber << '\n';
    return 1;
  }
  server.onAnswered = [&out, &cloud, seen = qsizetype(0)](const FakeCloudRequest& request,
                                                          const FakeCloudReply& reply) mutable {
    out << request.method << ' ' << request.path() << ' ' << reply.status << '\n';
    const QStringList& problems = cloud.problems();
    for (; seen < problems.size(); ++seen) out << "  problem: " << problems[seen] << '\n';
    out.flush();
  };
  out << "fake_cloud: listening on " << server.base() << " (state in " << parser.value(data) << ")\n";
  out << "fake_cloud: start TALVORIN with TALVORIN_CLOUD_BASE=" << server.base() << '\n';
  out << "fake_cloud: place an order with POST " << server.base() << "/fake/orders\n";
  out.flush();
  return app.exec();
}
