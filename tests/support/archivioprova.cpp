/*
 * Sets up the fixture archive for a test and offers two helpers on SQLite archives: reading one
 * cell of a declaration, and wrecking a table's root page in a file.
 */
#include "support/archivioprova.h"

#include "core/archivio_sql.h"
#include "core/sql.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"

#include <QFile>
#include <QTest>

namespace testing {

ArchivioDiProva::ArchivioDiProva()
    : m_ui(std::make_unique<testing::ScriptedUi>())
    , m_folder(std::make_unique<ProgramFolder>())
{
    m_folder->open();
    creaArchivioDiProva();
}

ArchivioDiProva::~ArchivioDiProva()
{
    // Released by hand, folder first, so the scripted user outlives whatever closing the folder
    // shows.
    m_folder.reset();
    m_ui.reset();
}

QVariant cella(const QString &tabella, const QString &colonna, qint32 key, int modulo)
{
    // With modulo 2 the query gains AND [Modulo] = ? and binds key then 2; with 0 only key is
    // bound.
    return core::scalar(
        testing::archivio(),
        QStringLiteral("SELECT [%1] FROM [%2] WHERE [Key770] = ?%3")
            .arg(colonna, tabella, modulo ? QStringLiteral(" AND [Modulo] = ?") : QString()),
        modulo ? QVariantList{key, modulo} : QVariantList{key});
}

void danneggiaTabella(const QString &archivio, const QString &tabella)
{
    qint64 pagina = 0;
    qint64 dimensione = 0;
    core::db::withFile(archivio, [&](core::db::Connection &db) {
        pagina =
            core::db::scalar(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", {tabella})
                .toLongLong();
        dimensione = core::db::scalar(db, "PRAGMA page_size").toLongLong();
    });
    QFile file(archivio);
    // Pages count from 1: root page 3 with 4096-byte pages starts at byte 8192.
    QVERIFY(pagina > 1 && file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek((pagina - 1) * dimensione));
    file.write(QByteArray(dimensione, '\xee'));
}

} // namespace testing
