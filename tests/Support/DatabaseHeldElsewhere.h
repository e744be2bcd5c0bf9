#pragma once

#include "Core/Storage/Sqlite.h"

#include <QString>

namespace quorrin::testing {

// Another program holding a database file: an exclusive transaction on a
// connection of its own keeps every other connection from reading or writing
// it until released (or destroyed).
class DatabaseHeldElsewhere {
public:
    explicit DatabaseHeldElsewhere(const QString& path)
        : m_database(path, SqliteDatabase::Mode::ReadWrite)
    {
        m_database.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~DatabaseHeldElsewhere() { release(); }
    DatabaseHeldElsewhere(const DatabaseHeldElsewhere&) = delete;
    DatabaseHeldElsewhere& operator=(const DatabaseHeldElsewhere&) = delete;

    void release()
    {
        if (m_held)
            m_database.execute(QStringLiteral("COMMIT"));
        m_held = false;
    }

private:
    SqliteDatabase m_database;
    bool m_held = true;
};

} // namespace quorrin::testing
