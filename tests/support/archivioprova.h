#pragma once

#include "lib/programfolder.h"
#include "support/scripted_ui.h"

#include <memory>

namespace testing {

// What a test on the fixture archive stands on: a scripted user, installed first and removed
// last, and a program folder whose archive is open and holds the fixture declarations.
class ArchivioDiProva
{
public:
    ArchivioDiProva();
    ~ArchivioDiProva();

    testing::ScriptedUi &ui() { return *m_ui; }
    ProgramFolder &folder() { return *m_folder; }

private:
    std::unique_ptr<testing::ScriptedUi> m_ui;
    std::unique_ptr<ProgramFolder> m_folder;
};

} // namespace testing
