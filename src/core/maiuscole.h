#pragma once

class QLineEdit;

namespace core {

// The upper-case key filter of a text box: a typed letter a to z becomes its capital; every
// other key (accented letters, digits, pasted text) passes as typed.
void filtroMaiuscole(QLineEdit *box);

} // namespace core
