#pragma once

#include <QCoro/QCoroTask>

// Notices of the operating system (push notifications). Desktop Linux has none for TALVORIN,
// so starting them does nothing.
namespace SystemNotices {

QCoro::Task<void> start();

}  // namespace SystemNotices
