#pragma once

#include "core/archivio.h"
#include "core/archivio_sql.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <utility>

namespace testing {

// Runs `lavoro` once, as the archive's connection starts the statement that opens a write (BEGIN
// or SAVEPOINT): between what a write read before it and the write itself, where a test lets
// another workstation save.
class PrimaDellaScrittura
{
public:
    PrimaDellaScrittura(const core::Archivio &archivio, std::function<void()> lavoro)
        : m_handle(core::connection(archivio).handle())
        , m_lavoro(std::move(lavoro))
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &PrimaDellaScrittura::traccia, this);
    }
    ~PrimaDellaScrittura() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    PrimaDellaScrittura(const PrimaDellaScrittura &) = delete;
    PrimaDellaScrittura &operator=(const PrimaDellaScrittura &) = delete;

    bool eseguito() const { return m_eseguito; }

private:
    static int traccia(unsigned, void *contesto, void *, void *testo)
    {
        auto *self = static_cast<PrimaDellaScrittura *>(contesto);
        const char *sql = static_cast<const char *>(testo);
        if (!self->m_eseguito && sql &&
            (std::strncmp(sql, "BEGIN", 5) == 0 || std::strncmp(sql, "SAVEPOINT", 9) == 0)) {
            self->m_eseguito = true;
            self->m_lavoro();
        }
        return 0;
    }

    sqlite3 *m_handle;
    std::function<void()> m_lavoro;
    bool m_eseguito = false;
};

} // namespace testing
