/*
 * Sorts a save failure held in an exception_ptr by rethrowing it and catching the known error
 * types, then wraps it as an UnsavedChangesError for the user. unsavedChangesError passes an
 * existing UnsavedChangesError through unchanged. It gives disk-full and database-busy causes a
 * fixed message each, and otherwise embeds describeError's text. No state is kept between calls.
 */
#include "Persistence/SaveFailure.h"

#include "Domain/AppError.h"
#include "Persistence/NoteStore.h"
#include "Core/Files/FileSystemError.h"
#include "Core/Storage/Sqlite.h"

#include <sqlite3.h>

#include <cerrno>

namespace quorrin {

bool isOutOfSpace(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const SqliteError& sqliteError) {
        return sqliteError.primaryCode() == SQLITE_FULL;
    } catch (const FileSystemError& fileError) {
        const int reason = fileError.errorNumber();
        // All three count as no room for the write: a full disk, a used-up quota or a file-size
        // limit.
        return reason == ENOSPC || reason == EDQUOT || reason == EFBIG;
    } catch (...) {
        return false;
    }
}

namespace {

// Another program holding the database is no fault the user can retry past:
// the store tries again itself.
bool isDatabaseInUse(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SqliteError& sqliteError) {
        return sqliteError.primaryCode() == SQLITE_BUSY || sqliteError.primaryCode() == SQLITE_LOCKED;
    } catch (...) {
        return false;
    }
}

} // namespace

std::exception_ptr unsavedChangesError(const std::exception_ptr& cause)
{
    if (isUnsavedChangesError(cause))
        return cause;
    if (isOutOfSpace(cause)) {
        return std::make_exception_ptr(UnsavedChangesError(
            QStringLiteral("磁盘空间不足，更改未能保存。所有更改仍保留在 Quorrin 中，腾出磁盘空间后会自动保存。")));
    }
    // The null check is needed here because isDatabaseInUse rethrows without testing, and
    // rethrowing a null exception_ptr is undefined.
    if (cause && isDatabaseInUse(cause)) {
        return std::make_exception_ptr(UnsavedChangesError(QStringLiteral(
            "便笺数据库正被其他程序占用，更改未能保存。所有更改仍保留在 Quorrin 中，数据库空出后会自动保存。")));
    }
    QString reason = describeError(cause);
    // Trailing stops, ideographic or ASCII, are chopped so the embedded reason ends in one stop
    // only: "x.." becomes "x".
    while (reason.endsWith(u'。') || reason.endsWith(u'.'))
        reason.chop(1);
    return std::make_exception_ptr(UnsavedChangesError(
        QStringLiteral("更改未能保存：%1。所有更改仍保留在 Quorrin 中，Quorrin 会自动重试，直到保存成功。").arg(reason)));
}

bool isUnsavedChangesError(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const UnsavedChangesError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace quorrin
