// The SQLite connection: WAL mode, a busy wait instead of "database is locked", and $N
// parameters bound as ?N.
#include <sqlite3.h>

#include "server/database.h"

constexpr int BUSY_WAIT_MS = 10000;

namespace {

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &connection_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            // A failed open still leaves a handle, except when memory ran out; the message is read
            // from it before the close.
            const std::string reason = connection_ ? sqlite3_errmsg(connection_) : "out of memory";
            sqlite3_close(connection_);
            throw DatabaseError(path + ": " + reason);
        }
        sqlite3_busy_timeout(connection_, BUSY_WAIT_MS);
        run("PRAGMA journal_mode=WAL", {});
        run("PRAGMA synchronous=FULL", {});   // an accepted game survives a power cut
        run("PRAGMA cache_size=-1024", {});   // 1 MiB a connection: a serving thread holds one
    }
    ~SqliteDatabase() override { sqlite3_close(connection_); }

    std::vector<DatabaseRow> run(const std::string& sql, const std::vector<std::string>& parameters) override {
        std::string text = sql;
        // Turns $1 into ?1. Each $ in the text is changed, even inside a quoted literal, so a
        // value holding one belongs in the parameters.
        for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) text[at] = '?';
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection_, text.c_str(), -1, &statement, nullptr) != SQLITE_OK) fail();
        for (size_t i = 0; i < parameters.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), parameters[i].data(),
                              static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT);
        std::vector<DatabaseRow> rows;
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            DatabaseRow& row = rows.emplace_back();
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // The text is fetched before its byte count, since fetching may convert the value;
                // a null pointer stands for NULL.
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                if (value) row.emplace_back(std::string(value, sqlite3_column_bytes(statement, column)));
                else row.emplace_back(std::nullopt);
            }
        }
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) fail();
        return rows;
    }
    void begin() override { run("BEGIN IMMEDIATE", {}); }
    void begin_schema_change() override { begin(); }
    void commit() override { run("COMMIT", {}); }
    void rollback() override {
        // Autocommit is on when no transaction is open, as after SQLite rolled back by itself;
        // ROLLBACK would then fail.
        if (!sqlite3_get_autocommit(connection_)) run("ROLLBACK", {});
    }
    std::string lock_rows(const std::string&) const override { return ""; }

private:
    [[noreturn]] void fail() { throw DatabaseError(sqlite3_errmsg(connection_)); }

    sqlite3* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<Database> open_sqlite(const std::string& path) { return std::make_unique<SqliteDatabase>(path); }
