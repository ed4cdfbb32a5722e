// Fills a korvane-server database with N named players ("bench1" ... with
// the names "P1" ...) and spread-out ticket totals, in one statement.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database.h"
#include "store.h"

using namespace kv::backend;

// Turns the PLAYERS argument into that many generated rows. It checks the arguments, runs migrate,
// then deletes and inserts inside one transaction. The database builds the rows itself from a
// counter g, so no row data is assembled in this process. Usage errors return 2, and an exception
// from the database work returns 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvane-backend-seed DB-ADDRESS PLAYERS\n");
    return 2;
  }
  const long players = std::strtol(argv[2], nullptr, 10);
  if (players <= 0) {
    std::fprintf(stderr, "korvane-backend-seed: PLAYERS must be a positive number\n");
    return 2;
  }
  try {
    DatabasePool pool(argv[1], 1);
    migrate(pool);
    const std::string columns =
        "INSERT INTO players (tag, name, name_key, tickets, tickets_at, weekly_tickets, weekly_at, weekly_epoch) ";
    // Multiplying by g and taking the remainder scatters the totals: player 1 gets 7919 tickets
    // and 4669 weekly ones. The epoch falls back to 0 when server_state has no such row.
    const std::string values =
        "SELECT 'bench' || g, 'P' || g, 'p' || g, (g * 7919) % 1000003, g, (g * 104729) % 5003, g, "
        "(SELECT COALESCE(MAX(CAST(value AS BIGINT)), 0) FROM server_state WHERE key = 'weekly_epoch') ";
    pool.transact(true, [&](Transaction& tx) {
      // Deleting first lets a rerun replace the earlier rows; any tag that begins with bench goes.
      tx.exec("DELETE FROM players WHERE tag LIKE 'bench%'");
      if (pool.dialect() == Dialect::sqlite) {
        tx.exec("WITH RECURSIVE seq(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM seq WHERE g < $1) " + columns +
                    values + "FROM seq",
                {std::int64_t{players}});
      } else {
        tx.exec(columns + values + "FROM generate_series(1, $1::bigint) AS g", {std::int64_t{players}});
      }
    });
    std::printf("seeded %ld players\n", players);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-backend-seed: %s\n", e.what());
    return 1;
  }
}
