#pragma once

// An index of the schema: its SQL name and its CREATE INDEX statement as declared.
struct IndexInfo {
  const char* name;
  const char* statement;
};
