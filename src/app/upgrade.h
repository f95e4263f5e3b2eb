#pragma once

namespace core {
class Archivio;
}

namespace app {

// Brings the main database up to date and tidies it at every start: adds and fills the audit
// and signature columns that an older file lacks, repairs Null values, purges and renumbers the
// modules, reports payment dates with a zero amount, normalises some front-page fields and
// repairs the period boxes. A step that fails is skipped; the next one runs.
void aggiornaStruttura(core::Archivio &archivio);

} // namespace app
