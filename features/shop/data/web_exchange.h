#pragma once

// One request to the maker's web site or configuration under a total deadline: the status and
// the body, or none when nothing came back in time (a transport failure, the deadline).

#include <QtCore/QByteArray>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

struct WebAnswer {
  int status = 0;
  QByteArray body;
};

// A GET without a body, a POST with one.
QCoro::Task<std::optional<WebAnswer>> webExchange(QNetworkAccessManager& network, QNetworkRequest request,
                                                  std::optional<QByteArray> postBody,
                                                  std::chrono::milliseconds deadline);
