#include "support/archivioprova.h"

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

} // namespace testing
