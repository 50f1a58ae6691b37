/*
 * Builds a CloudException's text, such as "CloudException(network, 0)", before the code is moved
 * into its member.
 */
#include "core/sync/sync_api.h"

namespace {

std::string describe(const QString& code, int status) {
  return "CloudException(" + code.toStdString() + ", " + std::to_string(status) + ")";
}

}  // namespace

CloudException::CloudException(QString code, int status, Json body)
    : TracedError(describe(code, status)), code_(std::move(code)), status_(status), body_(std::move(body)) {}
