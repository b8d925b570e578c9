// How a write of a whole file failed, and the plain words for it.
#pragma once
#include <string>

// The step of a safe write that failed: Open is the target itself, Create the new file beside
// it.
enum class WriteStep { Open, Create, Write, Sync, Close, Rename, SyncDirectory };

struct WriteFailure {
    WriteStep step;
    int error;         // the operating system's error number
    std::string file;  // the file or directory the step worked on
};

// Plain words for a failure, such as "could not be written: the disk is full".
std::string DescribeWriteFailure(const WriteFailure& failure);
