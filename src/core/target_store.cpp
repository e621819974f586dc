/*
 * Holds the catalogue and the targets in two vectors and keeps them in step with an optional
 * database. Each change takes the mutex, checks its input, writes to the database and only then
 * alters the vector, so an early return leaves memory as it was. The lookups take no lock, which
 * lets the changing methods call them while holding the non-recursive mutex. A catalogue rename is
 * also carried into the targets through followCatalogue.
 */
#include "core/target_store.h"

#include <span>
#include <stdexcept>
#include <utility>

#include "core/database_manager.h"

namespace {

// Accepts the -1 that the index lookups return for "not found" and rejects it, so their result can
// be passed on unchecked.
template <typename T>
bool inRange(int index, const std::vector<T>& list)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

}  // namespace

TargetStore& TargetStore::instance()
{
    static TargetStore store;
    return store;
}

TargetStore::TargetStore() = default;

void TargetStore::setDatabase(std::shared_ptr<DatabaseManager> database_)
{
    if (!database_)
        return;
    std::scoped_lock lock(mutex);
    // Both lists are loaded from the new database under one lock, so a snapshot never pairs the
    // old state with the new one.
    database = std::move(database_);
    serviceList = database->loadServices();
    targetList = database->loadTargets();
}

bool TargetStore::addTarget(const Target& target)
{
    std::scoped_lock lock(mutex);
    if (database && !database->saveTarget(target))
        return false;
    targetList.push_back(target);
    return true;
}

bool TargetStore::updateTarget(const Target& target)
{
    std::scoped_lock lock(mutex);
    for (Target& entry : targetList) {
        if (entry.hostname != target.hostname)
            continue;
        if (database && !database->updateTarget(target.hostname, target))
            return false;
        // Reached only after the write succeeded. A host name that matches no entry ends in false
        // without a database call.
        entry = target;
        return true;
    }
    return false;
}

bool TargetStore::removeTarget(int index)
{
    std::scoped_lock lock(mutex);
    if (!inRange(index, targetList))
        return false;
    const auto position = targetList.begin() + index;
    if (database && !database->removeTarget(position->hostname))
        return false;
    targetList.erase(position);
    return true;
}

std::vector<Target> TargetStore::snapshotTargets() const
{
    // The copy is made under the lock, so the caller can go on using it while the store changes.
    std::scoped_lock lock(mutex);
    return targetList;
}

bool TargetStore::addService(const Service& service)
{
    std::scoped_lock lock(mutex);
    if (indexOfService(service) >= 0)
        return false;
    if (database && !database->addService(service))
        return false;
    serviceList.push_back(service);
    return true;
}

bool TargetStore::removeService(int index)
{
    std::scoped_lock lock(mutex);
    // The range test comes first, since isDefault may only be read at a valid index.
    if (!inRange(index, serviceList) || serviceList[static_cast<std::size_t>(index)].isDefault)
        return false;
    const auto position = serviceList.begin() + index;
    if (database && !database->removeService(*position))
        return false;
    serviceList.erase(position);
    return true;
}

bool TargetStore::updateService(int index, const Service& service)
{
    std::scoped_lock lock(mutex);
    if (!inRange(index, serviceList))
        return false;
    // The reference stays valid to the end because nothing below adds to or removes from
    // serviceList.
    Service& entry = serviceList[static_cast<std::size_t>(index)];
    if (entry != service)
        return false;
    const std::string oldName = entry.name;
    // A change of status alone skips the name check. The database is given the old name to find
    // the entry, so the entry is renamed only after that write.
    if (service.name != oldName && nameTakenOnHosts(service))
        return false;
    if (database && !database->updateService(oldName, service))
        return false;

    // Name and expected status are all an update may change.
    entry.name = service.name;
    entry.httpExpectedStatus = service.httpExpectedStatus;
    // The entry must already carry its new name and status here, because followCatalogue copies
    // them from it. The one-element span limits the effect to services with this protocol and
    // port.
    for (Target& target : targetList)
        target.followCatalogue(std::span<const Service>(&entry, 1));
    return true;
}

bool TargetStore::nameTakenOnHosts(const Service& service) const
{
    // A host keeps a service that left the catalogue; the entry must not take
    // its name, or the host's two services would share one name, its history
    // and its override (the renamed one would replace the other's).
    for (const Target& target : targetList) {
        for (const Service& own : target.services) {
            // A host's own copy of the same endpoint is no conflict. If a host has "Web" on port
            // 80, renaming the entry for port 8080 to "Web" is refused.
            if (own.name == service.name && own != service)
                return true;
        }
    }
    return false;
}

int TargetStore::indexOfTarget(const std::string& hostname) const
{
    for (std::size_t i = 0; i < targetList.size(); ++i) {
        if (targetList[i].hostname == hostname)
            return static_cast<int>(i);
    }
    return -1;
}

int TargetStore::targetCount() const
{
    return static_cast<int>(targetList.size());
}

// This is the live list, not a copy: adding or removing a target can invalidate references and
// iterators into it.
const std::vector<Target>& TargetStore::targets() const
{
    return targetList;
}

int TargetStore::indexOfService(const Service& service) const
{
    for (std::size_t i = 0; i < serviceList.size(); ++i) {
        if (serviceList[i] == service)
            return static_cast<int>(i);
    }
    return -1;
}

const Service& TargetStore::serviceAt(int index) const
{
    if (index < 0)
        throw std::out_of_range("TargetStore::serviceAt: negative index");
    // at() throws the same exception type for an index beyond the end.
    return serviceList.at(static_cast<std::size_t>(index));
}

int TargetStore::serviceCount() const
{
    return static_cast<int>(serviceList.size());
}

const std::vector<Service>& TargetStore::services() const
{
    return serviceList;
}

bool TargetStore::isDefaultService(int index) const
{
    return inRange(index, serviceList) && serviceList[static_cast<std::size_t>(index)].isDefault;
}
