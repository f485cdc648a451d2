// The PostgreSQL connection through libpqxx: statements run one by one outside libpqxx's own
// transactions, so the storage's BEGIN and COMMIT are the ones that count.
#include <pqxx/pqxx>

#include "server/database.h"

constexpr long SCHEMA_LOCK = 0x5a454c4d;   // the advisory lock every server's schema change takes

namespace {

class PostgresDatabase : public Database {
public:
    explicit PostgresDatabase(const std::string& address) try : connection_(address) {
    } catch (const std::exception& error) {
        throw DatabaseError(error.what());
    }

    std::vector<DatabaseRow> run(const std::string& sql, const std::vector<std::string>& parameters) override {
        try {
            pqxx::nontransaction work(connection_);
            const pqxx::result result = work.exec_params(sql, pqxx::prepare::make_dynamic_params(parameters));
            std::vector<DatabaseRow> rows;
            for (const auto& fields : result) {
                DatabaseRow& row = rows.emplace_back();
                for (const auto& field : fields) {
                    if (field.is_null()) row.emplace_back(std::nullopt);
                    else row.emplace_back(std::string(field.c_str(), field.size()));
                }
            }
            return rows;
        } catch (const std::exception& error) {
            throw DatabaseError(error.what());
        }
    }
    void begin() override { run("BEGIN", {}); }
    void begin_schema_change() override {
        begin();
        run("SELECT pg_advisory_xact_lock(" + std::to_string(SCHEMA_LOCK) + ")", {});
    }
    void commit() override { run("COMMIT", {}); }
    void rollback() override {
        try {
            run("ROLLBACK", {});
        } catch (const DatabaseError&) {
            // a lost connection has no transaction left to end
        }
    }
    std::string lock_rows(const std::string& clause) const override { return " " + clause; }

private:
    pqxx::connection connection_;
};

}  // namespace

std::unique_ptr<Database> open_postgres(const std::string& address) {
    return std::make_unique<PostgresDatabase>(address);
}
