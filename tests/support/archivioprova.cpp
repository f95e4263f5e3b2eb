#include "support/archivioprova.h"

#include "core/database.h"
#include "core/db.h"
#include "lib/fixture_archive.h"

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
    m_folder.reset();
    m_ui.reset();
}

QVariant cella(const QString &tabella, const QString &colonna, qint32 key, int modulo)
{
    return core::db::scalar(
        core::cnArchivio(),
        QStringLiteral("SELECT [%1] FROM [%2] WHERE [Key770] = ?%3")
            .arg(colonna, tabella, modulo ? QStringLiteral(" AND [Modulo] = ?") : QString()),
        modulo ? QVariantList{key, modulo} : QVariantList{key});
}

} // namespace testing
