#include "features/home/application/system_notices.h"

namespace SystemNotices {

QCoro::Task<void> start() { co_return; }

}  // namespace SystemNotices
