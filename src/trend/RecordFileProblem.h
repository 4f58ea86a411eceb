#pragma once
// Why a recording's file could not be written, and how the operator is
// told: the same words whichever system said no.

#include <QString>

namespace trend {

enum class RecordFileProblem {
    DiskFull,
    OverQuota,
    TooLarge,
    NoPermission,
    NoFolder,
    PathNotFolder,
    IsFolder,
    ReadOnly,
    DeviceFailed,
    IsPipe,
    IsDevice,
    NotRegular,
    Moved,
    Other,
};

struct RecordFileFailure {
    RecordFileProblem problem;
    QString systemReason;  // the system's own words, if any

    // The words for the problem, followed by the system's reason in
    // brackets when there is one.
    QString Text() const;
};

}  // namespace trend
