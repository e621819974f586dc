#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/service.h"
#include "core/target.h"

class DatabaseManager;

// The process-wide home of the service catalogue and the watched targets,
// written through to the database at once.
//
// Only the GUI thread changes the store, and it reads it without locking; the
// scheduler thread reads it only through snapshotTargets(). With a database
// attached, every change is written there first and memory follows only when
// the write worked, so a failed write never looks done. Without a database
// the store lives in memory only.
//
// Indexes are ints; a negative index (wxNOT_FOUND) is out of range.
class TargetStore {
public:
    static TargetStore& instance();

    // A fresh, empty, unattached store (the program uses instance()).
    TargetStore();
    TargetStore(const TargetStore&) = delete;
    TargetStore& operator=(const TargetStore&) = delete;
    TargetStore(TargetStore&&) = delete;
    TargetStore& operator=(TargetStore&&) = delete;

    // Attaches the database and replaces both lists with what it holds.
    // An empty pointer is ignored.
    void setDatabase(std::shared_ptr<DatabaseManager> database);

    // Each returns whether the change was made (and written, when attached).
    bool addTarget(const Target& target);
    // Replaces the entry with the same host name whole; false when none.
    bool updateTarget(const Target& target);
    bool removeTarget(int index);
    std::vector<Target> snapshotTargets() const;

    // False when an entry with the same protocol and port exists already.
    bool addService(const Service& service);
    // False for a built-in entry.
    bool removeService(int index);
    // Renames the entry (and changes its expected status), following into
    // every target's services and overrides. False when the index is out of
    // range, the entry has another protocol or port than `service`, or the
    // new name is that of a service on another endpoint that a host carries.
    bool updateService(int index, const Service& service);

    int indexOfTarget(const std::string& hostname) const;
    int targetCount() const;
    const std::vector<Target>& targets() const;

    int indexOfService(const Service& service) const;
    // Throws std::out_of_range for an index out of range.
    const Service& serviceAt(int index) const;
    int serviceCount() const;
    const std::vector<Service>& services() const;
    bool isDefaultService(int index) const;

private:
    // Under the caller's lock.
    bool nameTakenOnHosts(const Service& service) const;

    mutable std::mutex mutex;
    std::vector<Service> serviceList;
    std::vector<Target> targetList;
    std::shared_ptr<DatabaseManager> database;
};
