// The classic Bluetooth link over QtBluetooth, which lives in the device module: the module is
// opened at the first call that needs the radio, not with the application. A module that
// cannot be opened fails that call with the module's error.

#include "shared/device/device_module.h"
#include "shared/printing/classic_bluetooth.h"

namespace {

class QtClassicBtLink final : public ClassicBtLink {
 public:
  std::optional<QString> connectedAddress() override {
    // No connection is open before the module is.
    if (!link_) return std::nullopt;
    return link_->connectedAddress();
  }
  QCoro::Task<bool> connect(QString address) override { co_return co_await link().connect(std::move(address)); }
  void disconnect() override {
    if (link_) link_->disconnect();
  }
  QCoro::Task<bool> write(QByteArray bytes) override { co_return co_await link().write(std::move(bytes)); }
  QCoro::Task<bool> hasPermission() override { co_return co_await link().hasPermission(); }
  QCoro::Task<bool> isOn() override { co_return co_await link().isOn(); }
  QCoro::Task<std::vector<PairedDevice>> pairedDevices() override { co_return co_await link().pairedDevices(); }

 private:
  ClassicBtLink& link() {
    if (!link_) link_ = deviceModule().classicBtLink();
    return *link_;
  }

  std::shared_ptr<ClassicBtLink> link_;
};

}  // namespace

std::shared_ptr<ClassicBtLink> makeQtClassicBtLink() { return std::make_shared<QtClassicBtLink>(); }
