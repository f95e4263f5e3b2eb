#pragma once

namespace shell {

// Brings the main database up to date and tidies it at every start.
void aggiornaStruttura();

} // namespace shell
