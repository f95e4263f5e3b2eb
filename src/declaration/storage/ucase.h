#pragma once

namespace core {
class Archivio;
}

namespace declaration {

// Gives the archive's connection the SQL function UCASE(text): the text in capitals by Qt's full
// case mapping, accented letters included (SQLite's own UPPER folds only a to z), Null for Null.
// The searches that ignore letter case compare both sides through it. Once per connection;
// throws core::errors::DbError when the archive is closed or SQLite refuses the function.
void registraUcase(const core::Archivio &archivio);

} // namespace declaration
