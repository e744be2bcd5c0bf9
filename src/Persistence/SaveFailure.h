#pragma once

#include "Domain/AppError.h"

#include <QString>

#include <chrono>
#include <exception>

namespace quorrin {

// Whether a failure came from a disk (or quota, or file-size limit) that
// has no room left.
bool isOutOfSpace(const std::exception_ptr& error);

// A save failed and its changes stay in memory until a later attempt
// writes them. Told apart from other failures because the user learns of it
// while typing, and learns again once the changes are saved.
struct UnsavedChangesError : AppError {
    using AppError::AppError;
};

// The failure of a save whose changes stay in memory, as the user reads it:
// what went wrong, that every change is kept and that it is saved by itself
// once the cause is gone. One wording for notes and settings alike; a cause
// that is already such a failure is answered as it is.
std::exception_ptr unsavedChangesError(const std::exception_ptr& cause);
bool isUnsavedChangesError(const std::exception_ptr& error);

// While changes wait to be saved after a failure, the store tries again this
// often: an attempt costs what a save after typing costs, and a change lands
// within about this long after the disk has room again or the database is
// free.
inline constexpr std::chrono::milliseconds saveRetryInterval{1000};

} // namespace quorrin
