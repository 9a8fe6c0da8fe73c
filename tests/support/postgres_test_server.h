#pragma once
// A PostgreSQL server for one test program (tests/support/postgres_server.sh): started at
// the first use, in a temporary folder, stopped and removed when the program ends. Each
// test gets a database of its own on it.

#include <string>

namespace kelvatrix::test {

// An ODBC connection string to a new, empty database on the server. Throws
// std::runtime_error, with the server's own words, when it cannot be started.
std::string FreshPostgresDatabase();

}  // namespace kelvatrix::test
