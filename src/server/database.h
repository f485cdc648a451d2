// One connection to the database that holds the world table: SQLite (a file) or PostgreSQL.
// Statements are written once for both, with $1, $2… parameters passed as text.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using DatabaseValue = std::optional<std::string>;   // none for NULL
using DatabaseRow = std::vector<DatabaseValue>;

// A statement the database refused, or a connection lost.
struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Database {
public:
    virtual ~Database() = default;
    // Runs one statement and gives its rows; throws DatabaseError.
    virtual std::vector<DatabaseRow> run(const std::string& sql, const std::vector<std::string>& parameters = {}) = 0;
    // A transaction that writes: SQLite takes its write lock at once, so two never deadlock.
    virtual void begin() = 0;
    // A transaction that no other server's schema change runs beside.
    virtual void begin_schema_change() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // " FOR UPDATE …" where rows can be locked one by one (PostgreSQL); SQLite locks it all.
    virtual std::string lock_rows(const std::string& clause) const = 0;
};

// The file's database, made when missing, in WAL mode.
std::unique_ptr<Database> open_sqlite(const std::string& path);
// A connection string or postgresql:// address.
std::unique_ptr<Database> open_postgres(const std::string& address);
