#pragma once

#include <QString>

#include <memory>

namespace core {
class Archivio;
}

// The page editors that the register opens, by prospetto index (core::columns::Prospetto: 0 ST
// Erario, 1 ST Regioni, 2 SV, 3 SX, 4 SY, 5 front page).
namespace pages {

class PageEditor;

// A new editor of the page on `archivio`; nullptr for an index that names no page.
std::unique_ptr<PageEditor> creaEditore(core::Archivio &archivio, int prospetto);
// The title the register's page button gives the editor ("Quadro ST Erario", ...).
QString titoloPagina(int prospetto);

} // namespace pages
