#pragma once
// Owning handles for SQLite connections and statements, so that every early return on an
// error path still closes what it opened.
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};

struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};

using SqliteDatabase = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

}  // namespace platform
