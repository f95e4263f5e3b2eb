#pragma once

#include "lib/programfolder.h"
#include "support/scripted_ui.h"

#include <QVariant>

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

// One cell of the open archive (testing::archivio()): the declaration's row of `tabella`, of its
// module when `modulo` is above 0.
QVariant cella(const QString &tabella, const QString &colonna, qint32 key, int modulo = 0);

// Writes garbage over the root page of `tabella` in the closed SQLite file `archivio`, as a
// failing disk or another archive's journal would: the file still opens, and only SQLite's
// check of its pages finds the damage.
void danneggiaTabella(const QString &archivio, const QString &tabella);

} // namespace testing
