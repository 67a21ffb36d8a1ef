#include "platform/store/sqlite_handle.h"

#include <sqlite3.h>

namespace platform {

// close_v2 rather than close: it never fails, it defers the close until any statement we
// still hold is finalized.
void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqliteFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

}  // namespace platform
