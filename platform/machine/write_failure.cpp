/*
 * Turns a failed write step and the system's error number into a phrase with no subject, so that
 * the name of the target can go in front of it.
 */
#include "platform/machine/write_failure.h"

#include "platform/machine/host_files.h"

std::string DescribeWriteFailure(const WriteFailure& failure) {
    const std::string reason = DescribeSystemError(failure.error);
    switch (failure.step) {
        case WriteStep::Open:
            return "cannot be opened for writing: " + reason;
        case WriteStep::Create:
            return "cannot be saved: no new file can be made in " + failure.file + " (" + reason +
                   ")";
        case WriteStep::Write:
            return "could not be written: " + reason;
        case WriteStep::Sync:
        case WriteStep::Close:
            return "could not be written to the disk: " + reason;
        case WriteStep::Rename:
            return "could not be replaced: " + reason;
        // By this step the file itself has been written; only the sync of its directory failed.
        case WriteStep::SyncDirectory:
            return "was written, but its directory " + failure.file +
                   " could not be synced: " + reason;
    }
    // Reached only by a step value outside the enumeration.
    return reason;
}
