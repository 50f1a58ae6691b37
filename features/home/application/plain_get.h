#pragma once

// One anonymous GET to the cloud service (no cookie, no stored credentials, no authorization),
// under a total deadline: Qt's transfer time-out only notices a connection that went quiet.

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

struct PlainReply {
  int status = 0;
  QByteArray body;
};

// Nothing for a transport failure or the deadline.
QCoro::Task<std::optional<PlainReply>> plainGet(QNetworkAccessManager* http, QUrl url,
                                                std::chrono::milliseconds deadline);
