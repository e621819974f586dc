#pragma once

#include <string>
#include <vector>

#include "core/service.h"
#include "core/target.h"

class DatabaseManager;

// Export and import of the service catalogue and the watched hosts as one JSON
// file, and the plain configuration data file of the core.
//
// Error texts handed back through `error` are UTF-8 (translated where the
// user sees them).

// Writes every catalogue service and every target of the database to `path`
// (UTF-8). The text is built completely first and written to a temporary file
// beside `path`, which is flushed to disk and then renamed over `path`: a
// failed export leaves any previous file as it was. Stored text that is not
// valid UTF-8 is written with U+FFFD in place of its bad bytes. False with
// `error` set on failure.
bool exportHostsAndServices(const std::string& path, DatabaseManager& database, std::string& error);

// Validates the file at `path` and replaces the whole catalogue and every
// target of the database with its contents, in one database transaction. The
// scan history is not touched. False with `error` set on failure; the database
// is then unchanged.
bool importHostsAndServices(const std::string& path, DatabaseManager& database, std::string& error);

// The contents of a configuration data file.
struct ConfigurationData {
    std::vector<Service> services;
    std::vector<Target> targets;
};

// Writes {"services", "targets", "version": 1}, indented by 2, with no final
// line feed. Throws std::runtime_error on failure.
void saveConfigurationFile(const std::string& path, const std::vector<Service>& services,
                           const std::vector<Target>& targets);

// Reads a file written by saveConfigurationFile. Throws std::runtime_error for
// a file that cannot be opened or parsed or has no "version" 1; the model's
// validation errors pass through as they are.
ConfigurationData loadConfigurationFile(const std::string& path);
