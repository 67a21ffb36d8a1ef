// The desktop's preference backend: an SQLite file in the data folder.
#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/core/bounded_read.h"
#include "platform/core/log.h"
#include "platform/store/preference_backend.h"
#include "platform/store/sqlite_handle.h"

namespace platform {
namespace {

// The value column has no declared type on purpose: SQLite then keeps each value's own
// storage class (integer, real, text), and that is what tells the three types apart.
// SQLite keeps this text in the file, which is how an existing file is recognised, so it
// must stay the same as the CREATE in kCreateSchema.
constexpr const char* kTableSql = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
// "STRN" in the database header: another program's database that ends up at our path is
// recognised as not ours instead of being half-read.
constexpr const char* kApplicationId = "1398035022";
constexpr const char* kFormatVersion = "1";
// One transaction, so a crash while creating leaves an empty file, which reads as new.
constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
    "PRAGMA application_id = 1398035022;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
// Rewriting the version we just checked is the cheapest real write: it fails at open, not at
// the player's first Set, when the folder or the file turns out to be read-only (or full). It
// writes the journal and the file as any commit does, but without waiting for the disk: it
// changes no value, so there is nothing to keep through a power cut, and the syncs (four of
// them, each a wait for the disk) would hold up every start.
constexpr const char* kWriteProbe = "PRAGMA synchronous = OFF; PRAGMA user_version = 1";
// With the rollback journal, FULL syncs the journal and the file on every commit, so a value
// survives a killed app and a power cut. Writes are rare, so the cost does not matter.
constexpr const char* kDurability = "PRAGMA synchronous = FULL";
// Another program (a copy of the game starting up, a backup tool) may hold the file for a
// moment: each open waits this long for it, and is tried this many times, before the session
// goes on from a copy of the file's values in memory.
constexpr int kBusyTimeoutMs = 500;
constexpr int kOpenAttempts = 3;
// A store is a few kilobytes; a copy of its bytes to read it past a lock is bounded all the same.
constexpr std::uintmax_t kMaxCopiedStoreBytes = 64u << 20;
constexpr int kMaxAsideNames = 1000;

using Stored = StoredPreference;

// Newer: a store of a later version of the game, which an older build (or an old cached page)
// must leave as it is, and may only read.
enum class Verdict { Usable, Damaged, Newer, Unwritable };

struct Problem {
    Verdict verdict;
    std::string reason;
    bool busy = false;
};

struct Attempt {
    SqliteDatabase db;
    Verdict verdict = Verdict::Unwritable;
    // The contents passed every check, so they are worth carrying into a session-only store.
    bool readable = false;
    // Another connection held the file (SQLITE_BUSY): worth trying again.
    bool busy = false;
    std::string reason;
};

std::optional<Problem> FromCode(sqlite3* db, int code) {
    if (code == SQLITE_OK) return std::nullopt;
    int primary = code & 0xff;
    Verdict verdict = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Verdict::Damaged : Verdict::Unwritable;
    return Problem{verdict, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code), primary == SQLITE_BUSY};
}

// Runs a fixed statement and gives the first column of its first row as text ("" for none).
int QueryText(sqlite3* db, const char* sql, std::string* value) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    SqliteStatement statement(raw);
    if (code != SQLITE_OK) return code;
    value->clear();
    code = sqlite3_step(raw);
    if (code == SQLITE_ROW) {
        if (const unsigned char* text = sqlite3_column_text(raw, 0)) value->assign(reinterpret_cast<const char*>(text));
        return SQLITE_OK;
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

std::optional<Problem> Execute(sqlite3* db, const char* sql) {
    std::optional<Problem> problem = FromCode(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
    if (problem && sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return problem;
}

std::optional<Problem> CheckIntegrity(sqlite3* db) {
    std::string result;
    if (auto problem = FromCode(db, QueryText(db, "PRAGMA integrity_check", &result))) return problem;
    if (result != "ok") return Problem{Verdict::Damaged, "integrity check failed: " + result};
    return std::nullopt;
}

std::optional<Problem> CheckOurs(sqlite3* db) {
    std::string applicationId;
    std::string version;
    std::string table;
    int code = QueryText(db, "PRAGMA application_id", &applicationId);
    if (code == SQLITE_OK) code = QueryText(db, "PRAGMA user_version", &version);
    if (code == SQLITE_OK) code = QueryText(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &table);
    if (auto problem = FromCode(db, code)) return problem;
    if (applicationId != kApplicationId || table != kTableSql) return Problem{Verdict::Damaged, "not a stairrun preferences database"};
    if (version != kFormatVersion) {
        const bool newer = !version.empty() && version.find_first_not_of("0123456789") == std::string::npos &&
                           version.size() <= 9 && std::stoi(version) > std::stoi(kFormatVersion);
        if (newer) return Problem{Verdict::Newer, "written by a newer version of the game (format " + version + ")"};
        return Problem{Verdict::Damaged, "unknown preferences format " + version};
    }
    return std::nullopt;
}

// A zero-length file is a valid empty database to SQLite: it is a new store, not a damaged one.
std::optional<Problem> CheckOrCreateSchema(sqlite3* db) {
    std::string objects;
    if (auto problem = FromCode(db, QueryText(db, "SELECT count(*) FROM sqlite_master", &objects))) return problem;
    return objects == "0" ? Execute(db, kCreateSchema) : CheckOurs(db);
}

Attempt TryOpen(const std::filesystem::path& file) {
    Attempt attempt;
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    attempt.db.reset(raw);  // SQLite hands out a handle even on failure, to carry the message
    std::optional<Problem> problem = FromCode(raw, code);
    if (!problem) {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        problem = Execute(raw, kDurability);
    }
    if (!problem) problem = CheckIntegrity(raw);
    if (!problem) problem = CheckOrCreateSchema(raw);
    if (!problem) {
        attempt.readable = true;
        problem = Execute(raw, kWriteProbe);
        // Every later commit waits for the disk again, whether or not the probe got through.
        std::optional<Problem> durability = Execute(raw, kDurability);
        if (!problem) problem = std::move(durability);
    }
    attempt.verdict = problem ? problem->verdict : Verdict::Usable;
    if (problem) {
        attempt.busy = problem->busy;
        attempt.reason = std::move(problem->reason);
    }
    return attempt;
}

// Tries again while another program holds the file, a bounded number of times.
Attempt TryOpenPatiently(const std::filesystem::path& file) {
    Attempt attempt = TryOpen(file);
    for (int tried = 1; attempt.busy && tried < kOpenAttempts; ++tried) {
        attempt.db.reset();
        attempt = TryOpen(file);
    }
    return attempt;
}

std::filesystem::path WithSuffix(std::filesystem::path base, std::string_view suffix) {
    base += suffix;
    return base;
}

bool Taken(const std::filesystem::path& name) {
    std::error_code code;
    // symlink_status: a dangling link still holds the name. An error also counts as taken.
    return std::filesystem::symlink_status(name, code).type() != std::filesystem::file_type::not_found;
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Only this game writes in its data folder, so checking a name and then taking it is safe.
std::optional<std::filesystem::path> FreeAsideName(const std::filesystem::path& file) {
    const std::string stem = Concat(".corrupt-", TimeStamp());
    for (int n = 0; n < kMaxAsideNames; ++n) {
        std::filesystem::path aside = WithSuffix(file, n == 0 ? stem : Concat(stem, "-", n));
        if (!Taken(aside)) return aside;
    }
    return std::nullopt;
}

// A journal left beside the damaged file needs no moving: SQLite has already rolled it back
// or thrown it away while trying to read the file, and it never plays one into an empty file.
bool MoveAside(const std::filesystem::path& file, const std::filesystem::path& aside, std::string* error) {
    std::error_code code;
    std::filesystem::rename(file, aside, code);
    if (code) *error = code.message();
    return !code;
}

SqliteDatabase OpenMemory() {
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteDatabase db(raw);
    if (code != SQLITE_OK) {
        Log::Error(Concat("preferences: cannot even keep them in memory: ", sqlite3_errstr(code)));
        return nullptr;
    }
    return db;
}

SqliteDatabase EmptyInMemory() {
    SqliteDatabase db = OpenMemory();
    if (db == nullptr) return nullptr;
    if (auto problem = Execute(db.get(), kCreateSchema)) {
        Log::Error(Concat("preferences: cannot set up the in-memory store: ", problem->reason));
        return nullptr;
    }
    return db;
}

// Leaves a cached statement ready for its next use whichever way the caller returns.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A default-constructed view has no data pointer, which SQLite would store as NULL.
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// Blobs and NULLs can only come from editing the file by hand; they read as absent.
std::optional<Stored> ReadValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: return Stored(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT: return Stored(sqlite3_column_double(statement, column));
        case SQLITE_TEXT: return Stored(ColumnText(statement, column));
        default: return std::nullopt;
    }
}

// What ReadValue cannot read, for a message.
std::string Describe(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_BLOB) {
        return Concat("it holds a blob of ", sqlite3_column_bytes(statement, column),
                      " bytes, which this game never writes");
    }
    return "it holds NULL, which this game never writes";
}

const char* ErrorOf(sqlite3_stmt* statement) { return sqlite3_errmsg(sqlite3_db_handle(statement)); }


// Steps a write whose parameters are bound; on failure gives SQLite's reason.
std::optional<std::string> Step(sqlite3_stmt* statement, int bindCode) {
    int code = bindCode == SQLITE_OK ? sqlite3_step(statement) : bindCode;
    if (code == SQLITE_DONE) return std::nullopt;
    return std::string(ErrorOf(statement));
}

int BindValue(sqlite3_stmt* statement, int index, const Stored& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return sqlite3_bind_int64(statement, index, *number);
    if (const auto* real = std::get_if<double>(&value)) return sqlite3_bind_double(statement, index, *real);
    return BindText(statement, index, std::get<std::string>(value));
}

// What a damaged store still holds: the rows that read back whole, key by key, so that
// damage to some rows does not cost the others.
struct Salvage {
    std::vector<StoredEntry> intact;
    std::vector<std::string> lost;
};

sqlite3_stmt* PrepareRaw(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) == SQLITE_OK) return raw;
    sqlite3_finalize(raw);
    return nullptr;
}

// Nothing from a file that is not our store (another program's, an unknown format): its rows
// may mean something else. A newer format's rows are read when `newer` allows it: its table is
// checked the same, so keys and values still mean what they meant.
Salvage SalvageRows(sqlite3* db, bool newer = false) {
    Salvage salvage;
    if (db == nullptr) return salvage;
    if (const std::optional<Problem> problem = CheckOurs(db); problem && !(newer && problem->verdict == Verdict::Newer)) return salvage;
    std::vector<std::string> keys;
    SqliteStatement list(PrepareRaw(db, "SELECT key FROM prefs"));
    if (list == nullptr) return salvage;
    // A listing that breaks off at a damaged page still gives the keys before it.
    while (sqlite3_step(list.get()) == SQLITE_ROW) {
        if (sqlite3_column_type(list.get(), 0) == SQLITE_TEXT) keys.push_back(ColumnText(list.get(), 0));
    }
    SqliteStatement lookup(PrepareRaw(db, "SELECT value FROM prefs WHERE key = ?1"));
    if (lookup == nullptr) return salvage;
    for (const std::string& key : keys) {
        StatementUse use(lookup.get());
        std::optional<Stored> value;
        if (BindText(lookup.get(), 1, key) == SQLITE_OK && sqlite3_step(lookup.get()) == SQLITE_ROW) {
            value = ReadValue(lookup.get(), 0);
        }
        if (value) {
            salvage.intact.push_back({key, std::move(*value)});
        } else {
            salvage.lost.push_back(key);
        }
    }
    return salvage;
}

std::optional<std::string> CarryInto(sqlite3* db, const std::vector<StoredEntry>& entries) {
    if (auto problem = Execute(db, "BEGIN IMMEDIATE")) return problem->reason;
    SqliteStatement save(PrepareRaw(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES (?1, ?2)"));
    for (const StoredEntry& entry : entries) {
        int code = save == nullptr ? SQLITE_ERROR : BindText(save.get(), 1, entry.key);
        if (code == SQLITE_OK) code = BindValue(save.get(), 2, entry.value);
        if (code == SQLITE_OK) code = sqlite3_step(save.get());
        if (code != SQLITE_DONE) {
            std::string reason = sqlite3_errmsg(db);
            save.reset();
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return reason;
        }
        sqlite3_reset(save.get());
    }
    save.reset();
    if (auto problem = Execute(db, "COMMIT")) return problem->reason;
    return std::nullopt;
}

std::string KeyList(const std::vector<std::string>& keys) {
    std::string list;
    for (const std::string& key : keys) list += Concat(list.empty() ? "'" : ", '", ClippedText(key), "'");
    return ClippedText(list, 300);
}

std::string WhatWasKept(const Salvage& salvage) {
    std::string kept = Concat("started a new store with its ", salvage.intact.size(), " intact values");
    if (!salvage.lost.empty()) kept += Concat(" (lost: ", KeyList(salvage.lost), ")");
    return kept;
}

Attempt ReplaceDamaged(const std::filesystem::path& file, Attempt damaged) {
    const Salvage salvage = SalvageRows(damaged.db.get());
    damaged.db.reset();  // let go of the file before it moves
    std::string error = "no free name to keep it under";
    std::optional<std::filesystem::path> aside = FreeAsideName(file);
    if (!aside || !MoveAside(file, *aside, &error)) {
        Log::Error(Concat("preferences: ", file.string(), " is damaged (", damaged.reason,
                          ") and cannot be moved aside: ", error));
        Attempt stuck;
        stuck.reason = "the damaged file is still in the way";
        return stuck;
    }
    Attempt fresh = TryOpen(file);
    std::string kept = "started with empty preferences";
    if (fresh.verdict == Verdict::Usable && !salvage.intact.empty()) {
        const std::optional<std::string> failed = CarryInto(fresh.db.get(), salvage.intact);
        kept = failed ? Concat("cannot carry its intact values over (", *failed, "); started with empty preferences")
                      : WhatWasKept(salvage);
    }
    Log::Error(Concat("preferences: ", file.string(), " is damaged (", damaged.reason, "); kept it as ",
                      aside->string(), " and ", kept));
    return fresh;
}

// The file's bytes as a database of their own, read-only in memory: a lock another program
// holds on the file stops SQLite from reading it, not a plain read of its bytes.
SqliteDatabase CopyOfFileBytes(const std::filesystem::path& file) {
    std::string bytes;
    std::string error;
    if (!ReadBoundedFile(file, kMaxCopiedStoreBytes, &bytes, &error) || bytes.empty()) return nullptr;
    SqliteDatabase db = OpenMemory();
    if (db == nullptr) return nullptr;
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (buffer == nullptr) return nullptr;
    std::memcpy(buffer, bytes.data(), bytes.size());
    const int code = sqlite3_deserialize(db.get(), "main", buffer, static_cast<sqlite3_int64>(bytes.size()),
                                         static_cast<sqlite3_int64>(bytes.size()),
                                         SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    if (code != SQLITE_OK || CheckIntegrity(db.get())) return nullptr;
    return db;
}

// The values a session-only store starts from: the file's rows when they read, through the
// open handle or, past a lock, from a copy of its bytes. A newer format's rows are read when its
// table is still the one this game knows; else it starts empty.
std::vector<StoredEntry> ValuesToGoOnFrom(const std::filesystem::path& file, const Attempt& failed) {
    const bool ours = failed.readable || failed.verdict == Verdict::Newer;
    if (ours && failed.db != nullptr) {
        std::vector<StoredEntry> rows = SalvageRows(failed.db.get(), failed.verdict == Verdict::Newer).intact;
        if (!rows.empty()) return rows;
    }
    if (!failed.busy && failed.verdict != Verdict::Newer) return {};
    SqliteDatabase copy = CopyOfFileBytes(file);
    return copy != nullptr ? SalvageRows(copy.get(), failed.verdict == Verdict::Newer).intact : std::vector<StoredEntry>{};
}

// A writable store in memory that starts from the file's values: the session plays on from
// what the player had, and nothing it changes reaches the file.
SqliteDatabase SessionOnly(const std::filesystem::path& file, const Attempt& failed) {
    const char* why = failed.verdict == Verdict::Newer ? "is left as it is" : "cannot be saved to";
    Log::Error(Concat("preferences: ", file.string(), " ", why, " (", failed.reason,
                      "); the game goes on from its values, and changes will last only until the game closes"));
    const std::vector<StoredEntry> values = ValuesToGoOnFrom(file, failed);
    SqliteDatabase db = EmptyInMemory();
    if (db != nullptr && !values.empty()) {
        if (auto problem = CarryInto(db.get(), values)) {
            Log::Error(Concat("preferences: cannot keep the saved values in memory (", *problem, "); the session goes on from empty preferences"));
        }
    }
    return db;
}

// Statements are prepared once and kept: every Set is one step of a ready statement.
class SqlitePreferences final : public PreferenceBackend {
public:
    // `stopped`: why the file takes no writes, when it does not.
    SqlitePreferences(const std::filesystem::path& file, SqliteDatabase db, bool persistent, std::string stopped)
        : where_(file.string()), db_(std::move(db)), persistent_(persistent), stopped_(std::move(stopped)) {
        PrepareAll();
        if (!persistent_) return;
        std::string error;
        for (StoredEntry& entry : List(&error)) saved_[entry.key] = std::move(entry.value);
    }

    std::string Where() const override { return where_; }
    bool persistent() const override { return persistent_; }
    std::string savingStopped() const override { return stopped_; }

    std::optional<Stored> Find(std::string_view key, std::string* error) const override {
        if (lookup_ == nullptr) return std::nullopt;
        StatementUse use(lookup_.get());
        int code = BindText(lookup_.get(), 1, key);
        if (code == SQLITE_OK) code = sqlite3_step(lookup_.get());
        if (code == SQLITE_ROW) {
            std::optional<Stored> value = ReadValue(lookup_.get(), 0);
            if (!value) *error = Describe(lookup_.get(), 0);
            return value;
        }
        if (code != SQLITE_DONE) *error = ErrorOf(lookup_.get());
        return std::nullopt;
    }

    std::optional<std::string> Save(std::string_view key, const Stored& value) override {
        return SaveAll({StoredEntry{std::string(key), value}});
    }

    std::optional<std::string> SaveAll(const std::vector<StoredEntry>& entries) override {
        const std::string what = entries.size() == 1 ? Concat("save '", entries[0].key, "' to") : "save to";
        return Write(what, [&] { return SaveInTransaction(entries); },
                     [&] {
                         for (const StoredEntry& entry : entries) saved_[entry.key] = entry.value;
                     });
    }

    std::optional<std::string> Erase(std::string_view key) override {
        return Write(Concat("delete '", key, "' from"), [&]() -> std::optional<std::string> {
            if (erase_ == nullptr) return std::nullopt;
            StatementUse use(erase_.get());
            return Step(erase_.get(), BindText(erase_.get(), 1, key));
        }, [&] { saved_.erase(std::string(key)); });
    }

    std::optional<std::string> EraseAll() override {
        return Write("delete every key from", [&]() -> std::optional<std::string> {
            if (eraseAll_ == nullptr) return std::nullopt;
            StatementUse use(eraseAll_.get());
            return Step(eraseAll_.get(), SQLITE_OK);
        }, [&] { saved_.clear(); });
    }

    std::vector<StoredEntry> List(std::string* error) const override {
        std::vector<StoredEntry> entries;
        if (list_ == nullptr) return entries;
        StatementUse use(list_.get());
        int code = SQLITE_ROW;
        while ((code = sqlite3_step(list_.get())) == SQLITE_ROW) {
            if (auto value = ReadValue(list_.get(), 1)) entries.push_back({ColumnText(list_.get(), 0), std::move(*value)});
        }
        if (code != SQLITE_DONE) *error = ErrorOf(list_.get());
        return entries;
    }

private:
    // `remember` keeps saved_ the same as the file after a change the file took.
    template <class Change, class Remember>
    std::optional<std::string> Write(const std::string& what, Change change, Remember remember) {
        std::optional<std::string> error = change();
        if (!persistent_) return error;
        if (!error) {
            remember();
            return error;
        }
        // The file stopped taking writes mid-session (a full disk, a removed folder): what was
        // saved so far and this change live on in memory, as when the file is unusable at open.
        GoSessionOnly(what, *error);
        return change();
    }

    std::optional<std::string> SaveInTransaction(const std::vector<StoredEntry>& entries) {
        if (save_ == nullptr) return std::nullopt;
        if (auto problem = Execute(db_.get(), "BEGIN IMMEDIATE")) return problem->reason;
        for (const StoredEntry& entry : entries) {
            StatementUse use(save_.get());
            int code = BindText(save_.get(), 1, entry.key);
            if (code == SQLITE_OK) code = BindValue(save_.get(), 2, entry.value);
            if (auto error = Step(save_.get(), code)) {
                sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                return error;
            }
        }
        if (auto problem = Execute(db_.get(), "COMMIT")) return problem->reason;
        return std::nullopt;
    }

    void GoSessionOnly(const std::string& what, const std::string& error) {
        persistent_ = false;
        stopped_ = error;
        Log::Error(Concat("preferences: cannot ", what, " ", where_, " (", error,
                          "); changes will last only until the game closes"));
        FinalizeAll();
        // From what the file took, kept beside it: after a failed write the file may no longer
        // read back either (its rollback can fail on the same full disk).
        db_ = EmptyInMemory();
        std::vector<StoredEntry> entries;
        for (const auto& [key, value] : saved_) entries.push_back({key, value});
        if (db_ != nullptr) {
            if (auto failed = CarryInto(db_.get(), entries)) {
                Log::Error(Concat("preferences: cannot keep the saved values in memory (", *failed,
                                  "); the session goes on from empty preferences"));
            }
        }
        saved_.clear();
        PrepareAll();
    }

    void PrepareAll() {
        lookup_ = Prepare("SELECT value FROM prefs WHERE key = ?1");
        save_ = Prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES (?1, ?2)");
        erase_ = Prepare("DELETE FROM prefs WHERE key = ?1");
        eraseAll_ = Prepare("DELETE FROM prefs");
        list_ = Prepare("SELECT key, value FROM prefs ORDER BY key");
    }

    void FinalizeAll() {
        lookup_.reset();
        save_.reset();
        erase_.reset();
        eraseAll_.reset();
        list_.reset();
    }

    SqliteStatement Prepare(const char* sql) const {
        if (db_ == nullptr) return nullptr;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
            Log::Error(Concat("preferences: cannot prepare \"", sql, "\" on ", where_, ": ", sqlite3_errmsg(db_.get())));
        }
        return SqliteStatement(raw);
    }

    std::string where_;
    SqliteDatabase db_;
    bool persistent_;
    std::string stopped_;
    // While the file takes writes: every value it holds, to go on from should it stop.
    std::map<std::string, Stored> saved_;
    SqliteStatement lookup_;
    SqliteStatement save_;
    SqliteStatement erase_;
    SqliteStatement eraseAll_;
    SqliteStatement list_;
};

}  // namespace

std::unique_ptr<PreferenceBackend> OpenPlatformPreferences(const std::filesystem::path& file) {
    Attempt attempt = TryOpenPatiently(file);
    if (attempt.verdict == Verdict::Damaged) attempt = ReplaceDamaged(file, std::move(attempt));
    bool persistent = attempt.verdict == Verdict::Usable;
    SqliteDatabase db = persistent ? std::move(attempt.db) : SessionOnly(file, attempt);
    std::string stopped = persistent ? std::string() : (attempt.reason.empty() ? "the file cannot be used" : attempt.reason);
    return std::make_unique<SqlitePreferences>(file, std::move(db), persistent, std::move(stopped));
}

}  // namespace platform
