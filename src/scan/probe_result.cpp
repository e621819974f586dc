#include "scan/probe_result.h"

#include <cerrno>

OwnLimit ownLimitOfErrno(int error)
{
    switch (error) {
    case EMFILE:
    case ENFILE:
        return OwnLimit::OpenFiles;
    case ENOMEM:
    case ENOBUFS:
    case EAGAIN:
        return OwnLimit::Memory;
    default:
        return OwnLimit::None;
    }
}

const char* describeOwnLimit(OwnLimit limit)
{
    switch (limit) {
    case OwnLimit::None:
        break;
    case OwnLimit::OpenFiles:
        return "the open-file limit (RLIMIT_NOFILE, ulimit -n) or the system's file table";
    case OwnLimit::Memory:
        return "memory, socket buffers or other kernel resources";
    case OwnLimit::Threads:
        return "the thread limit (ulimit -u, TasksMax or the container's pids limit)";
    case OwnLimit::LookupSlots:
        return "the name lookup slots, all held by lookups the name server has not answered";
    }
    return "none";
}
