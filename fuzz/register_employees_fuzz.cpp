// registers.employee_ids and employees.permissions as stored or synced.
#include "features/employees/domain/employee_model.h"
#include "features/registers/data/register_repository.h"
#include "fuzz/fuzz_input.h"

// EmployeeIdSet is held in an optional and compared whole, so text that decodes to no set must not
// come back as an empty set; a mismatch traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzzText(data, size);
  const std::optional<EmployeeIdSet> ids = RegisterRepository::decodeEmployees(text);
  if (RegisterRepository::decodeEmployees(RegisterRepository::encodeEmployees(ids)) != ids) __builtin_trap();
  parsePermissions(text);
  parseEmployeeRole(text);
  return 0;
}
