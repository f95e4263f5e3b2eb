#pragma once

class QLineEdit;

namespace masterdata {

// The upper-case key filter of a text box: a typed letter a to z becomes its capital; every
// other key (accented letters, digits, pasted text) passes as typed. With `senzaSpazi` (a fiscal
// code) a typed blank is not taken.
void filtroMaiuscole(QLineEdit *box, bool senzaSpazi = false);

} // namespace masterdata
