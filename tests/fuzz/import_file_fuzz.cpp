// The import file: anything the user picks in the file dialog.
#include <cstdint>
#include <exception>

#include "core/database_manager.h"
#include "core/host_exchange.h"
#include "core/service.h"
#include "core/target.h"
#include "fuzz_support.h"

namespace {

DatabaseManager& database()
{
    static DatabaseManager* db = [] {
        auto* created = new DatabaseManager;
        if (!created->open(":memory:") || !created->initialize())
            fuzzsupport::fail("the in-memory database could not be set up");
        return created;
    }();
    return *db;
}

// The model's own readers, on any JSON value: they throw or give a value
// that survives its own writer.
template <typename Model>
void readModel(const nlohmann::json& value)
{
    Model model;
    try {
        model.fromJson(value);
    } catch (const std::exception&) {
        return;
    }
    Model again;
    try {
        again.fromJson(model.toJson());
    } catch (const std::exception&) {
        fuzzsupport::fail("a model value that its own JSON cannot restore");
    }
    if (again.toJson() != model.toJson())
        fuzzsupport::fail("a model value changed by its JSON round trip");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initToolkit();
    database();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::writeScratchFile("import.json", data, size);
    std::string error;
    if (importHostsAndServices(path, database(), error)) {
        // What was imported exports and imports again.
        const std::string exported = fuzzsupport::scratchFolder() + "/export.json";
        if (!exportHostsAndServices(exported, database(), error))
            fuzzsupport::fail("an imported set that cannot be exported");
        if (!importHostsAndServices(exported, database(), error))
            fuzzsupport::fail("an exported set that cannot be imported");
    } else if (error.empty()) {
        fuzzsupport::fail("a failed import without a reason");
    }

    const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
    if (value.is_discarded())
        return 0;
    readModel<Service>(value);
    readModel<Target>(value);
    // The services and targets lists of an import file, one level down.
    if (value.is_object())
        for (const auto& [key, member] : value.items())
            if (member.is_array())
                for (const nlohmann::json& element : member) {
                    readModel<Service>(element);
                    readModel<Target>(element);
                }
    return 0;
}
